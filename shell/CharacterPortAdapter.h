#pragma once

#include "character/CharacterSubsystem.h"
#include "shell/Ports.h"

namespace shell {

// The main window's character port over the character subsystem, which needs the window's Agent
// tab and so is bound once the window exists.
class CharacterSubsystemPort final : public CharacterPort {
public:
    void bind(character::CharacterSubsystem& character) { m_character = &character; }

    void setGestureCount(int n) override
    {
        if (m_character)
            m_character->state().gestureCount = n;
    }
    void startupCharacterStep() override
    {
        if (m_character)
            m_character->startupCharacterStep();
    }
    void placeCharacter() override
    {
        if (m_character)
            m_character->placeCharacter();
    }
    void stop() override
    {
        if (m_character)
            m_character->stopCharacter();
    }

private:
    character::CharacterSubsystem* m_character = nullptr;
};

} // namespace shell
