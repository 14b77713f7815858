/*
 * Brings a character in by name and makes it the current one in the shared CharacterState.
 * loadUpToShow does the work and load adds the placement, so a caller with its own placement step
 * can stop after Show. Calls on the character go through live(), so they are skipped when none is
 * loaded.
 */
#include "character/CharacterLoader.h"

#include <QCheckBox>

namespace character {

CharacterLoader::CharacterLoader(CharacterState& state, settings::SettingsStore& settings, Placement& placement,
                                 const AgentTabControls& controls)
    : m_state(state), m_settings(settings), m_placement(placement), m_controls(controls)
{
}

void CharacterLoader::loadUpToShow(const QString& name)
{
    m_state.agent.load(name, name + QStringLiteral(".acs"));
    // A character that cannot be had leaves the one kept before; calls on that one do nothing.
    if (auto loaded = m_state.agent.character(name)) {
        // Pointer and name change together: loaded() looks the name up and compares pointers, so a
        // mismatched pair would count as unloaded.
        m_state.loadedCharacter = std::move(loaded);
        m_state.loadedCharacterName = name;
    }
    platform::AgentCharacter* c = m_state.live();
    if (c) {
        c->addCommand(QStringLiteral("Properties"), QStringLiteral("Alter Character Properties"),
                      QStringLiteral("[Character] Properties"), true, true);
        c->addCommand(QStringLiteral("Introduce"), QStringLiteral("Introducing ") + name,
                      QStringLiteral("(Introduction | Introduce)"), true, true);
        c->addCommand(QStringLiteral("exit"), QStringLiteral("Exit Orvanto"), QStringLiteral("[Exit] Orvanto"), true, true);
    }
    if (m_settings.get(settings::keys::effects) == QLatin1String("True")) {
        // Ticking the box runs its handler only when it was clear.
        if (m_controls.soundEffectsCheck)
            m_controls.soundEffectsCheck->setChecked(true);
    } else if (c) {
        // Any value but the exact text "True" lands here and leaves the check box alone.
        c->setSoundEffectsOn(false);
    }
    // Fetched again, since ticking the box may have run a handler in between.
    if ((c = m_state.live()))
        c->Show();
}

void CharacterLoader::load(const QString& name)
{
    loadUpToShow(name);
    m_placement.placeCharacter();
}

} // namespace character
