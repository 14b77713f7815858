#include "shell/MainWindow.h"

#include "shell/MainWindowLayout.h"
#include "shell/OptionPages.h"
#include "shell/ShutDown.h"
#include "shell/StartUp.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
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
      m_timerHide(m_ctx.clock)
{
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

    m_c = buildMainWindowControls(this, m_twips, m_ctx.programFolder);
    m_options = std::make_unique<OptionPages>(m_c, m_ctx, *m_ports.character, *m_ports.sayer);
    connectTitleImages();
    keepClicksOnControls();
    QObject::connect(m_c.settings1.Command1, &QPushButton::clicked, this, [this] { m_ports.line->start(); });

    m_timerHide.setInterval(kTimerHideMs);
    m_timerHide.setOnTick([this] { Timer_hide_Timer(); });
    // Loaded at its design height, expanded.
    m_height = kExpandedHeight;
    applyGeometry();
}

MainWindow::~MainWindow() = default;

void MainWindow::connectTitleImages()
{
    QObject::connect(m_c.strip.Image2, &ClickLabel::clicked, this, [this] { Image2_Click(); });
    QObject::connect(m_c.strip.Image3, &ClickLabel::clicked, this, [this] { Image3_Click(); });
    QObject::connect(m_c.strip.Image4, &ClickLabel::clicked, this, [this] { Image4_Click(); });
    m_c.strip.Image5->installEventFilter(this);
}

void MainWindow::keepClicksOnControls()
{
    // Only the background and the skin picture drag the window: a press on any other control (the
    // logo, a label, the pages) stays with that control.
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w != m_c.strip.Image5)
            w->setAttribute(Qt::WA_NoMousePropagation);
    }
}

// --- start-up and shut-down ---

void MainWindow::Form_Load()
{
    // The window's timers run from the moment it is loaded, already during start-up's waits.
    m_timerHide.setEnabled(true);
    StartUp(*this, m_ctx, m_ports).run();
}

void MainWindow::loadAndShow()
{
    Form_Load();
    show();
}

bool MainWindow::Form_Unload()
{
    return ShutDown(*this, m_ctx, m_ports).run();
}

void MainWindow::unload()
{
    if (m_unloaded || Form_Unload())
        return;
    m_unloaded = true;
    hide();
}

void MainWindow::endSession()
{
    if (m_unloaded || m_ending)
        return;
    m_ending = true; // a second request during the shut-down's own waits changes nothing
    ShutDown(*this, m_ctx, m_ports).run(false);
    m_unloaded = true;
    hide();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_unloaded)
        unload();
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
    if (m_top + kExpandedHeight > screenHeightTw()) {
        m_movedup = true;
        m_topbeforemove = float(m_top);
        setTopTw(screenHeightTw() - kExpandedHeight);
        m_ctx.store.write(QLatin1String(settings::keys::kAppPosition), QLatin1String(settings::keys::kData), QLatin1String(settings::keys::frmy.name),
                          decimalText(m_top));
    }
    m_c.SSTab1->setCurrentIndex(0);
    // Grown in steps so the growth is seen; a shrink meanwhile does not stop the loop's own count.
    for (double h = m_height; h <= kExpandedHeight; h += 200) {
        setHeightTw(h);
        m_ctx.clock.yieldEvents();
    }
    setHeightTw(kExpandedHeight);
}

void MainWindow::shrink()
{
    setHeightTw(kShrunkHeight);
    if (m_movedup) {
        setTopTw(m_topbeforemove);
        m_movedup = false;
        m_ctx.store.write(QLatin1String(settings::keys::kAppPosition), QLatin1String(settings::keys::kData), QLatin1String(settings::keys::frmy.name),
                          decimalText(m_top));
    }
    m_ports.character->placeCharacter();
}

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

void MainWindow::Form_MouseDown(Qt::MouseButton button, double x, double y)
{
    if (button != Qt::LeftButton || m_dragging)
        return;
    m_grabx = qint32(std::lround(x));
    m_graby = qint32(std::lround(y));
    m_dragleft = float(m_left);
    m_dragtop = float(m_top);
    m_dragging = true;
}

void MainWindow::Form_MouseMove(double x, double y)
{
    if (!m_dragging)
        return;
    moveTw(m_dragleft + (x - m_grabx), m_dragtop + (y - m_graby));
    m_dragleft = float(m_left);
    m_dragtop = float(m_top);
}

void MainWindow::Form_MouseUp(Qt::MouseButton)
{
    if (m_dragging) {
        m_ports.character->placeCharacter();
        m_dragging = false;
    }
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
        Form_MouseDown(e->button(), m_twips.tw(at.x()), m_twips.tw(at.y()));
        return true;
    case QEvent::MouseMove:
        Form_MouseMove(m_twips.tw(at.x()), m_twips.tw(at.y()));
        return true;
    case QEvent::MouseButtonRelease:
        Form_MouseUp(e->button());
        return true;
    default:
        return false;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_c.strip.Image5 && pointerEvent(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void MainWindow::mousePressEvent(QMouseEvent* event) { pointerEvent(event); }
void MainWindow::mouseMoveEvent(QMouseEvent* event) { pointerEvent(event); }
void MainWindow::mouseReleaseEvent(QMouseEvent* event) { pointerEvent(event); }

// --- title images ---

void MainWindow::Image2_Click()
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

void MainWindow::Image3_Click() { hideToTray(); }

void MainWindow::Image4_Click()
{
    if (m_height != kExpandedHeight)
        expand();
    else
        shrink();
}

// --- tray events ---

void MainWindow::m_frmSysTray_MenuClick(int, const QString& key)
{
    auto showAndKeep = [this] {
        show();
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
        m_c.SSTab1->setCurrentIndex(7);
    } else if (key == QLatin1String("menu")) {
        showAndKeep();
        if (m_height == kExpandedHeight)
            shrink();
        else
            expand();
    }
}

void MainWindow::m_frmSysTray_SysTrayDoubleClick(Qt::MouseButton)
{
    expand();
    m_c.SSTab1->setCurrentIndex(0);
}

void MainWindow::m_frmSysTray_SysTrayMouseDown(Qt::MouseButton) { m_ports.tray->showMenu(); }

void MainWindow::Timer_hide_Timer()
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
    return source.open(m_ctx.executableName, QStringLiteral("connect"), [this](const QString& item) { return itemText(item); });
}

std::optional<QString> MainWindow::itemText(const QString& item) const
{
    if (item.isEmpty())
        return std::nullopt;
    const QList<QWidget*> all = findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->objectName().compare(item, Qt::CaseInsensitive) != 0)
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* t = qobject_cast<QPlainTextEdit*>(w))
            return t->toPlainText();
        if (auto* l = qobject_cast<QLabel*>(w); l && l->pixmap().isNull())
            return l->text();
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentText();
    }
    return std::nullopt;
}

} // namespace shell
