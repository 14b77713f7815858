/*
 * Runs the start-up sequence for the character and holds it up until the character has finished
 * each stage. The waits let events run, and those events are what set requestDone in the shared
 * state.
 */
#include "character/StartupCharacter.h"

namespace character {

StartupCharacter::StartupCharacter(CharacterState& state, settings::SettingsStore& settings, CharacterLoader& loader,
                                   Placement& placement, platform::Clock& clock)
    : m_state(state), m_settings(settings), m_loader(loader), m_placement(placement), m_clock(clock)
{
}

void StartupCharacter::run()
{
    // Needs the exact text "False"; any other value skips the whole step.
    if (m_settings.get(settings::keys::noagent) != QLatin1String("False"))
        return;
    QString name;
    if (m_settings.get(settings::keys::zarlyused) == QLatin1String("0")) {
        name = QStringLiteral("Zarly");
        m_settings.set(settings::keys::zarlyused, QStringLiteral("1"));
        m_settings.set(settings::keys::character, QStringLiteral("Zarly"));
    } else {
        name = m_settings.get(settings::keys::character);
    }
    m_loader.loadUpToShow(name);
    m_state.requestDone = false;
    m_placement.placeCharacter();
    waitForCharacter();
    // A flag left set by the first wait would leave only busy() to hold back the second.
    m_state.requestDone = false;
    if (platform::AgentCharacter* c = m_state.live())
        c->Play(QStringLiteral("Alert"));
    waitForCharacter();
}

void StartupCharacter::waitForCharacter()
{
    bool timedOut = false;
    const platform::TaskId limit = m_clock.schedule(kWaitLimitMs, [&timedOut] { timedOut = true; });
    auto finished = [this] {
        // Looked up on each pass, because events handled during the wait may unload the character.
        platform::AgentCharacter* c = m_state.live();
        return !c || (m_state.requestDone && !c->busy());
    };
    while (!finished() && !timedOut)
        m_clock.waitPass();
    // The task writes to a local variable by reference, so it must not outlive this call.
    m_clock.cancel(limit);
}

} // namespace character
