#pragma once

#include "character/CharacterState.h"
#include "character/Say.h"
#include "platform/Timer.h"
#include "settings/SettingsStore.h"

namespace character {

// say, and the idle timer that hides the character ten seconds after the last sentence.
class Speech final : public Sayer {
public:
    Speech(CharacterState& state, settings::SettingsStore& settings, platform::Clock& clock);

    void say(const QString& text) override;
    // The number of the volume tag for a stored vol ("10" is 65535); empty for anything else.
    static QString volumeTag(const QString& vol);
    static QString gestureName(int gestureCount);

    platform::Timer& idleTimer() { return m_idleTimer; }

    static constexpr int kIdleTimerInterval = 10000;
    static constexpr quint32 kBalloonStyleOn = 0x021C000D;
    static constexpr quint32 kBalloonStyleOff = 0x021C000C;

private:
    void onIdleTimerFired();

    CharacterState& m_state;
    settings::SettingsStore& m_settings;
    platform::Timer m_idleTimer;
};

} // namespace character
