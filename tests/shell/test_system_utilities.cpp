/*
 * Runs SystemUtilities against a virtual clock, a settable system description and an in-memory
 * registry, so the tests decide the date, the folder names and the stored bytes. Each test sets up
 * these doubles first and then reads the result back through the utility object. The empty-value
 * test uses LinuxRegistry on a temporary folder instead, and the last test gives LinuxSystemInfo
 * hand-written route tables.
 */
#include "platform/LinuxRegistry.h"
#include "platform/LinuxSystemInfo.h"
#include "platform/Timer.h"
#include "platform/VirtualClock.h"
#include "platform/doubles/FakeSystemInfo.h"
#include "platform/doubles/MemoryRegistry.h"
#include "settings/SystemUtilities.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace platform;
using settings::SystemUtilities;

namespace {
struct Fixture {
    VirtualClock clock;
    FakeSystemInfo system;
    MemoryRegistry registry;
    // Built from the three members above; members are initialised in declaration order, so this
    // one has to stay last.
    SystemUtilities util{clock, system, registry};
};
} // namespace

TEST(Waitseconds, AWaitBegunJustBeforeMidnightEndsOneSecondLaterWithEventsRunning)
{
    Fixture f;
    // One second from here changes the day, month and year, so a wait that compared times of day
    // would go wrong.
    f.clock.setNow(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 500)));
    int ticks = 0;
    Timer t(f.clock, [&] { ++ticks; });
    t.setInterval(250);
    t.setEnabled(true);
    const qint64 start = f.clock.elapsedMs();
    f.util.waitSeconds(1);
    EXPECT_EQ(f.clock.elapsedMs() - start, 1000);
    EXPECT_EQ(f.clock.now(), QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0, 500)));
    // Ticks fall at 250, 500, 750 and 1000 ms, so one due exactly as the wait ends still counts.
    EXPECT_EQ(ticks, 4);
}

TEST(Waitseconds, ZeroReturnsAtOnceWithoutLettingEventsRun)
{
    Fixture f;
    bool ran = false;
    // Already due at 0 ms, so it would run if the wait let the clock handle events even once.
    f.clock.schedule(0, [&] { ran = true; });
    f.util.waitSeconds(0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(f.clock.elapsedMs(), 0);
}

TEST(Windowsdir, APathThatDoesNotFitIn144CharactersGivesTheEmptyText)
{
    Fixture f;
    // The slash and 143 letters make exactly 144 characters, the longest path accepted; one more
    // gives an empty text, not a shortened path.
    const QString fits = "/" + QString(143, 'w');
    f.system.setSystemFolder(fits);
    EXPECT_EQ(f.util.systemFolder(), fits);
    f.system.setSystemFolder(fits + "w");
    EXPECT_EQ(f.util.systemFolder(), QString());
}

TEST(Getregstring, EveryFailureYieldsTheDefault)
{
    Fixture f;
    const QString key = "Software\\Test";
    f.registry.plant(RegRoot::LocalMachine, key, "dword", {RegType::Dword, QByteArray("\x05\x00\x00\x00", 4)});
    f.registry.plant(RegRoot::LocalMachine, key, "nonul", {RegType::String, "no terminator"});
    // The length of 10 is explicit because the data holds a zero byte; reading stops there and
    // gives "up to".
    f.registry.plant(RegRoot::LocalMachine, key, "nul", {RegType::String, QByteArray("up to\0rest", 10)});

    const std::pair<const char*, QString> cases[] = {
        {"missing", "dflt"}, {"dword", "dflt"}, {"nonul", "no terminator"}, {"nul", "up to"}};
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(f.util.readRegistryString(RegRoot::LocalMachine, key, name, "dflt"), expected) << name;
    // "nul" exists under the other key, so here it is the missing key that brings the default.
    EXPECT_EQ(f.util.readRegistryString(RegRoot::LocalMachine, "Software\\Missing", "nul", "dflt"), QString("dflt"));
}

TEST(Setregstring, EmptyDataKeepsAStringValueHoldingTheEmptyText)
{
    TempFolder tmp;
    VirtualClock clock;
    FakeSystemInfo system;
    LinuxRegistry registry(tmp.file("registry.ini"), tmp.file("autostart"));
    SystemUtilities util(clock, system, registry);

    util.writeRegistryString(RegRoot::LocalMachine, Registry::runKey(), "Orvanto", "/prog/orvanto");
    EXPECT_EQ(util.readRegistryString(RegRoot::LocalMachine, Registry::runKey(), "Orvanto", "dflt"), QString("/prog/orvanto"));
    util.writeRegistryString(RegRoot::LocalMachine, Registry::runKey(), "Orvanto", "");
    // The empty text, not "dflt", shows that the value still exists.
    EXPECT_EQ(util.readRegistryString(RegRoot::LocalMachine, Registry::runKey(), "Orvanto", "dflt"), QString(""));
    EXPECT_TRUE(QFile::exists(tmp.file("autostart/Orvanto.desktop")));
}

TEST(Setregstring, AWriteThatIsRefusedStoresNothingAndReportsNothing)
{
    Fixture f;
    f.registry.setReadOnly(true);
    f.util.writeRegistryString(RegRoot::LocalMachine, Registry::runKey(), "Orvanto", "/prog/orvanto");
    EXPECT_EQ(f.util.readRegistryString(RegRoot::LocalMachine, Registry::runKey(), "Orvanto", "dflt"), QString("dflt"));
}

TEST(Isonline, FollowsTheDefaultRoute)
{
    TempFolder tmp;
    const QString header = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n";
    tmp.write("route-lo", (header + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\n").toUtf8());
    tmp.write("route-eth", (header + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\neth0\t00000000\t0100A8C0\t0003\t0\t0\t0\t00000000\n").toUtf8());
    // An empty table, passed in both checks, so the outcome rests on the route files alone.
    tmp.write("none6", "");
    EXPECT_FALSE(LinuxSystemInfo(tmp.path(), tmp.file("route-lo"), tmp.file("none6")).isOnline());
    EXPECT_TRUE(LinuxSystemInfo(tmp.path(), tmp.file("route-eth"), tmp.file("none6")).isOnline());
}
