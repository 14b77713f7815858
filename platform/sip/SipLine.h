#pragma once

#include "platform/Clock.h"
#include "platform/sip/CallerId.h"
#include "platform/sip/PlayList.h"
#include "platform/sip/RingCadence.h"
#include "platform/sip/ScratchFolder.h"
#include "platform/sip/SipEngine.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform::sip {

// One SIP line as the program sees it: either direct calls on a local port, or an account.
struct SipLineSettings {
    QString name;                      // as the device list shows it
    int port = 0;                      // local SIP port; 0 lets the stack choose (accounts)
    std::optional<SipAccount> account; // none: the direct-call line
    QString handOverTo;                // the user's own telephone ("sip:me@192.168.1.20"); empty: none
    bool watchNetwork = true;
    QString workFolder;                // an existing private folder for the stack; empty: one of its own
};

// Puts a finished file in place: a rename where it can be, else a copy beside the target renamed over
// it, so the target is never seen half written.
bool moveFileIntoPlace(const QString& from, const QString& to);

// The file the line records a call into before it is put in place: in workFolder, numbered by call.
QString callRecordingIn(const QString& workFolder, int callNumber);

// What a telephone line does, on SIP: rings at a cadence while a call is offered, reports the caller,
// answers, plays prompts into the call, records the caller, reports keys and hang-ups, and hands a call
// over to the user's own telephone. Every event is raised from the event loop of the UI thread.
class SipLine {
public:
    struct Events {
        std::function<void()> offering;
        std::function<void(int ringCount)> ring;
        std::function<void()> callerId;
        std::function<void()> connected;
        std::function<void(int code)> digit;
        std::function<void()> disconnected;
        std::function<void()> playDone;
        std::function<void()> stateChanged; // open/closed or a fault changed what isOpen() reads
    };

    SipLine(Clock& clock, SipLineSettings settings, Events events);
    ~SipLine();

    const SipLineSettings& settings() const { return m_settings; }

    // The line: open() starts listening (and registering); isOpen() is False while a fault holds.
    bool open();
    void close();
    bool isOpen() const;
    // 0 unless the last operation failed, else an EngineError value.
    int lastError() const { return m_lastError; }
    // An account line: its registrar has taken the registration.
    bool registered() const { return m_registered; }

    bool answer();
    bool callActive() const { return m_callActive; }
    bool callConnected() const { return m_connected; }
    void hangUp();
    // Sends the caller to the user's own telephone; false (and nothing done) when none is set up.
    bool handOver();
    const CallerIdentity& caller() const { return m_caller; }

    // The player of the call: the list is loaded whole and played in order.
    bool load(const QStringList& files) { return m_playList.load(files); }
    void setLoop(bool loop) { m_playList.setLoop(loop); }
    bool play();
    void stopPlaying() { m_playList.stop(); }
    bool playing() const { return m_playList.playing(); }

    // The recorder: 8 kHz 16-bit mono of what the caller says, put in place as target when it stops.
    bool startRecording(const QString& target);
    void stopRecording();
    bool recording() const { return m_recording; }

    // The number of the call answered last: its recording is callRecordingIn(work folder, number).
    int callNumber() const { return m_callNumber; }

    void resetTransports()
    {
        if (m_engine && !m_callActive)
            m_engine->resetTransports();
    }

    // Closed, but the stack stays a few seconds for a hand-over the caller has not taken yet.
    bool lingering() const { return !m_open && m_engine != nullptr; }

private:
    void onIncoming(const SipCaller& caller);
    void onAudioRunning();
    void onCallEnded();
    void onFault(EngineError why);
    void onRegistration(bool registered);
    void onNetworkBack();
    void recovered();
    void finishRecording();
    void changed();
    QString workFolder() const;

    Clock& m_clock;
    SipLineSettings m_settings;
    Events m_events;
    std::unique_ptr<SipEngine> m_engine;
    std::unique_ptr<ScratchFolder> m_work; // only when the settings name no folder
    PlayList m_playList;
    RingCadence m_rings;
    CallerIdentity m_caller;
    QString m_recordScratch;
    QString m_recordTarget;
    static constexpr int kHandOverLingerMs = 5000;
    TaskId m_lingerTask = 0;
    int m_lastError = 0;
    int m_callNumber = 0;
    EngineError m_fault = EngineError::None;
    bool m_open = false;
    bool m_callActive = false;
    bool m_connected = false;
    bool m_recording = false;
    bool m_registered = false;
};

} // namespace platform::sip
