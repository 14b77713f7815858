/*
 * Connects the main window's ports to the line controls, call handling and speech. The targets are
 * not owned here. Those given later, through bind or setTarget, start as null, and a call that
 * needs one does nothing until it is set, so the window can use its ports before the rest of the
 * program is ready.
 */
#pragma once

#include "calls/CallHandling.h"
#include "platform/line/LineControls.h"
#include "shell/Ports.h"

namespace shell {

// The main window's line port over the line controls; START is line set-up's, bound once call
// handling exists.
class LineControlsPort final : public LinePort {
public:
    // The controls are held by reference and must outlive this port.
    explicit LineControlsPort(platform::line::LineControls& controls) : m_controls(controls) {}
    void bind(calls::LineSetup& setup) { m_setup = &setup; }

    void setDeviceId(int id) override { m_controls.line.setDeviceID(id); }
    int deviceCount() override { return m_controls.line.DeviceCount(); }
    QString deviceName(int index) override { return m_controls.line.DeviceNames(index); }
    void setTranslatePhoneNumber(bool on) override { m_controls.line.setDeviceTranslatePhoneNumber(on); }
    void setCallerIdMaskNumber(const QString& mask) override { m_controls.line.setCallCallerIDMaskNumber(mask); }
    void start() override
    {
        // Starting goes through line set-up's own button handler instead of touching the line
        // controls directly, unlike the other calls of this port.
        if (m_setup)
            m_setup->onStartButtonClicked();
    }
    void close() override { m_controls.line.setDeviceActive(false); }

private:
    platform::line::LineControls& m_controls;
    calls::LineSetup* m_setup = nullptr;
};

// The main window's call port over call handling.
class CallHandlingPort final : public CallPort {
public:
    void bind(calls::CallHandling& handling) { m_handling = &handling; }

    void standby() override
    {
        if (m_handling)
            m_handling->standby();
    }
    void setAnonymousCaller(bool on) override { with([&](calls::CallState& s) { s.anonymouscaller = on; }); }
    void setCallerNumber(const QString& number) override { with([&](calls::CallState& s) { s.callernumber = number; }); }
    void setCallLogged(bool on) override { with([&](calls::CallState& s) { s.calllogged = on; }); }
    void setCallAbandoned(bool on) override { with([&](calls::CallState& s) { s.callabandoned = on; }); }
    void setNewCallCount(int count) override { with([&](calls::CallState& s) { s.newcallcount = count; }); }

private:
    // Runs f on call handling's own state, passed by reference, so the setters above change its
    // fields in place. Before bind, f is not called and the value is dropped, not kept for later.
    template <typename F>
    void with(F&& f)
    {
        if (m_handling)
            f(m_handling->state());
    }
    calls::CallHandling* m_handling = nullptr;
};

// say before the character is plugged in, and after: forwards to whatever speaks now.
class SayerSlot final : public character::Sayer {
public:
    void setTarget(character::Sayer* target) { m_target = target; }
    void say(const QString& text) override
    {
        if (m_target)
            m_target->say(text);
    }

private:
    character::Sayer* m_target = nullptr;
};

} // namespace shell
