#pragma once

#include <QRect>
#include <QtGlobal>

class QScreen;

namespace shell {

// Twips to pixels: 15 twips to a pixel at 96 dots per inch; the screen's factor is 1440 / logical DPI.
struct Twips {
    double perPixel = 15.0;

    static Twips forScreen(const QScreen* screen);
    int px(double twips) const { return qRound(twips / perPixel); }
    double tw(double pixels) const { return pixels * perPixel; }
    QRect rect(double left, double top, double width, double height) const
    {
        return QRect(px(left), px(top), px(width), px(height));
    }
};

// The decimal text of a value as the settings store keeps it: "1234", "-15", "12.5".
QString decimalText(double value);

} // namespace shell
