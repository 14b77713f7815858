#pragma once

#include "platform/character/Agent.h"

#include <memory>

namespace character {

// What the main window keeps about its character.
struct CharacterState {
    explicit CharacterState(platform::Agent& a) : agent(a) {}

    platform::Agent& agent;
    // The character loaded last; unloading leaves it here, and calls on it then do nothing.
    std::shared_ptr<platform::AgentCharacter> agentchar;
    QString agentcharName;
    bool requestdone = false;
    // 1 to 5: the gesture of the next sentence. 0 until start-up sets it.
    int gesturecount = 0;

    // The character of agentchar is (still) loaded.
    bool loaded() const { return agentchar && agent.character(agentcharName) == agentchar; }
    // The loaded character, or null: every call on the character goes through this, failures ignored.
    platform::AgentCharacter* live() const { return loaded() ? agentchar.get() : nullptr; }
};

} // namespace character
