/*
 * Presents a SIP line through the LineDevice interface. Requests go to the SipLineProcess member,
 * and its events return through the lambdas made by events() to the receiver given to setEvents().
 * Engine errors become line result codes in lineResultOf(), and requests that need no action here
 * simply succeed.
 */
#pragma once

#include "platform/line/LineDevice.h"
#include "platform/sip/SipLine.h"
#include "platform/sip/SipLineProcess.h"

namespace platform::sip {

// Error codes a SIP line reports as LastError, beside the line's own.
inline constexpr line::LineResult kSipErrPortInUse = 101;         // another program holds the SIP port
inline constexpr line::LineResult kSipErrRegistrarRefused = 102;  // wrong user or password, unknown account
inline constexpr line::LineResult kSipErrRegistrarUnreachable = 103;
inline constexpr line::LineResult kSipErrNetworkGone = 104;

// The numbers differ, so a cast will not do: PortInUse is 2 in the engine and 101 here. A value
// outside the enum gives kLineErrFailed.
line::LineResult lineResultOf(EngineError error);

// A SIP line as a line device of the line controls.
class SipLineDevice final : public line::LineDevice {
public:
    // factory: how the line's SIP process is made (tests); by default the program folder's orvanto-sip.
    SipLineDevice(Clock& clock, SipLineSettings settings, SipLineProcess::ChildFactory factory = {});

    // The receiver is not owned and must stay valid until it is replaced. With null set, events
    // are dropped.
    void setEvents(line::LineEvents* events) override { m_events = events; }
    QString name() const override { return m_line.settings().name; }
    QString providerInfo() const override;

    line::LineResult open(const line::OpenRequest& request) override;
    line::LineResult close() override;
    bool isOpen() const override { return m_line.isOpen(); }
    line::Privileges privileges() const override { return {true, true}; }
    line::AssociatedDevices associatedDevices() const override { return {false, true, true}; }
    line::LineResult setMediaModeMonitoring(int, bool) override { return line::kLineOk; }

    line::LineResult requestOwnership() override;
    QString callOwnerApplication() const override { return QString::fromLatin1(line::kThisApplication); }
    line::LineResult answer() override;
    bool callActive() const override { return m_line.callActive(); }
    line::LineResult hangUp() override;
    // Leaves the call as it is; hangUp() is what ends it.
    line::LineResult releaseCall() override { return line::kLineOk; }
    line::CallerId callerId() const override;
    line::LineResult setDigitMonitoring(bool active) override;
    line::LineResult handOver() override;

    bool playLoad(const QStringList& files) override { return m_line.load(files); }
    void playSetLoop(bool loop) override { m_line.setLoop(loop); }
    void playSetVolumeEnabled(bool) override {}
    bool playStart() override { return m_line.play(); }
    void playStop() override { m_line.stopPlaying(); }
    bool isPlaying() const override { return m_line.playing(); }

    bool recordStart(const QString& wavPath) override { return m_line.startRecording(wavPath); }
    void recordStop() override { m_line.stopRecording(); }
    bool isRecording() const override { return m_line.recording(); }

    line::LineResult lastError() const override { return lineResultOf(EngineError(m_line.lastError())); }

    SipLineProcess& sipLine() { return m_line; }

private:
    // Called while m_line is still being constructed, so the lambdas capture only this and read
    // the members when an event fires.
    SipLine::Events events();

    // This and m_digits stand before m_line so that they are initialised before it and outlive it.
    line::LineEvents* m_events = nullptr;
    // Keys are passed on only while this is set. close() clears it, so monitoring must be
    // requested again after reopening.
    bool m_digits = false;
    SipLineProcess m_line;
};

} // namespace platform::sip
