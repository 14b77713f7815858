/*
 * Builds a fixed-size splash window and decides, one timer tick after loading, whether this
 * process goes on. The constructor only prepares the timer; onWindowLoaded starts it. The tick
 * tries the instance lock and then either ends the process or shows the main window and closes the
 * splash.
 */
#include "shell/SplashWindow.h"

#include "platform/Files.h"
#include "shell/SingleInstance.h"
#include "shell/Version.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace shell {

SplashWindow::SplashWindow(platform::Clock& clock, SingleInstance& instance, const QString& programFolder,
                       std::function<void()> showMain, std::function<void()> endProcess, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_instance(instance),
      m_showMain(std::move(showMain)),
      m_endProcess(std::move(endProcess)),
      m_splashTimer(clock)
{
    setObjectName(QStringLiteral("SplashWindow"));
    setWindowTitle(QStringLiteral("Orvanto"));
    const Twips tw = Twips::forScreen(QGuiApplication::primaryScreen());
    // At 15 twips to a pixel this is 232 x 192 pixels, so the picture below starts at (232 - 234)
    // / 2 = -1 and overhangs by one pixel on each side.
    setFixedSize(tw.px(3480), tw.px(2880));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(16, 32, 56));
    setPalette(p);

    m_splashPicture = new QLabel(this);
    m_splashPicture->setObjectName(QStringLiteral("splashPicture"));
    const auto file = platform::Files::findExisting(platform::Files::join(programFolder, QStringLiteral("skin/splash.png")));
    QPixmap pix;
    // A picture that is absent or cannot be decoded leaves the label empty, and start-up goes on
    // without it.
    if (file && pix.load(*file))
        m_splashPicture->setPixmap(pix);
    // The 234 x 194 picture is centred on the client area.
    m_splashPicture->setGeometry((width() - 234) / 2, (height() - 194) / 2, 234, 194);

    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setTextFormat(Qt::PlainText);
    m_versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_versionLabel->setGeometry(tw.px(120), height() - tw.px(400), width() - tw.px(240), tw.px(285));
    QPalette lp = m_versionLabel->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    m_versionLabel->setPalette(lp);

    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());

    m_splashTimer.setInterval(kSplashTimerMs);
    m_splashTimer.setOnTick([this] { onSplashTimerFired(); });
}

void SplashWindow::onWindowLoaded()
{
    m_versionLabel->setText(QStringLiteral("Version ") + versionText());
    m_splashTimer.setEnabled(true);
}

void SplashWindow::onSplashTimerFired()
{
    m_splashTimer.setEnabled(false); // acts once
    if (!m_instance.acquire()) {
        // Another instance runs: it is neither told nor brought forward.
        if (m_endProcess)
            m_endProcess();
        // Leaving here keeps the main window from loading even when endProcess is empty or
        // returns.
        return;
    }
    if (m_showMain)
        m_showMain();
    // Comes after showMain, so the main window has been loaded before the splash goes.
    close();
}

} // namespace shell
