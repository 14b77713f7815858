/*
 * Drives a voice modem on a serial port as a telephone line. readPort() feeds the bytes to
 * m_stream, and line(), event(), key(), audio() and endOfStream() act on what they mean. Commands
 * go out in two ways: transact() blocks for the result, during set-up and the program's own
 * hang-up, while queue() sends one command at a time and complete() carries on when its result
 * comes. In a call, steer() moves the modem between sending and receiving, and pump() supplies the
 * sound. Line events are posted through the clock instead of being called directly.
 */
#include "platform/modem/ModemLineDevice.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <poll.h>

namespace platform::modem {

namespace {
constexpr qint64 kGiveUpMs = 8000;     // no ring for this long: the caller gave up
constexpr qint64 kCallerIdQuietMs = 300; // a report's lines come together; then it is whole
// A queued command with no result after this long costs the whole port, see sendNext().
constexpr qint64 kCommandTimeoutMs = 5000;
// At 8 samples per millisecond each round of the player covers about 320 samples.
constexpr qint64 kPumpMs = 40;
constexpr size_t kShortestClipSamples = 160; // an empty file still takes one frame
constexpr qint64 kSilentModemMs = 3000;     // no byte of a receive stream for this long: the modem is gone

// Case matters: both "l" and "L" count, but "B" does not.
bool isHangUpEvent(char code) { return code == 'b' || code == 'd' || code == 's' || code == 'l' || code == 'L'; }

// Doubles each DLE so that the modem takes it as sound and not as the start of a code: A, DLE, B
// goes out as A, DLE, DLE, B.
void shield(const QByteArray& in, QByteArray& out)
{
    for (char c : in) {
        out.append(c);
        if (c == kDle)
            out.append(kDle);
    }
}
} // namespace

ModemLineDevice::ModemLineDevice(Clock& clock, ModemPort port) : m_clock(clock), m_port(std::move(port)) {}

ModemLineDevice::~ModemLineDevice()
{
    *m_alive = false;
    // Closing comes first, as it may still have a call to hang up. It clears some of the tasks
    // below, but not m_watchTask, which is cancelled only here.
    close();
    for (TaskId t : {m_giveUpTask, m_callerIdTask, m_commandTimer, m_pumpTask, m_watchTask})
        if (t)
            m_clock.cancel(t);
}

QString ModemLineDevice::providerInfo() const
{
    const QString what = m_identity.isEmpty() ? QStringLiteral("voice modem") : m_identity;
    return QStringLiteral("Orvanto voice modem line: %1 on %2").arg(what, m_port.port);
}

void ModemLineDevice::post(std::function<void(line::LineEvents&)> event)
{
    // Runs from the clock, so a listener that calls back into this class does not do so in the
    // middle of a read or a change of state. Whether there is a listener is tested only when the
    // event runs.
    std::weak_ptr<bool> alive = m_alive;
    m_clock.schedule(0, [this, alive, event = std::move(event)] {
        if (!alive.expired() && m_events)
            event(*m_events);
    });
}

// ---- the port ----

line::LineResult ModemLineDevice::open(const line::OpenRequest&)
{
    if (m_open)
        return line::kLineOk;
    m_lastError = line::kLineOk;
    switch (m_serial.open(m_port.port, m_port.speed)) {
    case SerialPort::Status::Ok: break;
    case SerialPort::Status::Missing: return m_lastError = kModemErrPortGone;
    case SerialPort::Status::PermissionDenied: return m_lastError = kModemErrPermission;
    case SerialPort::Status::InUse: return m_lastError = kModemErrPortInUse;
    case SerialPort::Status::NotATerminal: return m_lastError = line::kLineErrIncompatible;
    case SerialPort::Status::Failed: return m_lastError = line::kLineErrFailed;
    }
    m_stream.reset();
    // A stream left running by an earlier run ends here; then the modem listens for commands.
    writeAll(QByteArray("\x10\x18\x10\x03\x10!\r", 7));
    // Sends nothing; it only reads away what the modem answers to the bytes above.
    transact({}, 100);
    // A modem that missed the first AT gets a second one, with up to a second for each.
    if (!transact("AT\r", 1000) && !transact("AT\r", 1000)) {
        releasePort();
        return m_lastError = kModemErrNoAnswer;
    }
    // The reset comes before the configured commands, which it would otherwise undo.
    transact("ATZ\r", 3000);
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    // Commands may be given with or without their prefix: "&F; ATX3" is sent as AT&F and then
    // ATX3. Their results are not looked at, so a refused one does not stop the opening.
    for (QString command : m_port.init.split(separators, Qt::SkipEmptyParts)) {
        if (!command.startsWith(QLatin1String("AT"), Qt::CaseInsensitive))
            command.prepend(QLatin1String("AT"));
        transact(command.toLatin1() + '\r', 2000);
    }
    // Comes after the configured commands so that they cannot change it: no echo, results as
    // words, which line() compares, and no answering by the modem itself.
    transact("ATE0V1Q0S0=0\r", 1000);
    QList<QByteArray> lines;
    // Asked only until an answer is known, and cleaned like a caller's name because it is shown in
    // providerInfo().
    if (m_identity.isEmpty() && transact("ATI\r", 1000, &lines) && !lines.isEmpty())
        m_identity = CallerIdReport::cleanName(lines.first());
    lines.clear();
    const bool voice = transact("AT+FCLASS=8\r", 2000) && transact("AT+VSM=?\r", 2000, &lines);
    m_format = voice ? chooseVoiceFormat(lines, m_port.speed >= 230400) : std::nullopt;
    // Tried with the sampling rate first and then without it, for a modem that takes only the
    // format number. If both are refused there is no usable format.
    if (m_format && !transact("AT+VSM=" + QByteArray::number(m_format->id) + ",8000\r", 2000)
        && !transact("AT+VSM=" + QByteArray::number(m_format->id) + "\r", 2000))
        m_format.reset();
    if (!m_format) {
        // Answers commands but cannot do voice: the line reads open and its close fails, which the
        // set-up page reports as an incompatible modem.
        transact("AT+FCLASS=0\r", 1000);
        releasePort();
        // In this state m_open is true while the port is already released, so code that needs the
        // modem must test m_serial or m_unfit as well.
        m_unfit = true;
        m_open = true;
        return m_lastError = line::kLineErrIncompatible;
    }
    transact("AT+VCID=1\r", 1000);     // some chipsets forget it at every reset
    transact("AT+VSD=128,80\r", 1000);  // 8 s of silence is a caller who left
    // Our side turns flow control on only when the modem has accepted it; with just one side using
    // it, output could stall.
    if (transact("AT+IFC=2,2\r", 1000))
        m_serial.setHardwareFlow(true);
    transact("AT+VLS=0\r", 1000);
    // Until here transact() did the reading itself; from now on the event loop also brings in what
    // the modem sends.
    m_notifier = std::make_unique<QSocketNotifier>(m_serial.fd(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readPort(); });
    m_open = true;
    return line::kLineOk;
}

line::LineResult ModemLineDevice::close()
{
    if (!m_open)
        return line::kLineOk;
    if (m_unfit) {
        m_unfit = false;
        m_open = false;
        return line::kLineErrIncompatible;
    }
    // Must come before releasePort(), since hanging up still needs the port. As the program's own
    // hang-up it posts no disconnected event.
    if (m_call)
        endCall(false);
    releasePort();
    m_open = false;
    m_digits = false;
    return line::kLineOk;
}

void ModemLineDevice::releasePort()
{
    // The notifier goes before the port is closed, as it must not watch a closed descriptor.
    // Commands dropped below do not get their callbacks run.
    m_notifier.reset();
    m_goOnHook = false;
    m_queue.clear();
    m_pending.reset();
    if (m_commandTimer) {
        m_clock.cancel(m_commandTimer);
        m_commandTimer = 0;
    }
    m_streamState = Stream::None;
    m_outBuf.clear();
    m_serial.close();
}

// Ends everything without sending to the modem, which can no longer be reached. The reason stays
// in m_lastError, and a listener hears disconnected only if there was a call. A give-up timer
// still running finds no call and does nothing.
void ModemLineDevice::portLost(line::LineResult why)
{
    const bool hadCall = m_call;
    if (hadCall)
        endMedia();
    m_call = m_answering = m_connected = false;
    m_ringCount = 0;
    m_report.clear();
    releasePort();
    m_open = false;
    m_unfit = false;
    m_lastError = why;
    if (hadCall)
        post([](line::LineEvents& e) { e.disconnected(); });
}

void ModemLineDevice::readPort()
{
    char buf[4096];
    for (;;) {
        // Tested again in each round, because handling the bytes just read can itself lose or
        // release the port.
        if (!m_serial.isOpen())
            return;
        const long n = m_serial.read(buf, sizeof buf);
        if (n < 0) {
            portLost(kModemErrPortGone);
            return;
        }
        if (n == 0)
            return;
        m_lastReadMs = m_clock.elapsedMs();
        m_stream.feed(buf, size_t(n));
    }
}

bool ModemLineDevice::writeAll(const QByteArray& bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const long n = m_serial.write(bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0)
            return false;
        // The port has no room: wait up to 200 ms for some, then give up instead of blocking on.
        if (n == 0) {
            struct pollfd pfd{m_serial.fd(), POLLOUT, 0};
            if (::poll(&pfd, 1, 200) <= 0)
                return false;
            continue;
        }
        at += n;
    }
    return true;
}

// Sends a command and blocks until its result, the timeout or the loss of the port; only a good
// result gives true. While m_sync is set, complete() notes the result here instead of finishing a
// queued command. An empty command just waits for the next result. Other reply lines go to lines
// when it is given.
bool ModemLineDevice::transact(const QByteArray& command, int timeoutMs, QList<QByteArray>* lines)
{
    // Otherwise the late result of a queued command would be taken for the answer to this one.
    settlePending();
    if (!m_serial.isOpen())
        return false;
    m_sync = true;
    m_syncDone = false;
    m_syncOk = false;
    m_syncLines = lines;
    if (!command.isEmpty() && !writeAll(command))
        m_syncDone = true;
    QElapsedTimer t;
    t.start();
    while (!m_syncDone && m_serial.isOpen()) {
        const qint64 left = timeoutMs - t.elapsed();
        if (left <= 0)
            break;
        if (m_serial.waitReadable(int(left)))
            readPort();
    }
    m_sync = false;
    m_syncLines = nullptr;
    return m_syncDone && m_syncOk;
}

void ModemLineDevice::settlePending()
{
    // A command still under way finishes first (or is given up); the waiting ones are dropped.
    m_queue.clear();
    m_goOnHook = false;
    // Blocking waits on the port run on real time, whatever clock drives the program.
    QElapsedTimer t;
    t.start();
    while (m_pending && m_serial.isOpen() && t.elapsed() < 1000)
        if (m_serial.waitReadable(int(1000 - t.elapsed())))
            readPort();
    // Cleared again because a command finishing in the loop above may have queued others.
    m_queue.clear();
    m_pending.reset();
    if (m_commandTimer) {
        m_clock.cancel(m_commandTimer);
        m_commandTimer = 0;
    }
}

void ModemLineDevice::queue(Command command)
{
    m_queue.push_back(std::move(command));
    sendNext();
}

void ModemLineDevice::sendNext()
{
    // One command at a time: a result line does not say which command it answers.
    if (m_pending || m_sync || m_queue.empty() || !m_serial.isOpen())
        return;
    m_pending = std::move(m_queue.front());
    m_queue.pop_front();
    if (!writeAll(m_pending->text)) {
        portLost(kModemErrPortGone);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    m_commandTimer = m_clock.schedule(kCommandTimeoutMs, [this, alive] {
        if (alive.expired())
            return;
        m_commandTimer = 0;
        portLost(kModemErrNoAnswer); // the modem stopped answering
    });
}

void ModemLineDevice::complete(bool ok)
{
    if (m_sync) {
        m_syncDone = true;
        m_syncOk = ok;
        return;
    }
    // A result nobody waits for is ignored.
    if (!m_pending)
        return;
    if (m_commandTimer) {
        m_clock.cancel(m_commandTimer);
        m_commandTimer = 0;
    }
    // Taken out of m_pending before its callback runs, since the callback may need the modem to be
    // free: pump(), called once AT+VTX has connected, sends nothing while a command is pending.
    Command done = std::move(*m_pending);
    m_pending.reset();
    if (done.done)
        done.done(ok);
    // The order matters: a waiting hang-up drops the queue, then the next command goes out, and
    // steer() acts only if nothing is left to do.
    continueOnHook();
    sendNext();
    steer();
}

// ---- what the modem says ----

void ModemLineDevice::line(const QByteArray& raw)
{
    const QByteArray text = raw.trimmed();
    if (text.isEmpty() || text.startsWith("AT") || text.startsWith("at"))
        return; // an echo
    const bool failure = text == "ERROR" || text == "NO CARRIER" || text == "BUSY" || text == "NO DIALTONE"
                         || text == "NO ANSWER" || text == "FCERROR";
    if (m_sync || m_pending) {
        // A command that starts a stream is finished by CONNECT, not by OK; an OK that comes while
        // it waits is passed over.
        const bool wantConnect = !m_sync && m_pending->wantConnect;
        if (text == "CONNECT" && wantConnect) {
            if (m_pending->text.startsWith("AT+VRX"))
                m_stream.setMode(ModemStream::Mode::Audio); // the rest of this read is audio
            complete(true);
            return;
        }
        if (!wantConnect && (text == "OK" || text == "VCON" || (m_sync && text == "CONNECT"))) {
            complete(true);
            return;
        }
        if (failure) {
            const bool sync = m_sync;
            complete(false);
            // ERROR fails only the command, while the others, such as NO CARRIER, also mean that
            // the caller is gone.
            if (!sync && m_connected && text != "ERROR")
                endCall(true);
            return;
        }
        // Rings and caller-ID lines are kept out of the reply so that they reach the code below.
        // The temporary report only tests the line and leaves m_report untouched.
        if (m_syncLines && !text.startsWith("RING") && !CallerIdReport().take(text)) {
            if (m_syncLines->size() < 64)
                m_syncLines->append(text);
            return;
        }
    }
    if (text.startsWith("RING")) {
        ringSeen();
        return;
    }
    if (m_report.take(text)) {
        // Each line starts the quiet time again: lines at 0, 50 and 120 ms end the report at 420
        // ms.
        if (m_callerIdTask)
            m_clock.cancel(m_callerIdTask);
        std::weak_ptr<bool> alive = m_alive;
        m_callerIdTask = m_clock.schedule(kCallerIdQuietMs, [this, alive] {
            if (alive.expired())
                return;
            m_callerIdTask = 0;
            finishCallerId();
        });
        return;
    }
    if (m_connected && (text == "NO CARRIER" || text == "BUSY"))
        endCall(true);
}

void ModemLineDevice::event(char code)
{
    if (code == 'R') {
        ringSeen();
        return;
    }
    if (m_connected && isHangUpEvent(code))
        endCall(true);
}

void ModemLineDevice::key(char k)
{
    if (m_connected && m_digits) {
        // Through uchar, so that a byte above 127 does not become a negative code.
        const int code = uchar(k);
        post([code](line::LineEvents& e) { e.digitReceived(code); });
    }
}

void ModemLineDevice::audio(const char* data, size_t size)
{
    // Without a recording the sound is dropped; the stream itself goes on for the keys and hang-up
    // codes it carries.
    if (!m_recorder.isOpen() || !m_decoder)
        return;
    m_decoded.clear();
    m_decoder->decode(data, size, m_decoded);
    m_recorder.append(m_decoded);
}

void ModemLineDevice::endOfStream()
{
    // The modem ended its stream (after DLE ! or on its own); the OK that follows completes a stop.
    if (!m_pending && m_streamState == Stream::Receiving) {
        // With no stream noted, steer() sees that receiving has to be started again.
        m_streamState = Stream::None;
        m_serial.setReadBatch(1);
        steer(); // the modem ended it on its own: the call still needs its keys and hang-up codes
    }
}

// ---- the call ----

void ModemLineDevice::ringSeen()
{
    if (!m_open || m_answering || m_connected)
        return;
    // This may already open the call and set m_callerId; the block below is then skipped and does
    // not wipe it.
    if (!m_report.empty())
        finishCallerId(); // caller ID before this ring belongs to it
    if (!m_call) {
        m_call = true;
        m_ringCount = 0;
        m_callerId = {};
        post([](line::LineEvents& e) { e.offering(); });
    }
    const int count = ++m_ringCount;
    post([count](line::LineEvents& e) { e.ring(count); });
    armGiveUp();
}

// Reached from the quiet timer or from the next ring, whichever comes first, so the timer is
// cancelled and an empty report is ignored.
void ModemLineDevice::finishCallerId()
{
    if (m_callerIdTask) {
        m_clock.cancel(m_callerIdTask);
        m_callerIdTask = 0;
    }
    if (m_report.empty())
        return;
    const line::CallerId id = m_report.result();
    m_report.clear();
    if (!m_open || m_answering || m_connected)
        return; // a call-waiting report: the call in progress stays as it is
    // The report can be the first sign of a call; the count then starts at 0 and the next ring is
    // number 1.
    if (!m_call) {
        m_call = true;
        m_ringCount = 0;
        post([](line::LineEvents& e) { e.offering(); });
    }
    m_callerId = id;
    post([](line::LineEvents& e) { e.callerIdArrived(); });
    armGiveUp();
}

// Each ring or caller ID starts the wait again: with rings at 0, 3 and 6 s the call is given up at
// 14 s.
void ModemLineDevice::armGiveUp()
{
    if (m_giveUpTask)
        m_clock.cancel(m_giveUpTask);
    std::weak_ptr<bool> alive = m_alive;
    m_giveUpTask = m_clock.schedule(kGiveUpMs, [this, alive] {
        if (alive.expired())
            return;
        m_giveUpTask = 0;
        if (m_call && !m_answering && !m_connected)
            endCall(true);
    });
}

// Returns as soon as the command is queued. The outcome comes later as an event: connected, or
// disconnected when the modem refuses. m_answering covers the time between and keeps out rings and
// a second answer.
line::LineResult ModemLineDevice::answer()
{
    if (!m_call || m_answering || m_connected)
        return line::kLineErrNoCall;
    if (!m_serial.isOpen())
        return line::kLineErrNotOpen;
    m_answering = true;
    if (m_giveUpTask) {
        m_clock.cancel(m_giveUpTask);
        m_giveUpTask = 0;
    }
    queue({"AT+VLS=1\r", false, [this](bool ok) {
               if (!m_answering)
                   return; // hung up meanwhile
               m_answering = false;
               if (!ok) {
                   endCall(true);
                   return;
               }
               m_connected = true;
               // The silence counted by watchReceive() starts with the call, not with the last
               // byte before it.
               m_lastReadMs = m_clock.elapsedMs();
               watchReceive();
               post([](line::LineEvents& e) { e.connected(); });
           }});
    return line::kLineOk;
}

line::LineResult ModemLineDevice::hangUp()
{
    if (!m_call)
        return line::kLineErrNoCall;
    // Blocks while the modem goes on hook, and posts no disconnected event, as the program asked
    // for this itself.
    endCall(false);
    return line::kLineOk;
}

// A call's end stops the player (no playDone) and closes the recording as a whole file.
void ModemLineDevice::endMedia()
{
    m_playing = false;
    if (m_pumpTask) {
        m_clock.cancel(m_pumpTask);
        m_pumpTask = 0;
    }
    m_recorder.finish();
}

void ModemLineDevice::endCall(bool byCaller)
{
    // Read before the flags are cleared. A call that was only ringing is not off hook, so the
    // modem is sent nothing.
    const bool offHook = m_connected || m_answering;
    endMedia();
    // Cleared before any command is sent, so callbacks and steer() running meanwhile no longer
    // work for this call.
    m_call = m_answering = m_connected = false;
    m_ringCount = 0;
    m_report.clear();
    for (TaskId* t : {&m_giveUpTask, &m_callerIdTask})
        if (*t) {
            m_clock.cancel(*t);
            *t = 0;
        }
    if (offHook && m_serial.isOpen()) {
        if (byCaller) {
            // Seen inside a read: the modem goes on hook through the command queue.
            m_goOnHook = true;
            continueOnHook();
        } else {
            // The program's own hang-up: any stream ends cleanly first, then the modem goes on hook.
            settlePending();
            // Read after settlePending(), which may just have let a starting stream begin.
            const bool streaming = m_streamState != Stream::None;
            stopStreamNow();
            // Takes in the result that ends the stream, so that it is not mistaken for the answer
            // to ATH0.
            if (streaming)
                transact({}, 800);
            m_stream.setMode(ModemStream::Mode::Lines);
            transact("ATH0\r", 1500);
        }
    }
    if (byCaller)
        post([](line::LineEvents& e) { e.disconnected(); });
}

// Once no command is under way (a stream that was starting has started), ends the stream and hangs up.
void ModemLineDevice::continueOnHook()
{
    if (!m_goOnHook || m_pending || m_sync || !m_serial.isOpen())
        return;
    m_goOnHook = false;
    // Commands still waiting belong to the call that has ended.
    m_queue.clear();
    const bool streaming = m_streamState != Stream::None;
    stopStreamNow();
    // Empty text writes nothing but still occupies m_pending until a result comes, so ATH0 waits
    // its turn behind it.
    if (streaming)
        queue({QByteArray(), false, nullptr}); // the OK that ends the stream
    queue({"ATH0\r", false, nullptr});
}

// Writes past the queue, so no command may be under way, and the caller must then wait for the
// result the modem sends at the end of the stream.
void ModemLineDevice::stopStreamNow()
{
    if (m_streamState == Stream::Transmitting) {
        m_outBuf.clear();
        writeAll(QByteArray("\x10\x18\x10\x03", 4));
    } else if (m_streamState == Stream::Receiving) {
        m_serial.setReadBatch(1); // the few bytes that end the stream must wake us
        writeAll(QByteArray("\x10!", 2));
    }
    m_streamState = Stream::None;
}

line::LineResult ModemLineDevice::setDigitMonitoring(bool active)
{
    if (!m_open)
        return line::kLineErrNotOpen;
    // Decides only whether key() passes keys on; nothing is sent to the modem. close() turns it
    // off again.
    m_digits = active;
    return line::kLineOk;
}

// Keeps the modem in the stream the call needs: transmitting while the player plays, else
// receiving (which also carries the caller's keys and hang-up codes).
void ModemLineDevice::steer()
{
    // Does nothing while the modem is busy, because complete() calls it again after each queued
    // command. A change therefore takes two rounds: to play while receiving, the first ends the
    // receive stream and the second sends AT+VTX.
    if (!m_open || m_unfit || !m_connected || m_pending || m_sync || !m_queue.empty())
        return;
    const Stream want = m_playing ? Stream::Transmitting : Stream::Receiving;
    if (m_streamState == want)
        return;
    if (m_streamState == Stream::Receiving) {
        m_serial.setReadBatch(1);
        // The state stays Receiving until the result is in, so endOfStream() does not take this
        // for a stream the modem ended itself.
        queue({QByteArray("\x10!", 2), false, [this](bool) {
                   m_streamState = Stream::None;
                   m_stream.setMode(ModemStream::Mode::Lines);
               }});
    } else if (m_streamState == Stream::Transmitting) {
        // At the end of the list the modem plays out its short buffer, then answers OK.
        queue({QByteArray("\x10\x03", 2), false, [this](bool) { m_streamState = Stream::None; }});
    } else if (want == Stream::Transmitting) {
        queue({"AT+VTX\r", true, [this](bool ok) {
                   if (!ok)
                       return;
                   // The player may have stopped while the command was under way; steer(), which
                   // complete() runs next, then ends the stream again.
                   m_streamState = Stream::Transmitting;
                   if (m_playing)
                       pump();
               }});
    } else {
        queue({"AT+VRX\r", true, [this](bool ok) {
                   if (!ok)
                       return;
                   m_streamState = Stream::Receiving;
                   m_lastReadMs = m_clock.elapsedMs();
                   // The modem streams without a pause: wake for about 30 ms of it at a time.
                   m_serial.setReadBatch(255);
               }});
    }
}

// A modem that stops streaming in a call has stopped answering (or hangs): the call is lost.
void ModemLineDevice::watchReceive()
{
    std::weak_ptr<bool> alive = m_alive;
    m_watchTask = m_clock.schedule(1000, [this, alive] {
        if (alive.expired())
            return;
        m_watchTask = 0;
        if (!m_connected)
            return;
        // Only a receive stream has to bring bytes all the time, and a pending command has its own
        // timeout. With a check each second, a silence is noticed between 3 and about 4 seconds
        // after the last byte.
        if (m_streamState == Stream::Receiving && !m_pending && m_clock.elapsedMs() - m_lastReadMs > kSilentModemMs) {
            // Bytes short of a read batch (a stream the modem ended itself) are taken first.
            m_serial.setReadBatch(1);
            readPort();
            if (!m_connected)
                return;
            if (m_clock.elapsedMs() - m_lastReadMs > kSilentModemMs) {
                portLost(kModemErrNoAnswer);
                return;
            }
        }
        watchReceive();
    });
}

// ---- the player ----

bool ModemLineDevice::playLoad(const QStringList& files)
{
    // The new list is read completely before the old one is touched, so a file that cannot be read
    // leaves the current playing as it is.
    std::vector<PcmSound> list;
    for (const QString& path : files) {
        auto sound = WavFile::readAsLineSound(path);
        if (!sound)
            return false;
        // Pads to 160 samples, 20 ms. Without a least length, a looping list of empty clips would
        // keep the loop in pump() running without end.
        if (sound->samples.size() < kShortestClipSamples)
            sound->samples.resize(kShortestClipSamples, 0);
        list.push_back(std::move(*sound));
    }
    // Must stop before the list is replaced, since pump() uses m_clipIndex and m_clipOffset to
    // reach into it.
    if (m_playing)
        playStop();
    m_list = std::move(list);
    return !m_list.empty();
}

bool ModemLineDevice::playStart()
{
    if (m_list.empty())
        return false;
    // A list that is already playing goes on from where it is and does not start again.
    if (m_playing)
        return true;
    m_playing = true;
    m_clipIndex = 0;
    m_clipOffset = 0;
    // Negative means that the time has not started; pump() sets it in the first round that is not
    // held back.
    m_playStartMs = -1;
    m_samplesSent = 0;
    m_listEnded = false;
    m_outBuf.clear();
    steer();
    pump();
    return true;
}

void ModemLineDevice::playStop()
{
    if (!m_playing)
        return;
    m_playing = false;
    if (m_pumpTask) {
        m_clock.cancel(m_pumpTask);
        m_pumpTask = 0;
    }
    m_outBuf.clear();
    if (m_streamState == Stream::Transmitting && !m_pending && !m_sync && m_serial.isOpen()) {
        // Silence at once: drop what the modem holds (DLE CAN), then end the stream.
        queue({QByteArray("\x10\x18\x10\x03", 4), false, [this](bool) { m_streamState = Stream::None; }});
        return;
    }
    // If a command is under way this does nothing yet, and complete() steers once its result is
    // in.
    steer();
}

void ModemLineDevice::schedulePump()
{
    std::weak_ptr<bool> alive = m_alive;
    m_pumpTask = m_clock.schedule(kPumpMs, [this, alive] {
        if (alive.expired())
            return;
        m_pumpTask = 0;
        pump();
    });
}

void ModemLineDevice::pump()
{
    // Also called directly and not only by its task, so a waiting task is cancelled to keep a
    // single chain of rounds.
    if (m_pumpTask) {
        m_clock.cancel(m_pumpTask);
        m_pumpTask = 0;
    }
    if (!m_playing)
        return;
    const bool sink = m_streamState == Stream::Transmitting && !m_pending && m_serial.isOpen();
    // While connected but not yet sending, neither time nor position moves, so the start of the
    // sound is not lost. Without a connection the list runs on by the clock and nothing is sent.
    const bool hold = m_connected && !sink; // the stream is about to start
    if (!hold) {
        const qint64 now = m_clock.elapsedMs();
        if (m_playStartMs < 0) {
            m_playStartMs = now;
            m_samplesSent = 0;
        }
        // What the port did not take last time goes first, to keep the sound in order.
        if (sink && !m_outBuf.isEmpty()) {
            const long n = m_serial.write(m_outBuf.constData(), size_t(m_outBuf.size()));
            if (n > 0)
                m_outBuf.remove(0, n);
        }
        const int bytesPerSample = m_format ? m_format->bytesPerSample() : 1;
        const bool roomInPort = !sink || (m_outBuf.isEmpty() && m_serial.queuedOutput() < kLeadMs * 8 * bytesPerSample);
        // Samples that should have been handed over by now, plus the lead: 100 ms after the start
        // that is 800 + kLeadMs * 8.
        const qint64 due = (now - m_playStartMs) * 8 + kLeadMs * 8;
        QByteArray encoded;
        while (roomInPort && m_samplesSent < due && !m_listEnded) {
            const PcmSound& clip = m_list[m_clipIndex];
            // Stops at the end of the clip: with 100 samples due and 60 left, this round takes 60
            // and the next clip gives the other 40.
            const size_t n = size_t(std::min<qint64>(due - m_samplesSent, qint64(clip.samples.size() - m_clipOffset)));
            if (sink && m_format)
                encodeVoice(m_format->coding, clip.samples.data() + m_clipOffset, n, encoded);
            m_samplesSent += qint64(n);
            m_clipOffset += n;
            if (m_clipOffset >= clip.samples.size()) {
                m_clipOffset = 0;
                if (++m_clipIndex >= m_list.size()) {
                    m_clipIndex = 0;
                    m_listEnded = !m_loop;
                }
            }
        }
        if (sink && !encoded.isEmpty()) {
            shield(encoded, m_outBuf);
            const long n = m_serial.write(m_outBuf.constData(), size_t(m_outBuf.size()));
            if (n < 0) {
                portLost(kModemErrPortGone);
                return;
            }
            m_outBuf.remove(0, n);
        }
        // The sound is sent ahead of time, so the end is reported only when its playing time has
        // passed: 8000 samples take at least 1000 ms from the start.
        if (m_listEnded && m_outBuf.isEmpty() && (now - m_playStartMs) * 8 >= m_samplesSent) {
            m_playing = false;
            post([](line::LineEvents& e) { e.playDone(); });
            steer();
            return;
        }
    }
    schedulePump();
}

// ---- the recorder ----

bool ModemLineDevice::recordStart(const QString& wavPath)
{
    if (m_recorder.isOpen() || !m_recorder.start(wavPath))
        return false;
    // Each recording gets a fresh decoder for the format chosen in open(), so nothing carries over
    // from the one before.
    m_decoder.emplace(m_format ? m_format->coding : VoiceCoding::Linear8);
    return true;
}

// Closes only the file; the modem keeps receiving and audio() drops the sound.
void ModemLineDevice::recordStop() { m_recorder.finish(); }

} // namespace platform::modem
