#pragma once

#include "character/CharacterState.h"
#include "character/Say.h"
#include "platform/Clock.h"

#include <functional>

namespace character {

// The control's events: the three commands of the character's menu, and RequestComplete.
class CharacterEvents {
public:
    // unloadMainWindow: the program's shut-down (which may refuse and leave the program running).
    CharacterEvents(CharacterState& state, Sayer& sayer, platform::Clock& clock, std::function<void()> unloadMainWindow);

    void onCharacterCommand(const QString& name);
    void onCharacterRequestComplete(const platform::AgentRequest& request);

private:
    CharacterState& m_state;
    Sayer& m_sayer;
    platform::Clock& m_clock;
    std::function<void()> m_unloadMainWindow;
};

} // namespace character
