#pragma once

#include "platform/Clock.h"
#include "platform/Timer.h"
#include "platform/sip/CallerId.h"
#include "platform/sip/ScratchFolder.h"
#include "platform/sip/SipChild.h"
#include "platform/sip/SipLine.h"

#include <functional>
#include <memory>

namespace platform::sip {

// The SIP line of the program, with its SIP stack in a process of its own (orvanto-sip): the same
// members and events as SipLine, which runs in that process. When the process dies or stops answering
// its heartbeat, the call in progress ends as if the caller had hung up (a recording so far is kept,
// its sizes put right), and the process is started again; restarts that keep failing back off.
class SipLineProcess {
public:
    using ChildFactory = std::function<std::unique_ptr<SipChild>()>;

    static constexpr int kHeartbeatMs = 1000;
    static constexpr int kSilenceLimitMs = 2000; // no word from the child for this long: it hangs
    static constexpr int kRestartMs = 200;       // after a child that had run well
    static constexpr int kFirstBackOffMs = 1000;
    static constexpr int kLongestBackOffMs = 30000;
    static constexpr int kRanWellMs = 30000;     // a child that lived this long resets the back-off
    static constexpr int kOpenTimeoutMs = 10000;
    static constexpr int kRequestTimeoutMs = 3000;
    static constexpr int kRegistrationWaitMs = 5000; // at open, for the registrar's first answer

    SipLineProcess(Clock& clock, SipLineSettings settings, SipLine::Events events, ChildFactory factory = {});
    ~SipLineProcess();

    const SipLineSettings& settings() const { return m_settings; }

    bool open();
    void close();
    // False while the line's process is down or the line reports a fault: the lamp shows it.
    bool isOpen() const { return m_wanted && m_up && m_childOpen; }
    int lastError() const { return m_lastError; }
    bool registered() const { return m_up && m_registered; }

    bool answer();
    bool callActive() const { return m_callActive; }
    bool callConnected() const { return m_connected; }
    void hangUp();
    bool handOver();
    const CallerIdentity& caller() const { return m_caller; }

    bool load(const QStringList& files);
    void setLoop(bool loop);
    bool play();
    void stopPlaying();
    bool playing() const { return m_playing; }

    bool startRecording(const QString& target);
    void stopRecording();
    bool recording() const { return m_recording; }

    // How many times the process was started (for tests and the log).
    int starts() const { return m_starts; }

private:
    bool startChild();
    bool openChild(bool awaitRegistrar = true);
    void onMessage(const ChildMessage& m);
    void onGone(const QString& how);
    void heartbeat();
    void endCallLocally(bool tell);
    void keepRecordingSoFar();
    void scheduleRestart();
    void restart();
    std::optional<ChildMessage> request(const ChildMessage& m, const QByteArray& reply, int timeoutMs = kRequestTimeoutMs);
    void changed();

    Clock& m_clock;
    SipLineSettings m_settings;
    SipLine::Events m_events;
    ChildFactory m_factory;
    ScratchFolder m_work{ScratchFolder::Place::Runtime};
    std::unique_ptr<SipChild> m_child;
    Timer m_heartbeat;
    TaskId m_restartTask = 0;
    CallerIdentity m_caller;
    QString m_recordTarget;
    qint64 m_lastHeardMs = 0;
    qint64 m_startedMs = 0;
    int m_backOffMs = 0;
    int m_lastError = 0;
    int m_starts = 0;
    int m_ping = 0;
    int m_callNumber = 0; // of the call being recorded, as the child numbers it
    int m_generation = 0;
    bool m_wanted = false;    // the program has the line open
    bool m_up = false;        // the process runs and answers
    bool m_childOpen = false; // the line in the process reads open
    bool m_registered = false;
    bool m_callActive = false;
    bool m_connected = false;
    bool m_playing = false;
    bool m_recording = false;
    bool m_faultLogged = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform::sip
