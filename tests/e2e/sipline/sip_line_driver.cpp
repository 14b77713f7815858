// Drives one line of the program's device list (the simulated line, then the SIP lines) through the
// line controls, from a script: commands on stdin, one event per line on stdout, each stamped with
// the monotonic clock (ms). The SIP end-to-end tests and the benchmark talk to it.
//
//   sip_line_driver <sip.ini> <device index>
//   commands: open | close | answer | hangup | handover | load <a.wav,b.wav> | loop 0|1 | play | stop
//             | record <file> | stoprecord | stoponkey 0|1 | state | watch <ms> | cpu | quit
#include "platform/RealClock.h"
#include "platform/Timer.h"
#include "platform/line/LineControls.h"
#include "platform/line/SimulatedLine.h"
#include "platform/sip/SipLineDevice.h"
#include "platform/sip/SipLineProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform::line;

namespace {

// CLOCK_MONOTONIC does not jump when the wall clock is set, so two stamps can be subtracted.
// sip_test_caller stamps its keys with the same clock, which makes lines of both programs
// comparable on one machine. Fractions are cut off: 12 s and 345678901 ns give 12345.
long long monoMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Flushed line by line because stdout is fully buffered when it goes into a pipe; the reader would
// otherwise get events late and in blocks.
void report(const QString& text)
{
    std::printf("%lld %s\n", monoMs(), text.toUtf8().constData());
    std::fflush(stdout);
}

// CPU of this process and of the SIP line's own processes (running or ended) together.
double cpuSeconds()
{
    // User and system time added, e.g. 1 s 500000 us and 0 s 250000 us give 1.75.
    auto seconds = [](const rusage& u) {
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    rusage self{}, ended{};
    getrusage(RUSAGE_SELF, &self);
    // RUSAGE_CHILDREN counts only children that have ended and been waited for. Those still
    // running are added from /proc below, so a child is in one sum or the other.
    getrusage(RUSAGE_CHILDREN, &ended);
    double total = seconds(self) + seconds(ended);
    const long tick = sysconf(_SC_CLK_TCK);
    const QString me = QString::number(getpid());
    // The listing also holds folders that are no process. They drop out because their stat cannot
    // be opened or does not have enough fields after a ')'.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // Cutting at the ')' keeps spaces in the process name from shifting the fields. In "42
        // (sip) S 41 ..." f[0] is "S" and f[1] the parent "41", so field n of the line is f[n -
        // 3].
        const QList<QByteArray> f = stat.readAll().split(')').value(1).trimmed().split(' ');
        // After the name: state, ppid, ..., utime (14th field of the line) and stime (15th).
        if (f.size() > 12 && f[1] == me.toLatin1())
            total += double(f[11].toLongLong() + f[12].toLongLong()) / double(tick);
    }
    return total;
}

} // namespace

// Ends with 2 on bad arguments, otherwise with the event loop's result. Everything after the
// set-up happens in callbacks on that one loop: line events, the state timer and the commands read
// from stdin.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <sip.ini> <device index>\n", argv[0]);
        return 2;
    }
    platform::RealClock clock;
    // The providers are declared before the device list and the controls that use them, so they
    // are destroyed after both.
    SimulatedLineProvider simulated(clock);
    platform::sip::SipLineProvider sip(clock, QString::fromLocal8Bit(argv[1]));
    LineDevices devices({&simulated, &sip});
    // Text that is no number becomes 0 and so picks the first device; negative or too large an
    // index is refused.
    const int index = std::atoi(argv[2]);
    if (index < 0 || index >= devices.count()) {
        std::fprintf(stderr, "no device %d\n", index);
        return 2;
    }
    // Null when the chosen device is not a SIP line; stateText then reports registered=0.
    auto* sipDevice = dynamic_cast<platform::sip::SipLineDevice*>(devices.at(index));
    LineControls controls(devices);
    LineControl& line = controls.line;
    LinePlayer& player = controls.play;
    LineRecorder& recorder = controls.record;
    bool stopOnKey = false;

    for (const QString& name : devices.names())
        report(QStringLiteral("device %1").arg(name));
    // All three controls must be given the same device, as the player and the recorder work on the
    // call this line takes.
    line.setDeviceID(index);
    player.setDeviceID(index);
    recorder.setDeviceID(index);

    // The call is claimed as soon as it is offered, before the script can answer; the owner
    // printed with "connected" shows whether that held.
    line.onOffering = [&] {
        report(QStringLiteral("offering"));
        line.setCallOwner(true);
    };
    line.onRing = [](int n, int) { report(QStringLiteral("ring %1").arg(n)); };
    // An empty number is printed as "-" so its field stays readable, and the name comes last
    // because it may hold spaces. Number and name go into one arg() call, so a "%4" inside the
    // number is not taken for a placeholder.
    line.onCallerID = [&] {
        report(QStringLiteral("callerid withheld=%1 unavailable=%2 number=%3 name=%4")
                   .arg(int(line.CallCallerIDWithheld()))
                   .arg(int(line.CallCallerIDUnavailable()))
                   .arg(line.CallCallerIDNumber().isEmpty() ? QStringLiteral("-") : line.CallCallerIDNumber(),
                        line.CallCallerIDName()));
    };
    line.onConnected = [&] { report(QStringLiteral("connected owner=%1").arg(line.CallOwnerApplication())); };
    // With stoponkey set, the player is stopped inside the key event itself. The time between
    // "digit" and "stopped" therefore holds no trip through the script. An idle player prints no
    // "stopped".
    line.onDigitReceived = [&](int code, int) {
        report(QStringLiteral("digit %1").arg(code));
        if (stopOnKey && player.DeviceActive()) {
            player.setDeviceActive(false);
            report(QStringLiteral("stopped"));
        }
    };
    // What the player and recorder read when the hang-up is told: every line leaves both stopped.
    line.onDisconnected = [&] {
        report(QStringLiteral("disconnected active=%1 playing=%2 recording=%3")
                   .arg(int(line.CallActive()))
                   .arg(int(player.DeviceActive()))
                   .arg(int(recorder.DeviceActive())));
    };
    player.onDone = [] { report(QStringLiteral("done")); };

    // The line's state as a user would see it on the lamps: reported when it changes.
    auto stateText = [&] {
        return QStringLiteral("state open=%1 error=%2 registered=%3 active=%4")
            .arg(int(line.DeviceActive()))
            .arg(devices.at(index)->lastError())
            .arg(int(sipDevice && sipDevice->sipLine().registered()))
            .arg(int(line.CallActive()));
    };
    QString lastState;
    // lastState starts empty and the text never is, so the first tick reports. A state that
    // changes and changes back between two ticks is not seen.
    platform::Timer watch(clock, [&] {
        const QString now = stateText();
        if (now != lastState)
            report(now);
        lastState = now;
    });
    watch.setInterval(200);
    watch.setEnabled(true);

    // Input is read from the event loop rather than in a blocking loop, so calls, timers and sound
    // go on between two commands.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[4096];
        // One read for each activation; input beyond 4096 bytes raises the notifier again. End of
        // input or an error quits, so the driver ends when the script's end of the pipe closes.
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buf, size_t(n));
        size_t nl;
        // Reads need not end at a line's end: of "play\nsto" the first line runs and "sto" waits
        // in pending for the rest.
        while ((nl = pending.find('\n')) != std::string::npos) {
            const QString cmdLine = QString::fromStdString(pending.substr(0, nl)).trimmed();
            pending.erase(0, nl + 1);
            const QString cmd = cmdLine.section(QLatin1Char(' '), 0, 0);
            // Everything after the first space is one argument, so "record /tmp/a b.wav" keeps its
            // whole path.
            const QString arg = cmdLine.section(QLatin1Char(' '), 1);
            if (cmd == QLatin1String("open")) {
                line.setDeviceActive(true);
                // Digit monitoring goes on with each open, so the script needs no command for it.
                line.setCallMonitorDigitsActive(true);
                report(QStringLiteral("open %1 error=%2").arg(int(line.DeviceActive())).arg(line.LastError()));
            } else if (cmd == QLatin1String("close")) {
                line.setDeviceActive(false);
                report(QStringLiteral("closed error=%1").arg(line.LastError()));
            } else if (cmd == QLatin1String("answer")) {
                line.Answer();
                report(QStringLiteral("answer error=%1").arg(line.LastError()));
            } else if (cmd == QLatin1String("hangup")) {
                // The call is ended first and released second. "hungup" is printed without asking
                // whether there was a call.
                line.setCallActive(false);
                line.ReleaseCall();
                report(QStringLiteral("hungup"));
            } else if (cmd == QLatin1String("handover")) {
                line.HandOver();
                report(QStringLiteral("handover error=%1").arg(line.LastError()));
            } else if (cmd == QLatin1String("load")) {
                player.setSourceFiles(arg);
                report(QStringLiteral("load %1").arg(int(player.Load())));
            } else if (cmd == QLatin1String("loop"))
                player.setDeviceLoop(arg == QLatin1String("1"));
            else if (cmd == QLatin1String("play")) {
                player.setDeviceActive(true);
                // Prints the state read back, not the one asked for: "play 0" means the player did
                // not start. record does the same.
                report(QStringLiteral("play %1").arg(int(player.DeviceActive())));
            } else if (cmd == QLatin1String("stop")) {
                player.setDeviceActive(false);
                report(QStringLiteral("stopped"));
            } else if (cmd == QLatin1String("record")) {
                // The file name is set before the recorder is started.
                recorder.setSourceFileName(arg);
                recorder.setDeviceActive(true);
                report(QStringLiteral("record %1").arg(int(recorder.DeviceActive())));
            } else if (cmd == QLatin1String("stoprecord")) {
                recorder.setDeviceActive(false);
                report(QStringLiteral("recorded"));
            } else if (cmd == QLatin1String("stoponkey"))
                stopOnKey = arg == QLatin1String("1");
            else if (cmd == QLatin1String("state"))
                report(stateText());
            else if (cmd == QLatin1String("watch")) // state reports every <ms>; 0: none (for CPU figures)
                watch.setEnabled(arg.toInt() > 0), watch.setInterval(std::max(1, arg.toInt()));
            else if (cmd == QLatin1String("cpu"))
                report(QStringLiteral("cpu %1").arg(cpuSeconds(), 0, 'f', 4));
            else if (cmd == QLatin1String("quit"))
                QCoreApplication::quit();
            else
                report(QStringLiteral("unknown %1").arg(cmd));
        }
    });
    const int rc = QCoreApplication::exec();
    // Closed while the handlers and controls still exist, so events raised by closing are printed
    // before "bye".
    line.setDeviceActive(false);
    report(QStringLiteral("bye"));
    return rc;
}
