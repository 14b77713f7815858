/*
 * Runs the main window: builds its controls, moves and resizes the frameless window, and turns
 * clicks, tray events and timer ticks into calls on the ports. Position and height are kept in
 * twips and converted to pixels when applied, so comparisons and stored values do not depend on
 * pixel rounding. loadAndShow runs start-up before the window is shown; unload and endSession run
 * shut-down and then set m_unloaded. Expanding and shaking let events through while they loop, so
 * other handlers can run in between and change the same position and height.
 */
#include "shell/MainWindow.h"

#include "shell/MainWindowLayout.h"
#include "shell/OptionPages.h"
#include "shell/ShutDown.h"
#include "shell/StartUp.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <cmath>

namespace shell {

namespace {
template <class T>
T* orDefault(T* given, T& fallback)
{
    return given ? given : &fallback;
}
} // namespace

MainWindow::MainWindow(ShellContext context, Ports ports, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_ctx(std::move(context)),
      m_ports(ports),
      m_twips(Twips::forScreen(QGuiApplication::primaryScreen())),
      m_hideTimer(m_ctx.clock)
{
    // A port that was not given is replaced by a member of this window, so the other methods can
    // use the pointers without a null test.
    m_ports.line = orDefault(ports.line, m_noLine);
    m_ports.call = orDefault(ports.call, m_noCall);
    m_ports.records = orDefault(ports.records, m_noRecords);
    m_ports.character = orDefault(ports.character, m_noCharacter);
    m_ports.tray = orDefault(ports.tray, m_noTray);
    m_ports.update = orDefault(ports.update, m_noUpdate);
    m_ports.sayer = ports.sayer ? ports.sayer : static_cast<character::Sayer*>(&m_noSayer);

    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Caller interrogation system"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);

    // The controls come first, because the item table, the option pages and the connections below
    // take their pointers from m_c.
    m_c = buildMainWindowControls(this, m_twips, m_ctx.programFolder);
    m_ddeItems = ddeItems(m_c);
    m_options = std::make_unique<OptionPages>(m_c, m_ctx, *m_ports.character, *m_ports.sayer);
    connectTitleImages();
    keepClicksOnControls();
    QObject::connect(m_c.settings1.startButton, &QPushButton::clicked, this, [this] { m_ports.line->start(); });

    m_hideTimer.setInterval(kHideTimerMs);
    m_hideTimer.setOnTick([this] { onHideTimerFired(); });
    // Loaded at its design height, expanded.
    m_height = kExpandedHeight;
    applyGeometry();
}

MainWindow::~MainWindow() = default;

void MainWindow::connectTitleImages()
{
    QObject::connect(m_c.strip.exitPicture, &ClickLabel::clicked, this, [this] { onExitPictureClicked(); });
    QObject::connect(m_c.strip.minimisePicture, &ClickLabel::clicked, this, [this] { onMinimisePictureClicked(); });
    QObject::connect(m_c.strip.menuPicture, &ClickLabel::clicked, this, [this] { onMenuPictureClicked(); });
    m_c.strip.skinPicture->installEventFilter(this);
}

void MainWindow::keepClicksOnControls()
{
    // Only the background and the skin picture drag the window: a press on any other control (the
    // logo, a label, the pages) stays with that control.
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w != m_c.strip.skinPicture)
            w->setAttribute(Qt::WA_NoMousePropagation);
    }
}

// --- start-up and shut-down ---

void MainWindow::onWindowLoaded()
{
    // The window's timers run from the moment it is loaded, already during start-up's waits.
    m_hideTimer.setEnabled(true);
    StartUp(*this, m_ctx, m_ports).run();
}

void MainWindow::loadAndShow()
{
    onWindowLoaded();
    show();
}

bool MainWindow::onWindowUnloading()
{
    return ShutDown(*this, m_ctx, m_ports).run();
}

void MainWindow::unload()
{
    // A true answer from onWindowUnloading keeps the window: m_unloaded is not set here, so a
    // later request runs shut-down again. Testing m_unloaded first keeps a finished unload from
    // running it twice.
    if (m_unloaded || onWindowUnloading())
        return;
    m_unloaded = true;
    hide();
}

void MainWindow::endSession()
{
    if (m_unloaded || m_ending)
        return;
    m_ending = true; // a second request during the shut-down's own waits changes nothing
    // The answer is ignored, so unlike unload this call always ends with the window unloaded and
    // hidden.
    ShutDown(*this, m_ctx, m_ports).run(false);
    m_unloaded = true;
    hide();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_unloaded)
        unload();
    // When unload was held back, the event is ignored so that Qt does not close the window.
    if (m_unloaded)
        event->accept();
    else
        event->ignore();
}

// --- geometry ---

void MainWindow::applyGeometry()
{
    setGeometry(m_twips.px(m_left), m_twips.px(m_top), m_twips.px(kWidth), m_twips.px(m_height));
}

void MainWindow::moveTw(double left, double top)
{
    m_left = float(left);
    m_top = float(top);
    move(m_twips.px(m_left), m_twips.px(m_top));
}

void MainWindow::setHeightTw(double height)
{
    m_height = float(height);
    resize(m_twips.px(kWidth), m_twips.px(m_height));
}

double MainWindow::screenHeightTw() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? m_twips.tw(s->geometry().height()) : 0;
}

void MainWindow::writePosition()
{
    const QString app = QLatin1String(settings::keys::kAppPosition);
    const QString data = QLatin1String(settings::keys::kData);
    m_ctx.store.write(app, data, QLatin1String(settings::keys::frmx.name), decimalText(m_left));
    m_ctx.store.write(app, data, QLatin1String(settings::keys::frmy.name), decimalText(m_top));
}

void MainWindow::expand()
{
    // A window whose full height would pass the bottom of the screen moves up just enough to fit,
    // and its old top is kept for shrink. With a screen of 12000 twips, a full height of 5000 and
    // a top of 9000, the top becomes 7000.
    if (m_top + kExpandedHeight > screenHeightTw()) {
        m_movedUp = true;
        m_topBeforeMove = float(m_top);
        setTopTw(screenHeightTw() - kExpandedHeight);
        m_ctx.store.write(QLatin1String(settings::keys::kAppPosition), QLatin1String(settings::keys::kData), QLatin1String(settings::keys::frmy.name),
                          decimalText(m_top));
    }
    m_c.pageTabs->setCurrentIndex(0);
    // Grown in steps so the growth is seen; a shrink meanwhile does not stop the loop's own count.
    for (double h = m_height; h <= kExpandedHeight; h += 200) {
        setHeightTw(h);
        m_ctx.clock.yieldEvents();
    }
    // The steps of 200 can stop short: with 350 left to grow, they add 200 and this line the last
    // 150. It also leaves m_height equal to kExpandedHeight, which the menu picture and the tray
    // menu test to choose between expanding and shrinking.
    setHeightTw(kExpandedHeight);
}

void MainWindow::shrink()
{
    setHeightTw(kShrunkHeight);
    if (m_movedUp) {
        // Undoes the move made by expand. Clearing the flag keeps a later shrink from jumping back
        // to an old place, and the write replaces the top that expand stored.
        setTopTw(m_topBeforeMove);
        m_movedUp = false;
        m_ctx.store.write(QLatin1String(settings::keys::kAppPosition), QLatin1String(settings::keys::kData), QLatin1String(settings::keys::frmy.name),
                          decimalText(m_top));
    }
    m_ports.character->placeCharacter();
}

// Moves the window 100 twips down and 100 back up, five times, one twip a step. Events run after
// each step so that the movement can be seen; the position is not stored.
void MainWindow::shake()
{
    for (int cycle = 0; cycle < 5; ++cycle) {
        for (int i = 0; i < 100; ++i) {
            setTopTw(m_top + 1);
            m_ctx.clock.yieldEvents();
        }
        for (int i = 0; i < 100; ++i) {
            setTopTw(m_top - 1);
            m_ctx.clock.yieldEvents();
        }
    }
    m_ctx.clock.yieldEvents();
}

// --- dragging ---

void MainWindow::onWindowMousePressed(Qt::MouseButton button, double x, double y)
{
    // A second press during a drag is ignored, so the grab point stays that of the first.
    if (button != Qt::LeftButton || m_dragging)
        return;
    m_grabX = qint32(std::lround(x));
    m_grabY = qint32(std::lround(y));
    m_dragLeft = float(m_left);
    m_dragTop = float(m_top);
    m_dragging = true;
}

void MainWindow::onWindowMouseMoved(double x, double y)
{
    if (!m_dragging)
        return;
    // x and y are measured inside the window, so once it has followed, the pointer is over the
    // grab point again. That is why the drag origin is renewed after each move: grabbed at x 300
    // with the pointer now at 450, a left of 1000 becomes 1150, and the next offset counts from
    // there.
    moveTw(m_dragLeft + (x - m_grabX), m_dragTop + (y - m_grabY));
    m_dragLeft = float(m_left);
    m_dragTop = float(m_top);
}

void MainWindow::onWindowMouseReleased(Qt::MouseButton)
{
    if (m_dragging) {
        m_ports.character->placeCharacter();
        m_dragging = false;
    }
    // Runs for any release that arrives here, even when no drag was under way.
    writePosition();
}

bool MainWindow::pointerEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* e = static_cast<QMouseEvent*>(event);
    // The pointer inside the window in whole pixels, as twips; the skin picture sits at the window's origin.
    const QPoint at = mapFromGlobal(e->globalPosition().toPoint());
    switch (type) {
    case QEvent::MouseButtonPress:
        onWindowMousePressed(e->button(), m_twips.tw(at.x()), m_twips.tw(at.y()));
        return true;
    case QEvent::MouseMove:
        onWindowMouseMoved(m_twips.tw(at.x()), m_twips.tw(at.y()));
        return true;
    case QEvent::MouseButtonRelease:
        onWindowMouseReleased(e->button());
        return true;
    default:
        return false;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The picture is a child widget and gets its own mouse events, so the filter hands them to the
    // window's drag code. Returning true keeps the picture from handling them too.
    if (watched == m_c.strip.skinPicture && pointerEvent(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void MainWindow::mousePressEvent(QMouseEvent* event) { pointerEvent(event); }
void MainWindow::mouseMoveEvent(QMouseEvent* event) { pointerEvent(event); }
void MainWindow::mouseReleaseEvent(QMouseEvent* event) { pointerEvent(event); }

// --- title images ---

void MainWindow::onExitPictureClicked()
{
    say(QStringLiteral("Please wait"));
    unload();
}

void MainWindow::hideToTray()
{
    if (!m_ports.tray->areaAvailable())
        return;
    hide();
    m_ctx.store.set(settings::keys::hide, QStringLiteral("True"));
}

void MainWindow::onMinimisePictureClicked() { hideToTray(); }

void MainWindow::onMenuPictureClicked()
{
    if (m_height != kExpandedHeight)
        expand();
    else
        shrink();
}

// --- tray events ---

void MainWindow::onTrayMenuClicked(int, const QString& key)
{
    auto showAndKeep = [this] {
        show();
        // The hide timer reads this entry at its tick; if it still held "True", the window could
        // be hidden again.
        m_ctx.store.set(settings::keys::hide, QStringLiteral("False"));
    };
    if (key == QLatin1String("exit")) {
        say(QStringLiteral("Please wait!"));
        unload();
    } else if (key == QLatin1String("min")) {
        hideToTray();
    } else if (key == QLatin1String("max")) {
        showAndKeep();
    } else if (key == QLatin1String("about")) {
        showAndKeep();
        expand();
        // expand selects page 0 itself, so the page wanted here has to be chosen after it.
        m_c.pageTabs->setCurrentIndex(7);
    } else if (key == QLatin1String("menu")) {
        showAndKeep();
        if (m_height == kExpandedHeight)
            shrink();
        else
            expand();
    }
}

void MainWindow::onTrayDoubleClicked(Qt::MouseButton)
{
    expand();
    m_c.pageTabs->setCurrentIndex(0);
}

void MainWindow::onTrayMousePressed(Qt::MouseButton) { m_ports.tray->showMenu(); }

void MainWindow::onHideTimerFired()
{
    // A stored hide holds only while the notification area is there to bring the window back.
    if (m_ctx.store.get(settings::keys::hide) == QLatin1String("True") && m_ports.tray->areaAvailable())
        hide();
    else
        show();
    m_ports.update->checkForUpdate();
}

// --- what a DDE client may read ---

bool MainWindow::openDdeSource(platform::DdeSource& source)
{
    // The callback holds this window's pointer, so the source must not ask for items once the
    // window is gone.
    return source.open(m_ctx.executableName, QStringLiteral("connect"), [this](const QString& item) { return itemText(item); });
}

std::optional<QString> MainWindow::itemText(const QString& item) const { return readDdeItem(m_ddeItems, item); }

} // namespace shell
