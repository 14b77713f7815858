/*
 * Ends calls and puts the line back in wait for the next one. A caller hanging up and a watchdog
 * running out both lead to standby, which stops the devices, resets the shared call state and
 * reopens the line. One timer drives the watchdog and the countdown that the dialogue's wait loops
 * poll; the other makes the lamps follow the devices.
 */
#include "calls/CallHandling.h"

#include <QWidget>

namespace calls {

// The hooks are moved into m_hooks first and line set-up is given that member, so m_hooks must
// stay declared before m_lineSetup.
CallHandling::CallHandling(const Deps& deps, QComboBox* lineDeviceCombo, const StatusLamps& lamps, CallHooks hooks)
    : m_controls(deps.controls), m_systemUtilities(deps.systemUtilities), m_lamps(lamps), m_hooks(std::move(hooks)),
      m_lineSetup(deps.controls, lineDeviceCombo, deps.sayer, deps.settings, deps.dialogs, m_hooks),
      m_callTimer(deps.clock, [this] { onCallTimerFired(); }), m_lampTimer(deps.clock, [this] { onLampTimerFired(); }),
      m_clock(deps.clock)
{
    m_controls.play.onDone = [this] { onPlayerDone(); };
    m_controls.line.onDisconnected = [this] { onLineDisconnected(); };
    m_controls.line.onCallMediaModeChange = [](int) {};
    m_callTimer.setInterval(1000);
    m_lampTimer.setInterval(1000);
    m_callTimer.setEnabled(true);
    m_lampTimer.setEnabled(true);
}

void CallHandling::stopPlayer()
{
    if (m_controls.play.DeviceActive())
        m_controls.play.setDeviceActive(false);
}

void CallHandling::stopRecorder()
{
    if (m_controls.record.DeviceActive())
        m_controls.record.setDeviceActive(false);
}

void CallHandling::hangUpIfActive()
{
    if (m_controls.line.CallActive()) {
        m_controls.line.setCallActive(false);
        m_controls.line.ReleaseCall();
    }
}

void CallHandling::standby()
{
    if (m_hooks.setBusyPointer)
        m_hooks.setBusyPointer(true);
    // A zero countdown and the abandoned flag release the dialogue loops still waiting further up
    // the stack, which then return without going on.
    m_state.countdown = 0;
    m_state.callabandoned = true;
    if (m_hooks.closePopup)
        m_hooks.closePopup();
    if (m_hooks.closeCallerWaitingWindow)
        m_hooks.closeCallerWaitingWindow();

    stopPlayer();
    // Handlers run during this yield and may start the device again, hence the second stop;
    // recorder and call get the same treatment.
    m_clock.yieldEvents();
    stopPlayer();

    stopRecorder();
    m_clock.yieldEvents();
    stopRecorder();

    hangUpIfActive();
    m_clock.yieldEvents();
    hangUpIfActive();
    m_clock.yieldEvents();

    auto& line = m_controls.line;
    line.setCallMonitorDigitsActive(false);

    m_state.calleridseen = false;
    m_state.anonymouscaller = true;
    m_state.callernumber.clear();
    m_state.callwatchdog = 0;
    m_state.callstage = 0;
    m_state.wantmessage = false;
    m_state.calllogged = false;

    if (line.DeviceActive())
        line.setDeviceActive(false);
    m_systemUtilities.waitSeconds(1);
    // A re-arm inside that second may have opened it already.
    if (!line.DeviceActive())
        line.setDeviceActive(true);

    if (m_hooks.checkMessages)
        m_hooks.checkMessages();
    if (m_hooks.setBusyPointer)
        m_hooks.setBusyPointer(false);
    // Cleared last: while it is set, a ring during the waits above is not answered.
    m_state.incall = false;
}

void CallHandling::onLineDisconnected()
{
    // The caller hung up: the answered call ends now, so the line takes the next caller.
    if (m_state.incall)
        standby();
}

void CallHandling::onCallTimerFired()
{
    // Zero means no watchdog is running. A value of 2 ends the call on the second tick.
    if (m_state.incall && m_state.callwatchdog > 0) {
        --m_state.callwatchdog;
        if (m_state.callwatchdog == 0)
            standby();
    }
    if (m_state.countdown > 0)
        --m_state.countdown;
    m_lineSetup.rearmPrivileges();
}

void CallHandling::onLampTimerFired()
{
    // isHidden: a lamp's own state, whether or not its window is on screen.
    auto show = [](QWidget* w, bool visible) {
        if (w)
            w->setVisible(visible);
    };
    show(m_lamps.resetNewCallsLink, m_state.newcallcount >= 1);
    // During a call each tick flips the lamp, one second lit and one dark; without a call it stays
    // off.
    if (m_lamps.modemActivityLamp)
        m_lamps.modemActivityLamp->setVisible(m_controls.line.CallActive() ? m_lamps.modemActivityLamp->isHidden() : false);
    show(m_lamps.monitoringLamp, m_controls.line.DeviceActive());
    show(m_lamps.recordingLamp, m_controls.record.DeviceActive());
    show(m_lamps.playingLamp, m_controls.play.DeviceActive());
    // A lit key lamp goes out at the next tick, so it shows for a second at most.
    if (m_lamps.keypressLamp && !m_lamps.keypressLamp->isHidden())
        m_lamps.keypressLamp->hide();
}

} // namespace calls
