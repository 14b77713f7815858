#pragma once

#include "platform/DdeSource.h"
#include "shell/DdeItems.h"
#include "platform/Timer.h"
#include "shell/MainWindowControls.h"
#include "shell/Ports.h"
#include "shell/ShellContext.h"
#include "shell/Twips.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace shell {

class OptionPages;

// The main window: a borderless skinned strip with the tab pages below it. It owns the window's
// geometry (in twips), dragging, expand/shrink/shake, the title images, the tray event handlers and
// the hidden state; the subsystems behind the pages come in through the ports.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 6150;
    static constexpr double kExpandedHeight = 6135;
    static constexpr double kShrunkHeight = 2590;
    static constexpr int kHideTimerMs = 60000;

    MainWindow(ShellContext context, Ports ports, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Typed access to every control, for the subsystems that drive them.
    MainWindowControls& controls() { return m_c; }

    // Start-up: the load handler, then the window is shown (as the splash timer does it).
    void onWindowLoaded();
    void loadAndShow();
    // Shut-down; returns true when the exit is refused (Cancel).
    bool onWindowUnloading();
    // Every exit request of the program: runs the unload handler unless it refuses.
    void unload();

    // Public procedures.
    void expand();
    void shrink();
    void shake();

    // Mouse handlers of the window background and of skinPicture, in twips inside the window.
    void onWindowMousePressed(Qt::MouseButton button, double x, double y);
    void onWindowMouseMoved(double x, double y);
    void onWindowMouseReleased(Qt::MouseButton button);

    void onExitPictureClicked();
    void onMinimisePictureClicked();
    void onMenuPictureClicked();

    // Tray component events; the tray connects them.
    void onTrayMenuClicked(int index, const QString& key);
    void onTrayDoubleClicked(Qt::MouseButton button);
    void onTrayMousePressed(Qt::MouseButton button);

    void onHideTimerFired();
    // The session or the process is told to end: the shut-down path runs at once, even during a call
    // or a download, and the program ends.
    void endSession();
    // Hides the window to the notification area and stores it, when there is one to come back from.
    void hideToTray();

    // Geometry in twips, as the program reads and sets it.
    double leftTw() const { return m_left; }
    double topTw() const { return m_top; }
    double heightTw() const { return m_height; }
    double widthTw() const { return kWidth; }
    void moveTw(double left, double top);
    void setTopTw(double top) { moveTw(m_left, top); }
    void setHeightTw(double height);
    double screenHeightTw() const;
    const Twips& twips() const { return m_twips; }

    bool movedUp() const { return m_movedUp; }
    double topBeforeMove() const { return m_topBeforeMove; }
    bool dragging() const { return m_dragging; }

    // The current text of the text box, label or combo box a client names item (names compared
    // without regard to case; see DdeItems); nothing for an unknown item. The DDE source serves this.
    std::optional<QString> itemText(const QString& item) const;

    // Serves the window's text boxes and labels under the program's name and the topic "connect".
    bool openDdeSource(platform::DdeSource& source);

    platform::Timer& hideTimer() { return m_hideTimer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void connectTitleImages();
    void keepClicksOnControls();
    void applyGeometry();
    void writePosition();
    void say(const QString& text) { m_ports.sayer->say(text); }
    bool pointerEvent(QEvent* event);

    ShellContext m_ctx;
    Ports m_ports;
    // The do-nothing neighbours for the ports left empty.
    LinePort m_noLine;
    CallPort m_noCall;
    RecordsPort m_noRecords;
    CharacterPort m_noCharacter;
    TrayPort m_noTray;
    UpdatePort m_noUpdate;
    SilentSayer m_noSayer;

    Twips m_twips;
    MainWindowControls m_c;
    std::vector<DdeItem> m_ddeItems;
    std::unique_ptr<OptionPages> m_options;
    platform::Timer m_hideTimer;

    double m_left = 0;
    double m_top = 0;
    double m_height = kExpandedHeight;

    bool m_dragging = false;
    qint32 m_grabX = 0;
    qint32 m_grabY = 0;
    float m_dragLeft = 0;
    float m_dragTop = 0;
    bool m_movedUp = false;
    float m_topBeforeMove = 0;
    bool m_unloaded = false;
    bool m_ending = false;
};

} // namespace shell
