#include "platform/sip/SipLineProcess.h"

#include "platform/WavFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace platform::sip {

namespace {

QByteArray num(long long n) { return QByteArray::number(n); }

ChildMessage openMessage(const SipLineSettings& s, const QString& work)
{
    const SipAccount a = s.account.value_or(SipAccount{});
    return {"open",
            {s.name.toUtf8(), num(s.port), num(s.account.has_value()), a.address.toUtf8(), a.registrar.toUtf8(),
             a.user.toUtf8(), a.realm.toUtf8(), a.ha1.toUtf8(), s.handOverTo.toUtf8(), num(s.watchNetwork),
             work.toUtf8()}};
}

// What the line had recorded when its process died: the header's sizes lag behind the sound, or,
// killed in the instant between creating the file and writing its header, the bare sound
// (8 kHz, 16-bit, mono). Puts the file right in place.
bool wavFromCutRecording(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.peek(4) == "RIFF")
        return WavFile::repairSizes(path);
    f.close();
    return WavFile::addHeader(path, PcmFormat{PcmFormat::Sample::S16, PcmSound::kRate, 1});
}

} // namespace

SipLineProcess::SipLineProcess(Clock& clock, SipLineSettings settings, SipLine::Events events, ChildFactory factory)
    : m_clock(clock), m_settings(std::move(settings)), m_events(std::move(events)), m_factory(std::move(factory)),
      m_heartbeat(clock)
{
    if (!m_factory)
        m_factory = [&clock] { return std::make_unique<SipChildProcess>(clock, SipChildProcess::defaultProgram()); };
    m_heartbeat.setInterval(kHeartbeatMs);
    m_heartbeat.setOnTick([this] { heartbeat(); });
}

SipLineProcess::~SipLineProcess()
{
    *m_alive = false;
    m_events = {};
    close();
    m_clock.cancel(m_restartTask);
    m_child.reset();
}

bool SipLineProcess::startChild()
{
    m_child.reset();
    m_up = false;
    m_childOpen = false;
    m_registered = false;
    m_callNumber = 0;
    if (!m_work.isValid())
        return false;
    auto child = m_factory();
    if (!child)
        return false;
    // What an older child still says once it has been replaced is not this line's business.
    const int generation = ++m_generation;
    child->onMessage = [this, generation](const ChildMessage& m) {
        if (generation == m_generation)
            onMessage(m);
    };
    child->onGone = [this, generation](const QString& how) {
        if (generation == m_generation)
            onGone(how);
    };
    ++m_starts;
    if (!child->start())
        return false;
    m_child = std::move(child);
    m_up = true;
    m_startedMs = m_lastHeardMs = m_clock.elapsedMs();
    m_heartbeat.setEnabled(true);
    return true;
}

// Opens the line in a running child; false (and lastError set) when the line would not open.
bool SipLineProcess::openChild(bool awaitRegistrar)
{
    const auto reply = request(openMessage(m_settings, m_work.path()), "opened", kOpenTimeoutMs);
    if (!reply) {
        m_lastError = int(EngineError::StackFailed);
        return false;
    }
    m_lastError = reply->number(0);
    m_childOpen = m_lastError == 0;
    if (m_childOpen && m_settings.account && awaitRegistrar) {
        // An account line is open once its registrar has taken it: a refusal or a registrar that does
        // not answer is the reason the line did not open. A registrar that is slow to answer leaves
        // the line open; it reports later.
        const auto registration =
            request({"awaitreg", {num(kRegistrationWaitMs)}}, "registration", kRegistrationWaitMs + 2000);
        const int why = registration ? registration->number(0) : int(EngineError::StackFailed);
        if (why > 0) {
            m_lastError = why;
            m_childOpen = false;
        } else if (why == 0) {
            m_registered = true;
        }
    }
    return m_childOpen;
}

bool SipLineProcess::open()
{
    if (isOpen())
        return true;
    m_clock.cancel(m_restartTask);
    m_restartTask = 0;
    m_backOffMs = 0;
    m_faultLogged = false;
    // A child still finishing a hand-over of the closed line takes the line back as it is; one that
    // was on its way out gives way to a new one.
    const bool reused = m_child && m_up;
    if (!reused && !startChild()) {
        m_lastError = int(EngineError::StackFailed);
        m_child.reset();
        m_up = false;
        return false;
    }
    bool opened = openChild();
    if (!opened && reused && !m_up) {
        m_clock.schedule(0, [child = std::shared_ptr<SipChild>(std::move(m_child))] {});
        ++m_generation;
        opened = startChild() && openChild();
    }
    if (!opened) {
        const int why = m_lastError;
        if (m_child)
            m_child->send({"quit"});
        ++m_generation;
        m_clock.schedule(0, [child = std::shared_ptr<SipChild>(std::move(m_child))] {});
        m_up = false;
        m_heartbeat.setEnabled(false);
        m_lastError = why;
        return false;
    }
    m_wanted = true;
    changed();
    return true;
}

void SipLineProcess::close()
{
    m_clock.cancel(m_restartTask);
    m_restartTask = 0;
    const bool was = m_wanted;
    m_wanted = false;
    m_lastError = 0;
    if (m_recording)
        stopRecording();
    endCallLocally(false);
    if (m_child && m_up) {
        // The child lets go of the line and ends once a hand-over still under way is through.
        m_child->send({"quit"});
    }
    m_childOpen = false;
    m_registered = false;
    if (was)
        changed();
}

std::optional<ChildMessage> SipLineProcess::request(const ChildMessage& m, const QByteArray& reply, int timeoutMs)
{
    if (!m_child || !m_up)
        return std::nullopt;
    auto answer = m_child->request(m, reply, timeoutMs);
    if (answer)
        m_lastHeardMs = m_clock.elapsedMs();
    else if (m_child) {
        m_child->kill(); // it answers nothing: treated as hung, and its end follows from the event loop
        m_up = false;
    }
    return answer;
}

bool SipLineProcess::answer()
{
    if (!m_callActive || m_connected)
        return false;
    const auto reply = request({"answer"}, "answered");
    return reply && reply->number(0) == 1;
}

void SipLineProcess::hangUp()
{
    if (m_recording)
        stopRecording();
    endCallLocally(false);
    if (m_child && m_up)
        m_child->send({"hangup"});
}

bool SipLineProcess::handOver()
{
    if (!m_connected || m_settings.handOverTo.isEmpty())
        return false;
    const auto reply = request({"handover"}, "handedover");
    return reply && reply->number(0) == 1;
}

bool SipLineProcess::load(const QStringList& files)
{
    if (files.isEmpty() || files.size() > protocol::kMaxFields)
        return false;
    ChildMessage m("load");
    for (const QString& f : files) {
        const QByteArray path = QFile::encodeName(QFileInfo(f).absoluteFilePath());
        if (path.size() > protocol::kMaxField)
            return false;
        m.fields << path;
    }
    // The line's player lives in the child; a line whose child is down has nothing to load into.
    const auto reply = request(m, "loaded");
    return reply && reply->number(0) == 1;
}

void SipLineProcess::setLoop(bool loop)
{
    if (m_child && m_up)
        m_child->send({"loop", {num(loop)}});
}

bool SipLineProcess::play()
{
    if (!m_connected)
        return false;
    const auto reply = request({"play"}, "played");
    m_playing = reply && reply->number(0) == 1;
    return m_playing;
}

void SipLineProcess::stopPlaying()
{
    if (!m_playing)
        return;
    m_playing = false;
    if (m_child && m_up)
        m_child->send({"stop"});
}

bool SipLineProcess::startRecording(const QString& target)
{
    if (m_recording)
        stopRecording();
    if (!m_connected || target.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    if (path.size() > protocol::kMaxField)
        return false;
    const auto reply = request({"record", {path}}, "recordstarted");
    m_recording = reply && reply->number(0) == 1;
    if (m_recording) {
        m_recordTarget = target;
        m_callNumber = reply->number(1); // names the file in our own work folder, nothing else
    }
    return m_recording;
}

void SipLineProcess::stopRecording()
{
    if (!m_recording)
        return;
    m_recording = false;
    // The file is in place when this returns; a child that dies on the way leaves what it recorded.
    if (!request({"stoprecord"}, "recordstopped"))
        keepRecordingSoFar();
    m_recordTarget.clear();
}

void SipLineProcess::keepRecordingSoFar()
{
    if (m_recordTarget.isEmpty() || m_callNumber <= 0)
        return;
    const QString scratch = callRecordingIn(m_work.path(), m_callNumber);
    if (QFileInfo::exists(scratch) && wavFromCutRecording(scratch))
        moveFileIntoPlace(scratch, m_recordTarget);
}

void SipLineProcess::endCallLocally(bool tell)
{
    const bool was = m_callActive;
    m_callActive = false;
    m_connected = false;
    m_playing = false;
    if (tell && was && m_events.disconnected)
        m_events.disconnected();
}

void SipLineProcess::onMessage(const ChildMessage& m)
{
    m_lastHeardMs = m_clock.elapsedMs();
    const QByteArray& v = m.verb;
    if (v == "pong")
        return;
    if (v == "state") {
        m_childOpen = m.number(0) == 1;
        m_lastError = m.number(1);
        m_registered = m.number(2) == 1;
        if (m_childOpen)
            m_faultLogged = false;
        changed();
    } else if (v == "offering") {
        if (!m_wanted)
            return;
        m_caller = {m.text(0), m.text(1), m.number(2) == 1, m.number(3) == 1};
        m_callActive = true;
        m_connected = false;
        m_playing = false;
        m_recording = false;
        if (m_events.offering)
            m_events.offering();
    } else if (!m_callActive) {
        return; // the rest belongs to a call that is over here (hung up by the program)
    } else if (v == "callerid") {
        if (m_events.callerId)
            m_events.callerId();
    } else if (v == "ring") {
        if (!m_connected && m_events.ring)
            m_events.ring(m.number(0));
    } else if (v == "connected") {
        m_connected = true;
        if (m_events.connected)
            m_events.connected();
    } else if (v == "digit") {
        if (m_connected && m_events.digit)
            m_events.digit(m.number(0));
    } else if (v == "playdone") {
        if (!m_playing)
            return;
        m_playing = false;
        if (m_events.playDone)
            m_events.playDone();
    } else if (v == "disconnected") {
        // The child closed the recording and put it in place before it said so.
        m_recording = false;
        m_recordTarget.clear();
        endCallLocally(true);
    }
}

void SipLineProcess::onGone(const QString& how)
{
    m_heartbeat.setEnabled(false);
    m_up = false;
    m_childOpen = false;
    m_registered = false;
    // The child object goes later: this runs inside one of its own callbacks.
    m_clock.schedule(0, [child = std::shared_ptr<SipChild>(std::move(m_child))] {});
    if (!m_wanted)
        return; // a closed line's child that has finished
    if (!m_faultLogged) {
        qWarning("SIP line \"%s\": its SIP process ended (%s); the line starts it again",
                 qPrintable(m_settings.name), qPrintable(how));
        m_faultLogged = true;
    }
    if (m_recording) {
        m_recording = false;
        keepRecordingSoFar();
        m_recordTarget.clear();
    }
    if (m_lastError == 0)
        m_lastError = int(EngineError::StackFailed);
    // A child that had run well is started again at once; one that keeps dying backs off.
    if (m_clock.elapsedMs() - m_startedMs >= kRanWellMs)
        m_backOffMs = 0;
    endCallLocally(true);
    changed();
    scheduleRestart();
}

void SipLineProcess::scheduleRestart()
{
    if (!m_wanted || m_restartTask)
        return;
    const int delay = m_backOffMs == 0 ? kRestartMs : m_backOffMs;
    m_backOffMs = m_backOffMs == 0 ? kFirstBackOffMs : std::min(m_backOffMs * 2, kLongestBackOffMs);
    std::weak_ptr<bool> alive = m_alive;
    m_restartTask = m_clock.schedule(delay, [this, alive] {
        if (alive.expired())
            return;
        m_restartTask = 0;
        restart();
    });
}

void SipLineProcess::restart()
{
    if (!m_wanted)
        return;
    // A restart never waits for the registrar: the line reports its answer when it comes.
    if (startChild() && openChild(false)) {
        changed();
        return;
    }
    // onGone follows for a child that died; one that would not start or open is tried again later.
    if (m_child && m_up) {
        m_child->send({"quit"});
        m_child->kill();
        return;
    }
    m_child.reset();
    m_up = false;
    m_lastError = m_lastError ? m_lastError : int(EngineError::StackFailed);
    changed();
    scheduleRestart();
}

void SipLineProcess::heartbeat()
{
    if (!m_child || !m_up)
        return;
    if (m_clock.elapsedMs() - m_lastHeardMs > kSilenceLimitMs) {
        if (!m_faultLogged) {
            qWarning("SIP line \"%s\": its SIP process stopped answering; it is ended and started again",
                     qPrintable(m_settings.name));
            m_faultLogged = true;
        }
        m_child->kill();
        return;
    }
    m_child->send({"ping", {num(++m_ping)}});
}

void SipLineProcess::changed()
{
    if (m_events.stateChanged)
        m_events.stateChanged();
}

} // namespace platform::sip
