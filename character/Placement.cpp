/*
 * Computes where the character stands beside the main window and moves it there. Window pixels are
 * turned into twips, place does its arithmetic in them, and the result comes back as pixels.
 */
#include "character/Placement.h"

#include <QScreen>
#include <QWidget>

#include <cmath>

namespace character {

Placement::Placement(CharacterState& state, settings::SettingsStore& settings, QWidget* mainWindow,
                     std::function<ScreenMetrics()> metrics)
    : m_state(state), m_settings(settings), m_window(mainWindow), m_metrics(std::move(metrics))
{
}

ScreenMetrics Placement::metrics() const
{
    if (m_metrics)
        return m_metrics();
    ScreenMetrics m;
    QScreen* screen = m_window ? m_window->screen() : nullptr;
    if (!screen)
        return m;
    const float dpi = float(screen->logicalDotsPerInchX());
    // At 96 DPI this gives 1440 / 96 = 15.
    m.twipsPerPixel = dpi > 0 ? 1440.0f / dpi : 15.0f;
    // The screen's right edge rather than its width, so a screen that starts at x = 1920 is
    // measured correctly.
    m.screenWidthTwips = float(screen->geometry().x() + screen->geometry().width()) * m.twipsPerPixel;
    return m;
}

QPoint Placement::place(float L, float T, float W, float H, int cw, int ch, const ScreenMetrics& screen)
{
    const float f = screen.twipsPerPixel;
    const float y = (T + H - float(ch) * f) / f;
    float x;
    // With 15 twips per pixel, a screen edge of 28800, W = 6000 and cw = 128, L = 3000 needs 11420
    // and fits: x = 9100 / 15, rounded to 607. L = 21000 needs 29420, so the left side is used:
    // 20900 / 15 - 128, rounded to 1265.
    if (L + W + 500.0f + float(cw) * f > screen.screenWidthTwips)
        x = (L - 100.0f) / f - float(cw);
    else
        x = (L + W + 100.0f) / f;
    // Rounded to the nearest pixel, a half to the even neighbour (the default rounding mode).
    return QPoint(int(std::lrintf(x)), int(std::lrintf(y)));
}

void Placement::placeCharacter()
{
    if (m_settings.get(settings::keys::noagent) == QLatin1String("True"))
        return;
    platform::AgentCharacter* c = m_state.live();
    if (!c || !m_window)
        return;
    const ScreenMetrics screen = metrics();
    const float f = screen.twipsPerPixel;
    const QRect g = m_window->frameGeometry();
    const QPoint at = place(float(g.x()) * f, float(g.y()) * f, float(g.width()) * f, float(g.height()) * f, c->Width(),
                            c->Height(), screen);
    c->MoveTo(at.x(), at.y());
}

} // namespace character
