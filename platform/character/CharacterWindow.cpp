/*
 * Draws the two floating windows of a character: the picture itself and its word balloon.
 * setFrame() and showText() store what is to be seen, cut the window's mask to its outline and ask
 * for a repaint; the paint events then draw from the stored members alone. The balloon's mask and
 * its painting both come from shape(), which reads the tail members and the window's current size,
 * so showText() must settle those before it calls it.
 */
#include "platform/character/CharacterWindow.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

namespace platform {

namespace {

constexpr Qt::WindowFlags kFloating =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;

constexpr int kTail = 14;
constexpr int kPad = 10;
constexpr int kMaxTextWidth = 240;

QFont balloonFont()
{
    QFont font = QGuiApplication::font();
    // pointSizeF() is -1 for a font sized in pixels, so the lower limit also covers that case.
    // Measuring and painting both use this font, or the text would wrap differently from its
    // measured size.
    font.setPointSizeF(std::max(10.0, font.pointSizeF()));
    return font;
}

} // namespace

CharacterWindow::CharacterWindow(QSize size) : QWidget(nullptr, kFloating)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Orvanto character"));
    setFixedSize(size);
}

void CharacterWindow::setFrame(const QImage& image)
{
    m_frame = image;
    // Without a compositor a translucent window shows black where it is clear: cut it to the picture.
    if (image.cacheKey() != m_maskedFrom.cacheKey()) {
        // The copy's cache key marks which picture the mask was cut from, so showing the same
        // image again skips the costly mask work.
        m_maskedFrom = image;
        const QImage alpha = image.createAlphaMask();
        if (!alpha.isNull())
            setMask(QBitmap::fromImage(alpha));
    }
    update();
}

void CharacterWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Source mode overwrites the old pixels with clear ones; blending a transparent colour over
    // them would leave them as they were.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QPoint(0, 0), m_frame);
}

void CharacterWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && onRightClick)
        onRightClick(event->globalPosition().toPoint());
}

BalloonWindow::BalloonWindow() : QWidget(nullptr, kFloating)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Orvanto balloon"));
}

void BalloonWindow::showText(const QString& text, const QRect& characterFrame)
{
    m_text = text;
    const QFontMetrics fm(balloonFont());
    const QRect bounds = fm.boundingRect(QRect(0, 0, kMaxTextWidth, 10000), Qt::TextWordWrap, text);
    const int w = std::max(60, bounds.width()) + 2 * kPad;
    const int h = bounds.height() + 2 * kPad;
    QScreen* screen = QGuiApplication::screenAt(characterFrame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->geometry() : QRect(0, 0, 1 << 20, 1 << 20);

    // The balloon goes above the character if it fits on the screen, else below. For a character
    // at (500, 300) sized 100 x 120 and text measuring 130 x 30, w is 150 and h is 50; the top is
    // 300 - 50 - 14 = 236, x is 549 - 75 = 474, and the tail sits at 75.
    m_tailDown = characterFrame.top() - h - kTail >= avail.top();
    int x = characterFrame.center().x() - w / 2;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow, when the balloon is wider than the screen.
    x = std::clamp(x, avail.left(), std::max(avail.left(), avail.right() - w));
    const int y = m_tailDown ? characterFrame.top() - h - kTail : characterFrame.bottom() + 1;
    m_tailX = std::clamp(characterFrame.center().x() - x, 16, w - 16);
    m_textRect = QRect(kPad, (m_tailDown ? 0 : kTail) + kPad, w - 2 * kPad, bounds.height());
    // Must come before shape(), which works from width() and height().
    setFixedSize(w, h + kTail);
    move(x, y);
    setMask(QRegion(shape().toFillPolygon().toPolygon()));
    show();
    raise();
    update();
}

QPainterPath BalloonWindow::shape() const
{
    const int top = m_tailDown ? 0 : kTail;
    const QRectF body(0.5, top + 0.5, width() - 1.0, height() - kTail - 1.0);
    QPainterPath path;
    path.addRoundedRect(body, 10, 10);
    QPainterPath tail;
    if (m_tailDown) {
        // The tail's base reaches one pixel into the body, so that united() merges the two into a
        // single outline with no line between them.
        tail.moveTo(m_tailX - 8, body.bottom() - 1);
        tail.lineTo(m_tailX, height() - 0.5);
        tail.lineTo(m_tailX + 8, body.bottom() - 1);
    } else {
        tail.moveTo(m_tailX - 8, body.top() + 1);
        tail.lineTo(m_tailX, 0.5);
        tail.lineTo(m_tailX + 8, body.top() + 1);
    }
    tail.closeSubpath();
    return path.united(tail);
}

void BalloonWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    p.setBrush(QColor(255, 255, 225));
    p.drawPath(shape());
    p.setFont(balloonFont());
    p.setPen(Qt::black);
    p.drawText(m_textRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_text);
}

} // namespace platform
