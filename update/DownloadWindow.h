/*
 * Declares a blinking notice driven by two timers, whose tick handlers are public and can be
 * called directly.
 */
#pragma once

#include "platform/Timer.h"

#include <QLabel>
#include <QWidget>

namespace update {

// The small blinking window that counts the minutes of a download.
class DownloadWindow : public QWidget {
    Q_OBJECT
public:
    explicit DownloadWindow(platform::Clock& clock, QWidget* parent = nullptr);

    void onWindowLoaded();
    void onElapsedTimerFired();
    void onFlashTimerFired();

    QLabel* infoLabel() const { return m_infoLabel; }
    qint16 minutes() const { return m_minutes; }
    platform::Timer& flashTimer() { return m_flashTimer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void writeLabel();

    platform::Timer m_elapsedTimer;
    platform::Timer m_flashTimer;
    // Owned by the window, its Qt parent.
    QLabel* m_infoLabel = nullptr;
    qint16 m_minutes = 0;
    // The value at 96 dpi, kept when no screen reports a resolution.
    double m_twipsPerPixel = 15;
};

} // namespace update
