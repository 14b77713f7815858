/*
 * Runs one telephone line on top of a SipEngine. The engine's events come in through the lambdas
 * set in open(), change the call flags and are passed on to the program's handlers. A call is
 * first active, when it is offered, and becomes connected only once its audio flows after
 * answer(); playing, recording and handing over need the connected state. A recording grows in a
 * scratch file and is moved to its target when it stops. An engine can outlive close() while a
 * hand-over is pending, so m_engine being set does not mean that the line is open.
 */
#include "platform/sip/SipLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace platform::sip {

// SipLineProcess builds the same path to find the recording of a child that died, so both sides
// depend on this naming: folder "/tmp/w" and call 3 give "/tmp/w/call-3.wav".
QString callRecordingIn(const QString& workFolder, int callNumber)
{
    return workFolder + QStringLiteral("/call-%1.wav").arg(callNumber);
}

bool moveFileIntoPlace(const QString& from, const QString& to)
{
    // A rename cannot cross file systems, which is when the copy below is needed.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    const QString partial = to + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a partial file left from an interrupted copy would make
    // this one fail.
    QFile::remove(partial);
    if (!QFile::copy(from, partial))
        return false;
    // The partial file lies in the target's own folder, so this rename stays within one file
    // system. If it fails, the source is still there.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    QFile::remove(from);
    return true;
}

SipLine::SipLine(Clock& clock, SipLineSettings settings, Events events)
    : m_clock(clock), m_settings(std::move(settings)), m_events(std::move(events)),
      m_playList(clock, [this] {
          if (m_events.playDone)
              m_events.playDone();
      }),
      m_rings(clock, [this](int count) {
          if (m_events.ring)
              m_events.ring(count);
      })
{
    if (m_settings.workFolder.isEmpty())
        m_work = std::make_unique<ScratchFolder>(ScratchFolder::Place::Runtime);
}

SipLine::~SipLine()
{
    // close() raises stateChanged; with the handlers cleared first, nothing reaches an owner that
    // is itself being destroyed.
    m_events = {};
    close();
    // close() may just have scheduled this task, and it captures this.
    m_clock.cancel(m_lingerTask);
    m_engine.reset();
}

QString SipLine::workFolder() const
{
    if (!m_settings.workFolder.isEmpty())
        return m_settings.workFolder;
    return m_work && m_work->isValid() ? m_work->path() : QString();
}

bool SipLine::isOpen() const { return m_open && m_fault == EngineError::None; }

bool SipLine::open()
{
    if (isOpen())
        return true;
    if (m_open)
        close(); // a line that failed: opening it again starts afresh
    if (m_engine) {
        // Still finishing a hand-over from before the line was closed: it is the open line again.
        m_clock.cancel(m_lingerTask);
        m_lingerTask = 0;
        m_lastError = 0;
        m_registered = m_engine->registered();
        m_open = true;
        changed();
        return true;
    }
    SipEngine::Events e;
    e.incoming = [this](const SipCaller& c) { onIncoming(c); };
    e.audioRunning = [this] { onAudioRunning(); };
    e.callEnded = [this] { onCallEnded(); };
    e.digit = [this](int code) {
        if (m_connected && m_events.digit)
            m_events.digit(code);
    };
    e.registration = [this](bool ok) { onRegistration(ok); };
    e.failed = [this](EngineError why) { onFault(why); };
    e.networkBack = [this] { onNetworkBack(); };
    m_engine = std::make_unique<SipEngine>(m_clock, std::move(e));
    EngineSettings s;
    s.workFolder = workFolder();
    s.port = m_settings.port;
    s.account = m_settings.account;
    s.watchNetwork = m_settings.watchNetwork;
    // An empty folder name means that no usable scratch folder exists, so the engine is not
    // started at all.
    const EngineError rc = !s.workFolder.isEmpty() ? m_engine->start(s) : EngineError::StackFailed;
    // None is 0, so a success clears the error; a taken port leaves 2 here and open() returns
    // false.
    m_lastError = int(rc);
    m_fault = EngineError::None;
    if (rc != EngineError::None) {
        m_engine.reset();
        return false;
    }
    m_open = true;
    changed();
    return true;
}

void SipLine::close()
{
    // Cleared even on a line that is already closed, so close() after a failed open() brings
    // lastError() back to 0.
    m_lastError = 0;
    if (!m_open)
        return;
    // The recorder and the player both work through the engine, so they are finished before it can
    // be dropped below.
    if (m_recording)
        finishRecording();
    m_rings.stop();
    m_playList.detach();
    if (m_engine && m_engine->transferPending()) {
        // The program closes its line right after a hand-over; the caller's telephone may not have
        // taken it yet. Keep the stack for those few seconds (a reopen takes it back as it is).
        m_lingerTask = m_clock.schedule(kHandOverLingerMs, [this] {
            m_lingerTask = 0;
            if (!m_open)
                m_engine.reset();
        });
    } else {
        m_engine.reset();
    }
    m_open = false;
    m_registered = false;
    m_fault = EngineError::None;
    m_callActive = false;
    m_connected = false;
    changed();
}

void SipLine::onIncoming(const SipCaller& sipCaller)
{
    if (!m_open) {
        if (m_engine)
            m_engine->hangUp(); // a call to a closed line that still finishes a hand-over
        return;
    }
    m_caller = callerIdentityOf(sipCaller);
    m_callActive = true;
    m_connected = false;
    if (m_events.offering)
        m_events.offering();
    if (!m_callActive)
        return; // hung up inside the handler
    if (m_events.callerId)
        m_events.callerId();
    if (m_callActive && !m_connected)
        m_rings.start();
}

bool SipLine::answer()
{
    if (!m_engine || !m_callActive || m_connected)
        return false;
    // Each attempt takes a new number, the first giving call-1.wav. A file of that name may remain
    // from an earlier run in a fixed work folder, hence the removal.
    m_recordScratch = callRecordingIn(workFolder(), ++m_callNumber);
    QFile::remove(m_recordScratch);
    // A refused answer leaves the ringing going. After a success m_connected still waits for
    // onAudioRunning().
    if (!m_engine->answer())
        return false;
    m_rings.stop();
    return true;
}

void SipLine::onAudioRunning()
{
    // The call may have been hung up before this event was delivered, and a repeated event must
    // not raise connected twice.
    if (!m_callActive || m_connected)
        return;
    m_connected = true;
    m_playList.attach(m_engine ? m_engine->player() : nullptr);
    if (m_events.connected)
        m_events.connected();
}

void SipLine::onCallEnded()
{
    m_rings.stop();
    // Finished before disconnected is raised, so the handler can look for the recording at its
    // target.
    if (m_recording)
        finishRecording();
    m_playList.detach();
    // hangUp() clears m_callActive itself, so an end that the engine reports afterwards raises no
    // disconnected event.
    const bool wasActive = m_callActive;
    m_callActive = false;
    m_connected = false;
    if (wasActive && m_events.disconnected)
        m_events.disconnected();
}

void SipLine::hangUp()
{
    m_rings.stop();
    if (m_recording)
        finishRecording();
    m_playList.detach();
    m_callActive = false;
    m_connected = false;
    if (m_engine)
        m_engine->hangUp();
}

bool SipLine::handOver()
{
    if (!m_engine || !m_connected || m_settings.handOverTo.isEmpty())
        return false;
    // True only says that the transfer was started: the call flags stay set until the engine
    // reports the end of the call or the program ends it.
    return m_engine->transfer(m_settings.handOverTo);
}

bool SipLine::play()
{
    if (!m_connected)
        return false;
    return m_playList.play();
}

bool SipLine::startRecording(const QString& target)
{
    // Recordings within one call share the scratch path, so the running one must be moved away
    // before the next begins.
    if (m_recording)
        stopRecording();
    if (!m_engine || !m_connected || target.isEmpty())
        return false;
    if (!m_engine->startRecording(m_recordScratch))
        return false;
    m_recordTarget = target;
    m_recording = true;
    return true;
}

void SipLine::stopRecording()
{
    if (m_recording)
        finishRecording();
}

void SipLine::finishRecording()
{
    m_recording = false;
    // The file is whole only once the engine has stopped writing, so this must come before the
    // move.
    if (m_engine)
        m_engine->stopRecording();
    if (QFileInfo::exists(m_recordScratch))
        moveFileIntoPlace(m_recordScratch, m_recordTarget);
    m_recordTarget.clear();
}

void SipLine::onRegistration(bool registered)
{
    m_registered = registered;
    // A refusal holds until the line is opened afresh; other faults, such as an unreachable
    // registrar, end with a successful registration.
    if (registered && m_fault != EngineError::RegistrarRefused)
        recovered();
    changed();
}

void SipLine::onNetworkBack()
{
    // An account works again once its registrar has taken it back; a direct line at once.
    if (m_fault == EngineError::NetworkGone && !m_settings.account)
        recovered();
    changed();
}

void SipLine::recovered()
{
    if (m_fault == EngineError::None)
        return;
    m_fault = EngineError::None;
    m_lastError = 0;
}

void SipLine::onFault(EngineError why)
{
    if (!m_open)
        return;
    m_lastError = int(why);
    // m_open stays true: isOpen() reads false because of the fault, the line can still recover,
    // and a new open() knows to close it first.
    m_fault = why;
    if (why == EngineError::NetworkGone)
        m_registered = false;
    if (why == EngineError::RegistrarRefused) {
        // Asking again with the same credentials would only be refused again (and may get us barred).
        if (m_callActive)
            onCallEnded();
        m_playList.detach();
        m_engine.reset();
    }
    changed();
}

void SipLine::changed()
{
    if (m_events.stateChanged)
        m_events.stateChanged();
}

} // namespace platform::sip
