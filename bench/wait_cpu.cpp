// Measures the CPU time the process spends while it waits 10 s in the program's wait loop
// (waitSeconds on the real clock, with a one-second timer ticking as in a call).
#include "platform/RealClock.h"
#include "platform/Timer.h"
#include "settings/SystemUtilities.h"
#include "platform/LinuxRegistry.h"
#include "platform/LinuxSystemInfo.h"

#include <QCoreApplication>

#include <cstdio>
#include <sys/resource.h>

static double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    platform::RealClock clock;
    platform::LinuxSystemInfo system;
    auto registry = platform::LinuxRegistry::forCurrentUser();
    settings::SystemUtilities util(clock, system, registry);
    int ticks = 0;
    platform::Timer callTimer(clock, [&] { ++ticks; });
    callTimer.setInterval(1000);
    callTimer.setEnabled(true);

    const double cpuBefore = cpuSeconds();
    const qint64 wallBefore = clock.elapsedMs();
    util.waitSeconds(seconds);
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = double(clock.elapsedMs() - wallBefore) / 1000.0;
    std::printf("waited %.3f s wall, %.4f s CPU (%.4f %% of wall), %d timer ticks\n", wall, cpu, 100.0 * cpu / wall, ticks);
    return cpu / wall < 0.005 ? 0 : 1;
}
