#pragma once

#include "platform/character/Agent.h"

#include <memory>

namespace character {

// What the main window keeps about its character.
struct CharacterState {
    explicit CharacterState(platform::Agent& a) : agent(a) {}

    platform::Agent& agent;
    // The character loaded last; unloading leaves it here, and calls on it then do nothing.
    std::shared_ptr<platform::AgentCharacter> loadedCharacter;
    QString loadedCharacterName;
    bool requestDone = false;
    // 1 to 5: the gesture of the next sentence. 0 until start-up sets it.
    int gestureCount = 0;

    // The character of loadedCharacter is (still) loaded.
    bool loaded() const { return loadedCharacter && agent.character(loadedCharacterName) == loadedCharacter; }
    // The loaded character, or null: every call on the character goes through this, failures ignored.
    platform::AgentCharacter* live() const { return loaded() ? loadedCharacter.get() : nullptr; }
};

} // namespace character
