#pragma once

#include "platform/Clock.h"
#include "platform/WavFile.h"
#include "platform/line/SimulatedLine.h"

#include <QJsonObject>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace platform::line {

// One call as a caller would make it, on the simulated line: rings at a cadence, caller ID before
// or after the first ring, keys and speech at given seconds after the answer, an optional hang-up.
struct CallScript {
    CallerId callerId;
    bool sendCallerId = false;
    bool callerIdBeforeFirstRing = false;
    int maxRings = 10; // the caller gives up after this many unanswered rings
    int ringIntervalMs = 3000;
    struct Keys {
        qint64 atMs; // after the answer
        QString keys;
    };
    std::vector<Keys> keys;
    struct Talk {
        qint64 atMs;
        PcmSound sound;
    };
    std::vector<Talk> talk;
    qint64 hangUpAtMs = -1; // after the answer; -1: the caller waits for the program to hang up

    // The form the companion command sends: plain JSON, audio as base64 line PCM.
    QJsonObject toJson() const;
    static CallScript fromJson(const QJsonObject& o);
};

// What one call request may hold: a caller presses keys and talks, never more than this.
struct CallRequestLimits {
    static constexpr qsizetype kMaxRequestBytes = 4 * 1024 * 1024; // one line, up to its newline
    static constexpr int kMaxKeyEntries = 100;
    static constexpr int kMaxKeys = 1000; // over all entries
    static constexpr int kMaxTalkEntries = 20;
    static constexpr qint64 kMaxTalkMs = 120'000; // of audio, over all entries
    static constexpr qint64 kMaxAtMs = 3'600'000; // the latest second of a key, talk or hang-up
};

// Line PCM sent as base64 text; an odd last byte is dropped.
QString pcmToBase64(const PcmSound& s);
PcmSound pcmFromBase64(const QString& text);

// One request line of the companion command ({"call": <CallScript>}, without its newline) as the
// call it asks for, within CallRequestLimits; nothing, and the reason in *refusal, otherwise.
std::optional<CallScript> parseCallRequest(const QByteArray& line, QString* refusal);
// The line the companion command sends for script, newline included.
QByteArray callRequest(const CallScript& script);

// Runs a CallScript on the line. It reports what the caller does ("ring 1", "key 5", ...) and ends
// when the call is over, whoever ended it.
class ScriptedCall {
public:
    ScriptedCall(Clock& clock, SimulatedLine& line, CallScript script, std::function<void(const QString&)> report,
                 std::function<void()> finished);
    ~ScriptedCall();

    void start();
    // False when the line could not take the call (closed, or another call on it).
    bool placed() const { return m_placed; }
    // The caller is gone without a word (the companion command went away): a hang-up.
    void callerGone();
    // What the program did on the line, from the line's action observer.
    void lineAction(const QString& action);
    bool isFinished() const { return m_finished; }

private:
    void at(qint64 delayMs, std::function<void()> step);
    void ringStep();
    void answered();
    void finish(const QString& why);

    Clock& m_clock;
    SimulatedLine& m_line;
    CallScript m_script;
    std::function<void(const QString&)> m_report;
    std::function<void()> m_onFinished;
    std::vector<TaskId> m_tasks;
    bool m_answered = false;
    bool m_finished = false;
    bool m_callerIdSent = false;
    bool m_placed = false;
};

} // namespace platform::line
