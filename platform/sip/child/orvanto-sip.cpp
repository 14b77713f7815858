// orvanto-sip --fd=N: one SIP line on the SIP stack, driven by the program over the socket pair N.
// Its messages are those of platform/sip/ChildProtocol.h; what it reports is cut to bounded fields.
#include "platform/RealClock.h"
#include "platform/Timer.h"
#include "platform/sip/ChildProtocol.h"
#include "platform/sip/SipLine.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace platform::sip;

namespace {

int g_fd = -1;
constexpr int kRefreshIdleMs = 10000;

void send(const ChildMessage& m)
{
    const QByteArray data = protocol::encode(m);
    if (!data.isEmpty())
        ::send(g_fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL);
}

QByteArray num(long long n) { return QByteArray::number(n); }

SipLineSettings settingsOf(const ChildMessage& m)
{
    // name, port, account?, address, registrar, user, realm, ha1, handover, watch network, work folder
    SipLineSettings s;
    s.name = m.text(0);
    s.port = m.number(1);
    if (m.field(2) == "1") {
        SipAccount a;
        a.address = m.text(3);
        a.registrar = m.text(4);
        a.user = m.text(5);
        a.realm = m.text(6);
        a.ha1 = m.text(7);
        s.account = a;
    }
    s.handOverTo = m.text(8);
    s.watchNetwork = m.field(9) == "1";
    s.workFolder = m.text(10);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--fd=", 5) == 0)
            g_fd = std::atoi(argv[i] + 5);
    if (g_fd < 0) {
        std::fprintf(stderr, "orvanto-sip is started by orvanto for its SIP line\n");
        return 2;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives the program
    if (::getppid() == 1)
        return 1;
    // The plain event loop: the GLib one costs more at every turn, and this process needs nothing of it.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    platform::RealClock clock;
    SipEngine::quietStackLog();

    std::unique_ptr<SipLine> line;
    bool quitWhenIdle = false;
    // The program waits at open for the registrar's first answer: told as soon as there is one.
    bool awaitingRegistration = false;
    platform::TaskId registrationDeadline = 0;
    auto registrationAnswer = [&](bool pending) {
        awaitingRegistration = false;
        clock.cancel(registrationDeadline);
        registrationDeadline = 0;
        send({"registration", {num(pending ? -1 : (line->registered() ? 0 : line->lastError()))}});
    };
    auto state = [&] {
        send({"state", {num(line && line->isOpen()), num(line ? line->lastError() : 0), num(line && line->registered())}});
        if (awaitingRegistration && line && (line->registered() || line->lastError() != 0))
            registrationAnswer(false);
    };
    auto makeLine = [&](const SipLineSettings& settings) {
        SipLine::Events e;
        e.offering = [&] {
            const CallerIdentity& c = line->caller();
            send({"offering", {protocol::bounded(c.number, 64), protocol::bounded(c.name, 256), num(c.withheld),
                               num(c.unavailable)}});
        };
        e.ring = [](int n) { send({"ring", {num(n)}}); };
        e.callerId = [] { send({"callerid"}); };
        e.connected = [] { send({"connected"}); };
        e.digit = [](int code) { send({"digit", {num(code)}}); };
        e.disconnected = [] { send({"disconnected"}); };
        e.playDone = [] { send({"playdone"}); };
        e.stateChanged = state;
        line = std::make_unique<SipLine>(clock, settings, std::move(e));
    };

    // Closed for good and no hand-over left to finish: done.
    platform::Timer idle(clock, [&] {
        if (quitWhenIdle && (!line || (!line->isOpen() && !line->lingering())))
            QCoreApplication::quit();
    });
    idle.setInterval(200);
    idle.setEnabled(true);

    // The direct line takes messages from anyone: a peer that holds connections open, or that sent a
    // message the stack waits for the rest of (it then ignores that peer), is let go every little while.
    platform::Timer refresh(clock, [&] {
        if (line && line->isOpen() && !line->settings().account && !line->callActive())
            line->resetTransports();
    });
    refresh.setInterval(kRefreshIdleMs);
    refresh.setEnabled(true);

    QSocketNotifier input(g_fd, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        QByteArray buf(protocol::kMaxMessage + 1, Qt::Uninitialized);
        const ssize_t n = ::recv(g_fd, buf.data(), size_t(buf.size()), MSG_DONTWAIT | MSG_TRUNC);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            QCoreApplication::quit(); // the program is gone
            return;
        }
        if (n < 0 || n > protocol::kMaxMessage)
            return;
        buf.truncate(n);
        const auto m = protocol::decode(buf);
        if (!m)
            return;
        const QByteArray& v = m->verb;
        if (v == "ping") {
            send({"pong", {m->field(0)}});
        } else if (v == "open") {
            quitWhenIdle = false;
            if (!line)
                makeLine(settingsOf(*m));
            const bool ok = line->open();
            send({"opened", {num(ok ? 0 : line->lastError())}});
            state();
        } else if (!line) {
            if (v == "quit")
                QCoreApplication::quit();
        } else if (v == "awaitreg") {
            if (line->registered() || line->lastError() != 0 || !line->settings().account) {
                registrationAnswer(false);
            } else {
                awaitingRegistration = true;
                registrationDeadline = clock.schedule(m->number(0), [&] {
                    registrationDeadline = 0;
                    if (awaitingRegistration)
                        registrationAnswer(true);
                });
            }
        } else if (v == "reset") {
            line->resetTransports();
        } else if (v == "close") {
            line->close();
            send({"closed"});
        } else if (v == "quit") {
            line->close();
            quitWhenIdle = true;
        } else if (v == "answer") {
            send({"answered", {num(line->answer())}});
        } else if (v == "hangup") {
            line->hangUp();
        } else if (v == "handover") {
            send({"handedover", {num(line->handOver())}});
        } else if (v == "load") {
            QStringList files;
            for (const QByteArray& f : m->fields)
                files << QString::fromUtf8(f);
            send({"loaded", {num(line->load(files))}});
        } else if (v == "loop") {
            line->setLoop(m->field(0) == "1");
        } else if (v == "play") {
            send({"played", {num(line->play())}});
        } else if (v == "stop") {
            line->stopPlaying();
        } else if (v == "record") {
            const bool ok = line->startRecording(m->text(0));
            send({"recordstarted", {num(ok), num(line->callNumber())}});
        } else if (v == "stoprecord") {
            line->stopRecording();
            send({"recordstopped"});
        }
    });
    const int rc = QCoreApplication::exec();
    line.reset();
    return rc;
}
