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
      m_timer1(clock)
{
    setObjectName(QStringLiteral("SplashWindow"));
    setWindowTitle(QStringLiteral("Orvanto"));
    const Twips tw = Twips::forScreen(QGuiApplication::primaryScreen());
    setFixedSize(tw.px(3480), tw.px(2880));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(16, 32, 56));
    setPalette(p);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    const auto file = platform::Files::findExisting(platform::Files::join(programFolder, QStringLiteral("skin/splash.png")));
    QPixmap pix;
    if (file && pix.load(*file))
        m_picture->setPixmap(pix);
    // The 234 x 194 picture is centred on the client area.
    m_picture->setGeometry((width() - 234) / 2, (height() - 194) / 2, 234, 194);

    m_labVersion = new QLabel(this);
    m_labVersion->setObjectName(QStringLiteral("lab_version"));
    m_labVersion->setTextFormat(Qt::PlainText);
    m_labVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labVersion->setGeometry(tw.px(120), height() - tw.px(400), width() - tw.px(240), tw.px(285));
    QPalette lp = m_labVersion->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    m_labVersion->setPalette(lp);

    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());

    m_timer1.setInterval(kTimer1Ms);
    m_timer1.setOnTick([this] { Timer1_Timer(); });
}

void SplashWindow::Form_Load()
{
    m_labVersion->setText(QStringLiteral("Version ") + versionText());
    m_timer1.setEnabled(true);
}

void SplashWindow::Timer1_Timer()
{
    m_timer1.setEnabled(false); // acts once
    if (!m_instance.acquire()) {
        // Another instance runs: it is neither told nor brought forward.
        if (m_endProcess)
            m_endProcess();
        return;
    }
    if (m_showMain)
        m_showMain();
    close();
}

} // namespace shell
