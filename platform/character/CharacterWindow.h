#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace platform {

// The character on the desktop: frameless, translucent where its picture is, always on top.
class CharacterWindow final : public QWidget {
public:
    explicit CharacterWindow(QSize size);
    void setFrame(const QImage& image);
    std::function<void(QPoint globalPos)> onRightClick;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_frame;
    QImage m_maskedFrom;
};

// The word balloon above (or below) the character; shows its text as plain text.
class BalloonWindow final : public QWidget {
public:
    BalloonWindow();
    // Sized to the text and placed by the character's frame, kept on that frame's screen.
    void showText(const QString& text, const QRect& characterFrame);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPainterPath shape() const;
    QString m_text;
    QRect m_textRect;
    bool m_tailDown = true;
    int m_tailX = 0;
};

} // namespace platform
