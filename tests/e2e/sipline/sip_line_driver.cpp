// Drives one SIP line of the program from a script: commands on stdin, one event per line on stdout,
// each stamped with the monotonic clock (ms). The end-to-end tests and the benchmark talk to it.
//
//   sip_line_driver <sip.ini> <device index>
//   commands: open | close | answer | hangup | handover | load <a.wav,b.wav> | loop 0|1 | play | stop
//             | record <file> | stoprecord | stoponkey 0|1 | cpu | quit
#include "platform/RealClock.h"
#include "platform/sip/SipLine.h"
#include "platform/sip/SipSettings.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform::sip;

namespace {

long long monoMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

void report(const QString& text)
{
    std::printf("%lld %s\n", monoMs(), text.toUtf8().constData());
    std::fflush(stdout);
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <sip.ini> <device index>\n", argv[0]);
        return 2;
    }
    const QList<SipLineSettings> lines = SipSettingsFile(QString::fromLocal8Bit(argv[1])).lines();
    const int index = std::atoi(argv[2]);
    if (index < 0 || index >= lines.size()) {
        std::fprintf(stderr, "no device %d\n", index);
        return 2;
    }
    platform::RealClock clock;
    bool stopOnKey = false;
    SipLine* linePtr = nullptr;
    SipLine::Events events;
    events.offering = [] { report(QStringLiteral("offering")); };
    events.ring = [](int n) { report(QStringLiteral("ring %1").arg(n)); };
    events.callerId = [&] {
        const CallerIdentity& c = linePtr->caller();
        report(QStringLiteral("callerid withheld=%1 unavailable=%2 number=%3 name=%4")
                 .arg(int(c.withheld))
                 .arg(int(c.unavailable))
                 .arg(c.number.isEmpty() ? QStringLiteral("-") : c.number, c.name));
    };
    events.connected = [] { report(QStringLiteral("connected")); };
    events.digit = [&](int code) {
        report(QStringLiteral("digit %1").arg(code));
        if (stopOnKey && linePtr->playing()) {
            linePtr->stopPlaying();
            report(QStringLiteral("stopped"));
        }
    };
    events.disconnected = [] { report(QStringLiteral("disconnected")); };
    events.playDone = [] { report(QStringLiteral("done")); };
    events.stateChanged = [&] {
        report(QStringLiteral("state open=%1 error=%2 registered=%3")
                   .arg(int(linePtr->isOpen()))
                   .arg(linePtr->lastError())
                   .arg(int(linePtr->registered())));
    };
    SipLine line(clock, lines.at(index), events);
    linePtr = &line;
    report(QStringLiteral("device %1").arg(line.settings().name));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buf, size_t(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            const QString cmdLine = QString::fromStdString(pending.substr(0, nl)).trimmed();
            pending.erase(0, nl + 1);
            const QString cmd = cmdLine.section(QLatin1Char(' '), 0, 0);
            const QString arg = cmdLine.section(QLatin1Char(' '), 1);
            if (cmd == QLatin1String("open"))
                report(QStringLiteral("open %1 error=%2").arg(int(line.open())).arg(line.lastError()));
            else if (cmd == QLatin1String("close")) {
                line.close();
                report(QStringLiteral("closed error=%1").arg(line.lastError()));
            } else if (cmd == QLatin1String("answer"))
                report(QStringLiteral("answer %1").arg(int(line.answer())));
            else if (cmd == QLatin1String("hangup")) {
                line.hangUp();
                report(QStringLiteral("hungup"));
            } else if (cmd == QLatin1String("handover"))
                report(QStringLiteral("handover %1").arg(int(line.handOver())));
            else if (cmd == QLatin1String("load"))
                report(QStringLiteral("load %1").arg(int(line.load(arg))));
            else if (cmd == QLatin1String("loop"))
                line.setLoop(arg == QLatin1String("1"));
            else if (cmd == QLatin1String("play"))
                report(QStringLiteral("play %1").arg(int(line.play())));
            else if (cmd == QLatin1String("stop")) {
                line.stopPlaying();
                report(QStringLiteral("stopped"));
            } else if (cmd == QLatin1String("record"))
                report(QStringLiteral("record %1").arg(int(line.startRecording(arg))));
            else if (cmd == QLatin1String("stoprecord")) {
                line.stopRecording();
                report(QStringLiteral("recorded"));
            } else if (cmd == QLatin1String("stoponkey"))
                stopOnKey = arg == QLatin1String("1");
            else if (cmd == QLatin1String("state"))
                report(QStringLiteral("state open=%1 error=%2 active=%3")
                         .arg(int(line.isOpen()))
                         .arg(line.lastError())
                         .arg(int(line.callActive())));
            else if (cmd == QLatin1String("cpu"))
                report(QStringLiteral("cpu %1").arg(cpuSeconds(), 0, 'f', 4));
            else if (cmd == QLatin1String("quit"))
                QCoreApplication::quit();
            else
                report(QStringLiteral("unknown %1").arg(cmd));
        }
    });
    const int rc = QCoreApplication::exec();
    line.close();
    report(QStringLiteral("bye"));
    return rc;
}
