#pragma once

#include "calls/CallHooks.h"
#include "calls/CallState.h"
#include "calls/LineSetup.h"
#include "calls/StatusLamps.h"
#include "platform/Timer.h"
#include "settings/SystemUtilities.h"

namespace calls {

// The composition point of call handling on the main window: the call state, standby, the two
// one-second timers, line set-up and the player's Done. The main window constructs one and
// wires its widgets and hooks in; later parts of the call road take it by reference.
class CallHandling {
public:
    struct Deps {
        platform::line::LineControls& controls;
        character::Sayer& sayer;
        settings::SettingsStore& settings;
        settings::SystemUtilities& systemUtilities;
        platform::Dialogs& dialogs;
        platform::Clock& clock;
    };

    CallHandling(const Deps& deps, QComboBox* lineDeviceCombo, const StatusLamps& lamps, CallHooks hooks);
    CallHandling(const CallHandling&) = delete;
    CallHandling& operator=(const CallHandling&) = delete;

    CallState& state() { return m_state; }
    const CallState& state() const { return m_state; }
    LineSetup& lineSetup() { return m_lineSetup; }
    platform::line::LineControls& controls() { return m_controls; }
    platform::Timer& callTimer() { return m_callTimer; }
    platform::Timer& lampTimer() { return m_lampTimer; }

    // Ends whatever call there is and re-arms the line. May be entered again from inside itself.
    void standby();

    void onCallTimerFired();
    void onLampTimerFired();
    void onPlayerDone() { m_state.playdone = true; }
    void onLineDisconnected();

private:
    void stopPlayer();
    void stopRecorder();
    void hangUpIfActive();

    platform::line::LineControls& m_controls;
    settings::SystemUtilities& m_systemUtilities;
    StatusLamps m_lamps;
    CallHooks m_hooks;
    CallState m_state;
    LineSetup m_lineSetup;
    platform::Timer m_callTimer;
    platform::Timer m_lampTimer;
    platform::Clock& m_clock;
};

} // namespace calls
