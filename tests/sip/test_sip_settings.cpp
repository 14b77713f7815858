/*
 * These tests pin down how the SIP settings file becomes a list of lines. Reading it yields the
 * direct line first and then the accounts in number order, and it also rewrites the file, so a
 * plain password is replaced by its digest. Later tests put the resulting devices behind the
 * simulated line in one list and check how a closed SIP line answers calls. The last one occupies
 * a real UDP port to check the in-use test. Settings tests work on a file in their own temporary
 * folder.
 */
#include "platform/line/LineDevices.h"
#include "platform/line/SimulatedLine.h"
#include "platform/sip/SipLineDevice.h"
#include "platform/sip/SipLineProvider.h"
#include "platform/sip/SipSettings.h"
#include "platform/sip/Sockets.h"
#include "platform/VirtualClock.h"

#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::sip;

TEST(SipSettings, DirectLineFirstThenAccountsAndThePasswordBecomesItsDigest)
{
    TempFolder dir;
    // The second account is written before the first, so the order checked below cannot come from
    // the file's own order.
    const QString ini = dir.write("sip.ini",
                                  "[direct]\nport=5070\nhandover=sip:me@192.168.1.20\n"
                                  "[account2]\naddress=sip:621@router.lan\npassword=two\n"
                                  "[account1]\nname=Provider\naddress=sip:5551000@sip.example.net\n"
                                  "registrar=sip:registrar.example.net:5060\nuser=auth5551000\npassword=s3cret\n");
    const QList<SipLineSettings> lines = SipSettingsFile(ini).lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].port, 5070);
    EXPECT_FALSE(lines[0].account);
    EXPECT_EQ(lines[0].handOverTo, QStringLiteral("sip:me@192.168.1.20"));
    EXPECT_EQ(lines[1].name, QStringLiteral("SIP account Provider"));
    // An assertion rather than an expectation, because the following lines dereference the
    // account.
    ASSERT_TRUE(lines[1].account);
    EXPECT_EQ(lines[1].account->user, QStringLiteral("auth5551000"));
    // The realm is the registrar's host without scheme or port. The other account names no
    // registrar, so its realm comes from the host in its address.
    EXPECT_EQ(lines[1].account->realm, QStringLiteral("registrar.example.net"));
    EXPECT_EQ(lines[1].account->ha1, digestHa1("auth5551000", "registrar.example.net", "s3cret"));
    EXPECT_EQ(lines[2].account->user, QStringLiteral("621")) << "the user part of the address";
    EXPECT_EQ(lines[2].account->realm, QStringLiteral("router.lan"));
    EXPECT_TRUE(lines[2].handOverTo.isEmpty());

    // Calling lines() has already changed the file on disk, so this reads the rewritten text.
    const QByteArray stored = dir.read("sip.ini");
    EXPECT_FALSE(stored.contains("s3cret"));
    EXPECT_FALSE(stored.contains("password"));
    EXPECT_TRUE(stored.contains(digestHa1("auth5551000", "registrar.example.net", "s3cret").toLatin1()));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "only its owner may read the file";

    // Read again: the same lines, from the digest.
    const QList<SipLineSettings> again = SipSettingsFile(ini).lines();
    // The password is gone from the file by now, so an equal digest must come from the stored one.
    EXPECT_EQ(again[1].account->ha1, lines[1].account->ha1);
}

TEST(SipSettings, APasswordWrittenIntoTheAddressIsTakenOutOfIt)
{
    TempFolder dir;
    const QString ini = dir.write("sip.ini", "[account1]\naddress=sip:620:geheim@router.lan\n");
    const QList<SipLineSettings> lines = SipSettingsFile(ini).lines();
    // The file has no direct section, yet the direct line still takes index 0 and the account
    // index 1.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].account->address, QStringLiteral("sip:620@router.lan"));
    // With no name given, the label falls back to the address, so it must be built after the
    // password is cut out.
    EXPECT_EQ(lines[1].name, QStringLiteral("SIP account sip:620@router.lan"));
    EXPECT_EQ(lines[1].account->ha1, digestHa1("620", "router.lan", "geheim"));
    EXPECT_FALSE(dir.read("sip.ini").contains("geheim"));
}

TEST(SipSettings, WithoutAFileThereIsTheDirectLineOnTheStandardPort)
{
    TempFolder dir;
    const QList<SipLineSettings> lines = SipSettingsFile(dir.file("none.ini")).lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].port, SipSettingsFile::kDefaultDirectPort);
    // The digest of RFC 2617's own example.
    EXPECT_EQ(digestHa1("Mufasa", "testrealm@host.com", "Circle Of Life"), QStringLiteral("939e7578ed9e3c518a452acee763bce9"));
}

TEST(SipSettings, AccountsAreListedInTheOrderOfTheirNumbers)
{
    TempFolder dir;
    // Written out of order, with a tenth account that a text sort would put before the second.
    QByteArray text;
    // The section name doubles as the user part of the address, so the resulting order can be read
    // back from the addresses.
    for (const char* section : {"account10", "Account2", "account1", "account02b", "accountB", "accountA"})
        text += QByteArray("[") + section + "]\naddress=sip:" + section + "@router.lan\nha1=00\n";
    SipSettingsFile file(dir.write("sip.ini", text));
    QStringList order;
    for (const SipLineSettings& line : file.lines())
        if (line.account)
            order << line.account->address.section(':', 1).section('@', 0, 0);
    EXPECT_EQ(order, (QStringList{"account1", "Account2", "account02b", "account10", "accountA", "accountB"}));
}

TEST(SipLineDevices, FollowTheSimulatedLineInAStableOrder)
{
    TempFolder dir;
    const QString ini = dir.write("sip.ini", "[direct]\nport=5071\n[account1]\naddress=sip:620@127.0.0.1\nha1=00\n");
    platform::VirtualClock clock;
    platform::line::SimulatedLineProvider simulated(clock);
    SipLineProvider sip(clock, ini);
    platform::line::LineDevices devices({&simulated, &sip});
    EXPECT_EQ(devices.names(), (QStringList{"Orvanto simulated line", "SIP line, direct calls on port 5071",
                                            "SIP account sip:620@127.0.0.1"}));
    // Closed, with no call: nothing to answer, hand over or hang up, and closing never fails.
    auto* line = devices.at(1);
    EXPECT_FALSE(line->isOpen());
    EXPECT_EQ(line->answer(), platform::line::kLineErrNotOpen);
    EXPECT_EQ(line->handOver(), platform::line::kLineErrNoCall);
    EXPECT_EQ(line->close(), platform::line::kLineOk);
    EXPECT_FALSE(line->playStart());
    EXPECT_FALSE(line->providerInfo().contains("Universal Modem Driver", Qt::CaseInsensitive));
}

TEST(SipLinePort, ASecondProgramOnTheSamePortIsSeen)
{
    // Taken by a socket that shares its port, as the SIP stack's own does.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    // On Linux a second UDP socket that also sets this option can bind the same port, so a check
    // by such a bind would not notice this one.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Zeroing leaves the port at 0, which makes bind pick a free one; getsockname then reads back
    // which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    // The port is stored in network byte order. Without the swap, 5070 (0x13CE) would read as
    // 52755 (0xCE13) on a little-endian machine.
    const int port = ntohs(a.sin_port);
    // Must run while the descriptor is still open, since closing it releases the port.
    EXPECT_TRUE(portInUse(port));
    ::close(fd);
    EXPECT_FALSE(portInUse(port));
}
