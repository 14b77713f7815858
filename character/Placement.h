#pragma once

#include "character/CharacterState.h"
#include "settings/SettingsStore.h"

#include <QPoint>

#include <functional>

class QWidget;

namespace character {

// The screen as placeCharacter sees it: twips per pixel and the screen's width in twips.
struct ScreenMetrics {
    float twipsPerPixel = 15;
    float screenWidthTwips = 0;
};

// placeCharacter: parks the character beside the main window, bottoms level, on the right unless
// there is no room there.
class Placement {
public:
    // metrics: null reads the main window's screen (twips per pixel = 1440 / logical DPI).
    Placement(CharacterState& state, settings::SettingsStore& settings, QWidget* mainWindow,
              std::function<ScreenMetrics()> metrics = {});

    void placeCharacter();

    // The arithmetic, in single precision; the result rounded half to even. Geometry in twips.
    static QPoint place(float left, float top, float width, float height, int charWidth, int charHeight,
                        const ScreenMetrics& screen);
    ScreenMetrics metrics() const;

private:
    CharacterState& m_state;
    settings::SettingsStore& m_settings;
    QWidget* m_window;
    std::function<ScreenMetrics()> m_metrics;
};

} // namespace character
