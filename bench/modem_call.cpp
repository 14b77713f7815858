// The voice-modem line in a process of its own, for bench/modem_call.py: answers the first call
// on the port, then runs the phases of the benchmark and prints what it measured of itself.
// Usage: bench_modem_call PORT A.WAV B.WAV LONG.WAV SECONDS
#include "platform/RealClock.h"
#include "platform/modem/ModemLineDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

using namespace platform;

namespace {
double cpuSeconds()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class Events : public line::LineEvents {
public:
    bool ringing = false, connected_ = false, done = false, digit = false;
    void offering() override {}
    void ring(int) override { ringing = true; }
    void callerIdArrived() override {}
    void connected() override { connected_ = true; }
    void digitReceived(int) override
    {
        digit = true;
        if (onDigit)
            onDigit();
    }
    void disconnected() override {}
    void callMediaModeChange(int) override {}
    void playDone() override { done = true; }
    std::function<void()> onDigit;
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s PORT A.WAV B.WAV LONG.WAV SECONDS\n", argv[0]);
        return 2;
    }
    const QString a = QString::fromLocal8Bit(argv[2]), b = QString::fromLocal8Bit(argv[3]),
                  longTone = QString::fromLocal8Bit(argv[4]);
    const int seconds = std::atoi(argv[5]);
    RealClock clock;
    Events events;
    modem::ModemLineDevice line(clock, {QString::fromLocal8Bit(argv[1]), QStringLiteral("bench"), {}, 57600});
    line.setEvents(&events);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        std::fprintf(stderr, "bench driver: timed out\n");
        std::_Exit(3);
    });
    watchdog.start((seconds + 60) * 1000);
    auto waitUntil = [&](const std::function<bool()>& done) {
        while (!done())
            clock.waitPass();
    };
    if (line.open({}) != line::kLineOk) {
        std::fprintf(stderr, "bench driver: open failed (%ld)\n", line.lastError());
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    waitUntil([&] { return events.ringing; });
    line.answer();
    waitUntil([&] { return events.connected_; });
    line.setDigitMonitoring(true);

    // CPU per minute: the two files looped for the whole phase.
    line.playLoad({a, b});
    line.playSetLoop(true);
    line.playStart();
    const double c0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    waitMs(clock, seconds * 1000);
    const double cpu = cpuSeconds() - c0;
    const double wall = double(t.elapsed()) / 1000;
    line.playStop();
    std::printf("cpu %.4f %.3f\n", cpu, wall);
    std::fflush(stdout);
    waitMs(clock, 500);

    // A key during a long prompt stops it.
    line.playSetLoop(false);
    line.playLoad({longTone});
    events.onDigit = [&] { line.playStop(); };
    line.playStart();
    std::printf("long\n");
    std::fflush(stdout);
    waitUntil([&] { return events.digit; });
    waitMs(clock, 500);

    // CPU per minute while recording the caller (the modem streams all the time).
    const QString message = longTone + QStringLiteral(".message.wav");
    line.recordStart(message);
    const double r0 = cpuSeconds();
    t.restart();
    waitMs(clock, std::max(5, seconds / 2) * 1000);
    const double rcpu = cpuSeconds() - r0;
    const double rwall = double(t.elapsed()) / 1000;
    line.recordStop();
    std::printf("record %.4f %.3f\n", rcpu, rwall);
    std::fflush(stdout);
    line.hangUp();
    line.close();
    std::printf("bye\n");
    std::fflush(stdout);
    return 0;
}
