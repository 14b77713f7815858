/*
 * Derives the twips factor from a screen's DPI (120 DPI gives 12) and writes numbers as settings
 * text.
 */
#include "shell/Twips.h"

#include <QScreen>
#include <QString>

#include <cmath>

namespace shell {

Twips Twips::forScreen(const QScreen* screen)
{
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return Twips{dpi > 0 ? 1440.0 / dpi : 15.0};
}

QString decimalText(double value)
{
    const float single = float(value); // the window's edges are single-precision values
    // Below 1e15 a whole value fits qint64 and prints without an exponent.
    if (std::floor(single) == single && std::fabs(single) < 1e15)
        return QString::number(qint64(single));
    return QString::number(double(single), 'g', 7);
}

} // namespace shell
