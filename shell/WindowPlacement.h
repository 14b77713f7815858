#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>

namespace shell {

// Where a window of size (in pixels) goes when asked for topLeft: there when any part of it lies on
// one of the screens, otherwise as close as it gets on the nearest screen, wholly on it where it fits.
// Any finite or infinite number is taken without overflow; no screens keep the asked place, bounded.
QPointF placeOnScreens(QPointF topLeft, QSizeF size, const QList<QRect>& screens);

} // namespace shell
