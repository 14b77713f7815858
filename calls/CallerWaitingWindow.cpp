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
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setFixedSize(200, 346); // 3000 x 5190 twips

    auto* layout = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(200, 174);
    Image1->setAlignment(Qt::AlignCenter);
    QPixmap pixmap(picture);
    if (!pixmap.isNull())
        Image1->setPixmap(pixmap.scaled(200, 174, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Label1 = new QLabel(QStringLiteral("Caller Waiting ! Click on this window and then pick up your normal telephone"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    lab_number = new QLabel(this);
    lab_number->setObjectName(QStringLiteral("lab_number"));
    lab_number->setAlignment(Qt::AlignCenter);
    lab_number->setTextFormat(Qt::PlainText); // it shows what the caller keyed
    QFont big = lab_number->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    lab_number->setFont(big);
    lab_number->installEventFilter(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(Image1);
    layout->addWidget(Label1, 1);
    layout->addWidget(lab_number);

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
    if (watched == lab_number && event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace calls
