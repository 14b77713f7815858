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

    void Form_Load();
    void elapsed_Timer();
    void flash_Timer();

    QLabel* lab_info() const { return m_labInfo; }
    qint16 minutes() const { return m_minutes; }
    platform::Timer& flash() { return m_flash; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void writeLabel();

    platform::Timer m_elapsed;
    platform::Timer m_flash;
    QLabel* m_labInfo = nullptr;
    qint16 m_minutes = 0;
    double m_twipsPerPixel = 15;
};

} // namespace update
