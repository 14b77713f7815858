/*
 * Stacks a picture, a fixed instruction and a number label in one column, and turns a mouse press
 * on the window into a call of the handler given to the constructor. Presses on the picture and
 * the instruction rise from the labels to mousePressEvent, while eventFilter swallows those on the
 * number label. The number label starts empty and is public, so its text is set from outside.
 */
#include "calls/CallerWaitingWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace calls {

CallerWaitingWindow::CallerWaitingWindow(const QString& picture, std::function<void()> onClick)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::Tool), m_onClick(std::move(onClick))
{
    setObjectName(QStringLiteral("CallerWaitingWindow"));
    setWindowTitle(QStringLiteral("Caller Waiting"));
    // Showing the window leaves the keyboard focus with whatever the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setFixedSize(200, 346); // 3000 x 5190 twips

    auto* layout = new QVBoxLayout(this);
    callerPicture = new QLabel(this);
    callerPicture->setObjectName(QStringLiteral("callerPicture"));
    callerPicture->setFixedSize(200, 174);
    callerPicture->setAlignment(Qt::AlignCenter);
    QPixmap pixmap(picture);
    // An image that fails to load leaves the label blank, but its fixed size keeps the layout. A
    // 400 x 400 image is scaled to 174 x 174, limited by the height.
    if (!pixmap.isNull())
        callerPicture->setPixmap(pixmap.scaled(200, 174, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    instructionLabel = new QLabel(QStringLiteral("Caller Waiting ! Click on this window and then pick up your normal telephone"), this);
    instructionLabel->setObjectName(QStringLiteral("instructionLabel"));
    instructionLabel->setWordWrap(true);
    instructionLabel->setAlignment(Qt::AlignCenter);
    numberLabel = new QLabel(this);
    numberLabel->setObjectName(QStringLiteral("numberLabel"));
    numberLabel->setAlignment(Qt::AlignCenter);
    numberLabel->setTextFormat(Qt::PlainText); // it shows what the caller keyed
    QFont big = numberLabel->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    numberLabel->setFont(big);
    numberLabel->installEventFilter(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(callerPicture);
    layout->addWidget(instructionLabel, 1);
    layout->addWidget(numberLabel);

    // The fixed size set above makes rect() final here. With a free area of 1920 x 1040 at the
    // origin, the centre (959, 519) less (99, 172) puts the corner at (860, 347).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void CallerWaitingWindow::mousePressEvent(QMouseEvent* event)
{
    // The image and the text pass their clicks up to here.
    event->accept();
    if (m_onClick)
        m_onClick();
}

bool CallerWaitingWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The number has no click of its own.
    if (watched == numberLabel && event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace calls
