/*
 * Builds a frameless window with a picture and a caption on first use and takes it down on a
 * click, on request or when its time is up. Each setter and show() goes through ensure(), so they
 * may be called in any order, and a call after close() builds a new window with a new timer.
 * close() ends each of these paths and may be called when nothing is open.
 */
#include "records/CallerPopup.h"

#include "platform/Files.h"

#include <QFont>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

#include <functional>

namespace records {

namespace {
// A label that reports a mouse press (a click on photoPicture or numberLabel closes the popup).
class PressLabel final : public QLabel {
public:
    PressLabel(QWidget* parent, std::function<void()> onPress) : QLabel(parent), m_onPress(std::move(onPress)) {}

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        if (m_onPress)
            m_onPress();
    }

private:
    std::function<void()> m_onPress;
};
} // namespace

CallerPopup::CallerPopup(platform::Clock& clock) : m_clock(clock) {}

// Closing also cancels the timer, whose task holds this.
CallerPopup::~CallerPopup() { close(); }

void CallerPopup::ensure()
{
    if (m_window)
        return;
    auto* w = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    w->setObjectName(QStringLiteral("CallerPopup"));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::black);
    w->setPalette(pal);
    // At 15 twips per pixel, 3495 / 15 = 233 and 5400 / 15 = 360.
    w->setFixedSize(233, 360); // 3495 x 5400 twips

    m_photoPicture = new PressLabel(w, [this] { close(); });
    m_photoPicture->setObjectName(QStringLiteral("photoPicture"));
    m_photoPicture->setGeometry(0, 0, 233, 297);

    m_numberLabel = new PressLabel(w, [this] { close(); });
    m_numberLabel->setObjectName(QStringLiteral("numberLabel"));
    m_numberLabel->setTextFormat(Qt::PlainText); // a caller's text is never markup
    m_numberLabel->setAlignment(Qt::AlignCenter);
    m_numberLabel->setAutoFillBackground(true);
    QPalette lp = m_numberLabel->palette();
    lp.setColor(QPalette::Window, Qt::white);
    lp.setColor(QPalette::WindowText, Qt::black);
    m_numberLabel->setPalette(lp);
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSize(24);
    m_numberLabel->setFont(f);
    m_numberLabel->setGeometry(0, 296, 193, 37); // 2895 x 555 twips at top 4440

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
    m_window = w;
    // The lifetime runs from creation, so a later setPicture() or show() does not extend it.
    m_timer = m_clock.schedule(kLifetimeMs, [this] {
        // The task is already running, so its id is cleared first and close() does not try to
        // cancel it.
        m_timer = 0;
        close();
    });
}

bool CallerPopup::setPicture(const QString& path)
{
    // The window exists from here on, even when the load below fails.
    ensure();
    QPixmap pixmap;
    if (path.isEmpty() || !pixmap.load(platform::Files::resolve(path)))
        return false;
    m_photoPicture->setPixmap(pixmap);
    m_photoPicture->resize(pixmap.size());
    int width = m_photoPicture->width();
    m_numberLabel->setGeometry(0, m_photoPicture->y() + m_photoPicture->height(), width, m_numberLabel->height());
    int height = m_photoPicture->height() + m_numberLabel->height();
    // A picture of 100 x 80 with a caption 37 high gives a window of 193 x 117: both labels are
    // widened, but the picture is not scaled.
    if (width < kMinWidthPx) {
        width = kMinWidthPx;
        m_photoPicture->resize(width, m_photoPicture->height());
        m_numberLabel->resize(width, m_numberLabel->height());
    }
    m_window->setFixedSize(width, height);
    return true;
}

void CallerPopup::setCaption(const QString& text)
{
    ensure();
    m_numberLabel->setText(text);
}

void CallerPopup::show()
{
    ensure();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void CallerPopup::close()
{
    // Without this the timer of a popup closed by a click would later close its successor too
    // early.
    if (m_timer) {
        m_clock.cancel(m_timer);
        m_timer = 0;
    }
    if (!m_window)
        return;
    QWidget* w = m_window;
    // Cleared before hiding, so isOpen() is false at once and ensure() can build a new window
    // while the old one awaits deletion.
    m_window = nullptr;
    m_photoPicture = nullptr;
    m_numberLabel = nullptr;
    w->hide();
    // Deleted later because close() may be running inside the mouse handler of one of this
    // window's labels.
    w->deleteLater();
}

} // namespace records
