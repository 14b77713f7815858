#pragma once

#include "character/AgentTabControls.h"
#include "character/CharacterState.h"
#include "character/Placement.h"
#include "settings/SettingsStore.h"

namespace character {

// The character load sequence: load name.acs, give it its three commands, apply the sound
// effects, show it and park it beside the main window.
class CharacterLoader {
public:
    CharacterLoader(CharacterState& state, settings::SettingsStore& settings, Placement& placement,
                    const AgentTabControls& controls);

    void load(const QString& name);
    // The sequence up to and including Show; start-up places the character itself.
    void loadUpToShow(const QString& name);

private:
    CharacterState& m_state;
    settings::SettingsStore& m_settings;
    Placement& m_placement;
    const AgentTabControls& m_controls;
};

} // namespace character
