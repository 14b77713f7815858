/*
 * Chooses a window's place by measuring its gap to each screen. The first screen with no gap on
 * either axis keeps the asked place; otherwise the screen at the shortest straight-line distance
 * wins and the window is pushed onto it.
 */
#include "shell/WindowPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shell {

namespace {
// Far beyond any screen, yet small enough that pixels and twips stay exact in an int.
constexpr double kLimit = 1e6;

// NaN is caught first because clamp would let it through; infinities end at the limit.
double bounded(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -kLimit, kLimit); }

// The distance between two intervals on one axis (0 when they overlap).
double gap(double from, double to, double screenFrom, double screenTo)
{
    if (to <= screenFrom)
        return screenFrom - to;
    if (from >= screenTo)
        return from - screenTo;
    return 0.0;
}
} // namespace

QPointF placeOnScreens(QPointF topLeft, QSizeF size, const QList<QRect>& screens)
{
    const double x = bounded(topLeft.x());
    const double y = bounded(topLeft.y());
    const double w = std::max(1.0, size.width());
    const double h = std::max(1.0, size.height());
    const QRect* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const QRect& s : screens) {
        const double sx = s.x(), sy = s.y(), sw = s.width(), sh = s.height();
        const double dx = gap(x, x + w, sx, sx + sw);
        const double dy = gap(y, y + h, sy, sy + sh);
        if (dx == 0.0 && dy == 0.0)
            return {x, y};
        const double d = std::hypot(dx, dy);
        if (d < best) {
            best = d;
            nearest = &s;
        }
    }
    if (!nearest)
        return {x, y};
    const QRect& s = *nearest;
    // On a screen from 0 to 1920, a 400 wide window asked for at 2500 lands at 1520. The outer max
    // wins for a window wider than the screen, which then starts at the left edge.
    const double nx = std::max(double(s.x()), std::min(x, double(s.x()) + s.width() - w));
    const double ny = std::max(double(s.y()), std::min(y, double(s.y()) + s.height() - h));
    return {nx, ny};
}

} // namespace shell
