#pragma once

#include "platform/Timer.h"
#include "shell/Twips.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace shell {

class SingleInstance;

// The splash window: shown for two seconds, then either this process ends quietly (another instance
// runs) or the main window is loaded and shown.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSplashTimerMs = 2000;

    // showMain loads and shows the main window; endProcess ends this process at once.
    SplashWindow(platform::Clock& clock, SingleInstance& instance, const QString& programFolder, std::function<void()> showMain,
               std::function<void()> endProcess, QWidget* parent = nullptr);

    void onWindowLoaded();
    void onSplashTimerFired();

    QLabel* versionLabel() const { return m_versionLabel; }
    platform::Timer& splashTimer() { return m_splashTimer; }

private:
    SingleInstance& m_instance;
    std::function<void()> m_showMain;
    std::function<void()> m_endProcess;
    platform::Timer m_splashTimer;
    QLabel* m_splashPicture = nullptr;
    QLabel* m_versionLabel = nullptr;
};

} // namespace shell
