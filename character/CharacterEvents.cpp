/*
 * Answers the character's menu commands and notes when a request completes. Commands are matched
 * by exact, case-sensitive name, and other names are ignored. A live character is stopped before
 * the command's own step.
 */
#include "character/CharacterEvents.h"

namespace character {

CharacterEvents::CharacterEvents(CharacterState& state, Sayer& sayer, platform::Clock& clock,
                                 std::function<void()> unloadMainWindow)
    : m_state(state), m_sayer(sayer), m_clock(clock), m_unloadMainWindow(std::move(unloadMainWindow))
{
}

void CharacterEvents::onCharacterCommand(const QString& name)
{
    platform::AgentCharacter* c = m_state.live();
    if (name == QLatin1String("Properties")) {
        if (c)
            c->Stop();
        // The property sheet opens even when no character is live.
        m_state.agent.setPropertySheetVisible(true);
    } else if (name == QLatin1String("Introduce")) {
        if (c) {
            c->Stop();
            m_sayer.say(c->Description());
        }
    } else if (name == QLatin1String("exit")) {
        if (c)
            c->Stop();
        m_sayer.say(QStringLiteral("Please wait!"));
        // Lets pending events run after the words are handed over and before the main window is
        // unloaded.
        m_clock.yieldEvents();
        if (m_unloadMainWindow)
            m_unloadMainWindow();
    }
}

// Which request completed is not looked at: each completion sets the same shared flag.
void CharacterEvents::onCharacterRequestComplete(const platform::AgentRequest&) { m_state.requestDone = true; }

} // namespace character
