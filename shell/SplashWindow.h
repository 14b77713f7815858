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
    static constexpr int kTimer1Ms = 2000;

    // showMain loads and shows the main window; endProcess ends this process at once.
    SplashWindow(platform::Clock& clock, SingleInstance& instance, const QString& programFolder, std::function<void()> showMain,
               std::function<void()> endProcess, QWidget* parent = nullptr);

    void Form_Load();
    void Timer1_Timer();

    QLabel* lab_version() const { return m_labVersion; }
    platform::Timer& timer1() { return m_timer1; }

private:
    SingleInstance& m_instance;
    std::function<void()> m_showMain;
    std::function<void()> m_endProcess;
    platform::Timer m_timer1;
    QLabel* m_picture = nullptr;
    QLabel* m_labVersion = nullptr;
};

} // namespace shell
