/*
 * Simulates a telephone line in Clock time. The caller's methods and those of LineDevice work on
 * the same call state, which goes from None to Offered to Connected and back to None through
 * endCall(). Events reach m_events from Clock tasks, while act() tells the observers at once,
 * inside the method that acts. The player runs one task per clip and the recorder one that
 * repeats; both keep clock times, from which what the caller heard and what the recording holds
 * are laid out sample by sample.
 */
#include "platform/line/SimulatedLine.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace platform::line {

namespace {
// A file shorter than this still takes this long, so a looped list of empty files cannot spin.
constexpr qint64 kShortestClipMs = 20;
// At 8,000 Hz 250 ms are 2,000 samples. A time before the reference point gives a negative count,
// which keepHeard() and flushRecording() use to skip samples.
constexpr qint64 samplesIn(qint64 ms) { return ms * PcmSound::kRate / 1000; }
} // namespace

SimulatedLine::SimulatedLine(Clock& clock, QString name) : m_clock(clock), m_name(std::move(name)) {}

SimulatedLine::~SimulatedLine()
{
    *m_alive = false;
    if (m_clipTask)
        m_clock.cancel(m_clipTask);
    if (m_recordTask)
        m_clock.cancel(m_recordTask);
}

void SimulatedLine::post(std::function<void(LineEvents&)> event)
{
    // Posted tasks have no stored ID to cancel, so they ask whether m_alive still exists before
    // touching the line.
    std::weak_ptr<bool> alive = m_alive;
    m_clock.schedule(0, [this, alive, event = std::move(event)] {
        if (!alive.expired() && m_events)
            event(*m_events);
    });
}

void SimulatedLine::act(const QString& what)
{
    for (size_t i = 0; i < m_observers.size(); ++i)
        m_observers[i](what);
}

// ---- the caller's side ----

bool SimulatedLine::offerCall()
{
    if (!m_open || m_call != CallState::None)
        return false;
    m_call = CallState::Offered;
    // The last call's caller ID, ring count and heard audio stay readable until here, as endCall()
    // leaves them alone.
    m_ringCount = 0;
    m_callerId = {};
    m_owner.clear();
    m_connectedAtMs = -1;
    m_heard.clear();
    m_speech.clear();
    post([](LineEvents& e) { e.offering(); });
    return true;
}

void SimulatedLine::ring()
{
    if (m_call != CallState::Offered)
        return;
    const int count = ++m_ringCount;
    post([count](LineEvents& e) { e.ring(count); });
}

void SimulatedLine::deliverCallerId(const CallerId& id)
{
    if (m_call == CallState::None)
        return;
    m_callerId = id;
    post([](LineEvents& e) { e.callerIdArrived(); });
}

void SimulatedLine::pressKey(QChar key)
{
    if (m_call != CallState::Connected || !m_digits)
        return;
    const int code = key.unicode();
    post([code](LineEvents& e) { e.digitReceived(code); });
}

void SimulatedLine::talk(const PcmSound& sound)
{
    if (m_call == CallState::None)
        return;
    // Only the start time is noted; flushRecording() later picks the part that falls into the
    // recording and mixes overlapping sounds.
    m_speech.push_back({m_clock.elapsedMs(), sound});
}

void SimulatedLine::callerHangsUp()
{
    if (m_call == CallState::None)
        return;
    endCall();
    post([](LineEvents& e) { e.disconnected(); });
}

// The player and the recorder end with the call, as on every line: the player without Done, the
// recording closed whole with the audio up to now.
void SimulatedLine::endCall()
{
    // Must come before m_call is reset: keepHeard() drops the clip's audio unless the call is
    // still Connected.
    playStop();
    recordStop();
    m_call = CallState::None;
    m_connectedAtMs = -1;
    m_clipStartMs = m_clock.elapsedMs();
}

PcmSound SimulatedLine::heardByCaller() const
{
    // A clip enters m_heard when it ends or is stopped, so one still playing is missing here.
    PcmSound s;
    s.samples = m_heard;
    return s;
}

// ---- the line ----

LineResult SimulatedLine::open(const OpenRequest& request)
{
    if (m_open)
        return kLineOk;
    m_lastRequest = request;
    if (m_openError != kLineOk)
        return m_openError;
    m_open = true;
    ++m_openCount;
    m_held = request.privileges;
    act(QStringLiteral("line open"));
    return kLineOk;
}

LineResult SimulatedLine::close()
{
    if (!m_open)
        return kLineOk;
    if (m_call != CallState::None)
        hangUp();
    m_open = false;
    m_digits = false;
    act(QStringLiteral("line closed"));
    // A set close error is returned although the line is closed by now; closing a closed line
    // gives success.
    return m_closeError;
}

void SimulatedLine::losePrivilege(bool owner, bool monitor)
{
    if (owner)
        m_held.owner = false;
    if (monitor)
        m_held.monitor = false;
}

LineResult SimulatedLine::setMediaModeMonitoring(int, bool) { return m_open ? kLineOk : kLineErrNotOpen; }

LineResult SimulatedLine::setDigitMonitoring(bool active)
{
    if (!m_open)
        return kLineErrNotOpen;
    if (m_digits != active)
        act(active ? QStringLiteral("keys on") : QStringLiteral("keys off"));
    m_digits = active;
    return kLineOk;
}

LineResult SimulatedLine::requestOwnership()
{
    if (m_call == CallState::None)
        return kLineErrNoCall;
    // A foreign owner keeps the call and the result is still success, so the program has to read
    // callOwnerApplication().
    m_owner = m_foreignOwner.isEmpty() ? QString::fromLatin1(kThisApplication) : m_foreignOwner;
    return kLineOk;
}

LineResult SimulatedLine::answer()
{
    if (m_call != CallState::Offered)
        return kLineErrNoCall;
    if (m_owner.isEmpty() && !m_foreignOwner.isEmpty())
        m_owner = m_foreignOwner;
    // The state changes at once, which stops further rings and a second answer; connected() and
    // the zero point of m_heard follow 300 ms later.
    m_call = CallState::Connected;
    act(QStringLiteral("answered"));
    std::weak_ptr<bool> alive = m_alive;
    m_clock.schedule(kAnswerDelayMs, [this, alive] {
        if (alive.expired() || m_call != CallState::Connected)
            return;
        m_connectedAtMs = m_clock.elapsedMs();
        if (m_events)
            m_events->connected();
    });
    return kLineOk;
}

LineResult SimulatedLine::hangUp()
{
    if (m_call == CallState::None)
        return kLineErrNoCall;
    endCall();
    act(QStringLiteral("hung up"));
    return kLineOk;
}

LineResult SimulatedLine::releaseCall() { return kLineOk; }

LineResult SimulatedLine::handOver() { return kLineOk; }

// ---- the player ----

bool SimulatedLine::playLoad(const QStringList& files)
{
    std::vector<Clip> list;
    for (const QString& path : files) {
        auto sound = WavFile::readAsLineSound(path);
        // The old list, and a playback of it, go on untouched when a file cannot be read.
        if (!sound)
            return false;
        list.push_back({path, std::move(*sound)});
    }
    // Stopped before the list is replaced, because endClip() still reads the current clip from
    // m_list.
    if (m_playing)
        playStop();
    m_list = std::move(list);
    return !m_list.empty();
}

bool SimulatedLine::playStart()
{
    if (m_list.empty())
        return false;
    if (m_playing)
        return true;
    m_playing = true;
    m_clipIndex = 0;
    startClip();
    return true;
}

void SimulatedLine::startClip()
{
    const Clip& clip = m_list[m_clipIndex];
    m_clipStartMs = m_clock.elapsedMs();
    m_playedFiles << clip.path;
    act(QStringLiteral("play ") + QFileInfo(clip.path).fileName());
    std::weak_ptr<bool> alive = m_alive;
    m_clipTask = m_clock.schedule(std::max(kShortestClipMs, clip.sound.durationMs()), [this, alive] {
        if (alive.expired())
            return;
        // Cleared before endClip(), which may start the next clip and store its task here.
        m_clipTask = 0;
        endClip(false);
    });
}

void SimulatedLine::endClip(bool stopped)
{
    const Clip& clip = m_list[m_clipIndex];
    keepHeard(clip.sound, m_clipStartMs, m_clock.elapsedMs() - m_clipStartMs);
    if (stopped)
        return;
    // With 2 clips the index goes from 1 to 2: a loop wraps it to 0, otherwise the list is done.
    if (++m_clipIndex < m_list.size() || m_loop) {
        m_clipIndex %= m_list.size();
        startClip();
        return;
    }
    // Cleared before playDone(), so the handler finds the player idle and can start the next list.
    m_playing = false;
    act(QStringLiteral("play done"));
    if (m_events)
        m_events->playDone();
}

void SimulatedLine::playStop()
{
    if (!m_playing)
        return;
    if (m_clipTask) {
        m_clock.cancel(m_clipTask);
        m_clipTask = 0;
    }
    endClip(true);
    m_playing = false;
    act(QStringLiteral("play stopped"));
}

void SimulatedLine::keepHeard(const PcmSound& sound, qint64 startMs, qint64 playedMs)
{
    if (m_connectedAtMs < 0 || m_call != CallState::Connected)
        return;
    qint64 from = 0; // first sample of the clip the caller heard
    // A clip begun 100 ms before the connection gives at = -800: its first 800 samples are skipped
    // and the rest starts at 0.
    qint64 at = samplesIn(startMs - m_connectedAtMs);
    if (at < 0) {
        from = -at;
        at = 0;
    }
    const qint64 to = std::min<qint64>(qint64(sound.samples.size()), samplesIn(playedMs));
    if (to <= from)
        return;
    const size_t end = size_t(at + (to - from));
    if (m_heard.size() < end)
        m_heard.resize(end, 0);
    std::copy(sound.samples.begin() + from, sound.samples.begin() + to, m_heard.begin() + at);
}

// ---- the recorder ----

bool SimulatedLine::recordStart(const QString& wavPath)
{
    if (m_recording || wavPath.isEmpty())
        return false;
    // The file exists from the start, as on a real recorder.
    if (!m_recordFile.open(wavPath, PcmSound::kRate, 1) || !m_recordFile.flush()) {
        m_recordFile.close();
        return false;
    }
    m_recording = true;
    m_recordStartMs = m_clock.elapsedMs();
    scheduleRecordFlush();
    act(QStringLiteral("recording ") + QFileInfo(wavPath).fileName());
    return true;
}

void SimulatedLine::scheduleRecordFlush()
{
    std::weak_ptr<bool> alive = m_alive;
    m_recordTask = m_clock.schedule(kRecordFlushMs, [this, alive] {
        if (alive.expired())
            return;
        m_recordTask = 0;
        flushRecording();
        scheduleRecordFlush();
    });
}

// The caller's audio from the last write up to now reaches the file.
void SimulatedLine::flushRecording()
{
    // The file's own frame count marks where the last write ended: after one second 8,000 frames,
    // so the next write covers 8,000 to 16,000.
    const qint64 from = m_recordFile.frames();
    const qint64 to = samplesIn(m_clock.elapsedMs() - m_recordStartMs);
    if (to <= from)
        return;
    std::vector<int16_t> out(size_t(to - from), 0);
    for (const Speech& s : m_speech) {
        // The part of this speech that falls inside [from, to) of the recording.
        const qint64 offset = samplesIn(s.startMs - m_recordStartMs) - from;
        // Speech 500 ms into the recording has offset 4000 in the first write. In the second, from
        // 8000, it is -4000, so the samples from 4000 on go to the start of out.
        const qint64 first = std::max<qint64>(0, -offset);
        const qint64 last = std::min<qint64>(qint64(s.sound.samples.size()), qint64(out.size()) - offset);
        for (qint64 i = first; i < last; ++i) {
            // Summed as int: 30000 + 10000 would overflow 16 bits, and is cut to 32767.
            const int mixed = out[size_t(offset + i)] + s.sound.samples[size_t(i)];
            out[size_t(offset + i)] = int16_t(std::clamp(mixed, -32768, 32767));
        }
    }
    // Whole on the disk after every write, so a killed program leaves the message so far.
    if (m_recordFile.append(out.data(), qint64(out.size())))
        m_recordFile.flush();
}

void SimulatedLine::recordStop()
{
    if (!m_recording)
        return;
    m_recording = false;
    if (m_recordTask) {
        m_clock.cancel(m_recordTask);
        m_recordTask = 0;
    }
    // Writes the audio since the last repeat, so it has to come before close().
    flushRecording();
    m_recordFile.close();
    act(QStringLiteral("recording stopped"));
}

} // namespace platform::line
