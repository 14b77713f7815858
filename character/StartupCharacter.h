#pragma once

#include "character/CharacterLoader.h"
#include "character/CharacterState.h"
#include "character/Placement.h"
#include "platform/Clock.h"
#include "settings/SettingsStore.h"

namespace character {

// Start-up's character step: choose the character, load and show it, place it, let it play
// "Alert", waiting for the character after each.
class StartupCharacter {
public:
    StartupCharacter(CharacterState& state, settings::SettingsStore& settings, CharacterLoader& loader, Placement& placement,
                     platform::Clock& clock);

    void run();

    // The longest a wait lasts when the character never reports that it is done.
    static constexpr qint64 kWaitLimitMs = 10000;

private:
    // Until the character has reported a completed request and has nothing left to do; at once
    // when no character is loaded, since nothing would ever complete.
    void waitForCharacter();

    CharacterState& m_state;
    settings::SettingsStore& m_settings;
    CharacterLoader& m_loader;
    Placement& m_placement;
    platform::Clock& m_clock;
};

} // namespace character
