/*
 * Draws a small frameless, topmost notice that blinks while a download runs and tells how many
 * minutes have passed. onWindowLoaded() places it, resets the count and starts two timers: one
 * counts minutes, the other shows and hides the window. A new count reaches the label only on the
 * flash timer's next tick.
 */
#include "update/DownloadWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace update {

namespace {
const QString kInfo = QStringLiteral("Please wait whilst I download the latest update of Orvanto for you. Time elapsed = ");
}

DownloadWindow::DownloadWindow(platform::Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_elapsedTimer(clock), m_flashTimer(clock)
{
    setObjectName(QStringLiteral("DownloadWindow"));
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->logicalDotsPerInchX() > 0)
        m_twipsPerPixel = 1440.0 / screen->logicalDotsPerInchX();
    // Sizes are in twips, 1440 to the inch, rounded to the nearest pixel: at 96 dpi there are 15
    // to a pixel, so 5040 by 660 becomes 336 by 44.
    auto px = [this](double twips) { return int(twips / m_twipsPerPixel + 0.5); };
    setFixedSize(px(5040), px(660));
    // Each blink calls show(), which must not take the focus from the user's work.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName(QStringLiteral("infoLabel"));
    m_infoLabel->setTextFormat(Qt::PlainText);
    m_infoLabel->setWordWrap(true);
    m_infoLabel->setGeometry(px(120), px(90), px(4815), px(495));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(8);
    m_infoLabel->setFont(font);
    m_elapsedTimer.setOnTick([this] { onElapsedTimerFired(); });
    m_flashTimer.setOnTick([this] { onFlashTimerFired(); });
}

void DownloadWindow::onWindowLoaded()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_minutes = 0;
    m_infoLabel->setText(kInfo + QStringLiteral("0 Minutes"));
    m_elapsedTimer.setInterval(60000);
    m_elapsedTimer.setEnabled(true);
    m_flashTimer.setInterval(500);
    m_flashTimer.setEnabled(true);
}

void DownloadWindow::onElapsedTimerFired()
{
    // Stops at the largest qint16 value.
    if (m_minutes < 32767)
        ++m_minutes;
}

void DownloadWindow::onFlashTimerFired()
{
    // The interval doubles as the state: a tick at 500 ends the hidden time, one at 2500 the shown
    // time, giving 2.5 s visible and 0.5 s hidden.
    if (m_flashTimer.interval() == 500) {
        show();
        m_flashTimer.setInterval(2500);
    } else {
        hide();
        m_flashTimer.setInterval(500);
    }
    writeLabel();
}

void DownloadWindow::writeLabel()
{
    m_infoLabel->setText(m_minutes == 1 ? kInfo + QStringLiteral("1 Minute")
                                      : kInfo + QString::number(m_minutes) + QStringLiteral(" Minutes"));
}

void DownloadWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::red);
    painter.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the -1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::yellow);
    painter.setPen(Qt::NoPen);
    const QRectF box(45 / m_twipsPerPixel, 45 / m_twipsPerPixel, 4935 / m_twipsPerPixel, 560 / m_twipsPerPixel);
    painter.drawRoundedRect(box, 6, 6);
}

} // namespace update
