#pragma once

#include <QLabel>
#include <QWidget>

#include <functional>

namespace calls {

// The caller-waiting window: white, on top of everything, centred on the screen, with the caller's
// number and the seconds left. A click anywhere but on the number hands the call to the user.
class CallerWaitingWindow : public QWidget {
public:
    // picture: the window's image; onClick: what a click on the window does.
    CallerWaitingWindow(const QString& picture, std::function<void()> onClick);

    QLabel* callerPicture = nullptr;
    QLabel* instructionLabel = nullptr;
    QLabel* numberLabel = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onClick;
};

} // namespace calls
