/*
 * Tests the update from the version list to the started program, with fakes for the network,
 * dialogs, desktop and clock. A test first serves the list, the program and its signature, then
 * queues the dialog answers, and only then calls the updater, which runs through its transfers and
 * boxes before it returns. Time passes on the virtual clock during that call, so stalls and slow
 * downloads of many minutes can be measured exactly. Afterwards the test reads what the fakes
 * recorded: requests, spoken lines, boxes shown, programs started and unloads.
 */
#include "platform/VirtualClock.h"
#include "platform/doubles/FakeDesktopShell.h"
#include "platform/doubles/FakeHttp.h"
#include "platform/doubles/FakeSystemInfo.h"
#include "platform/doubles/MemoryRegistry.h"
#include "platform/doubles/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "update/SignatureCheck.h"
#include "update/Update.h"
#include "update/UpdateKeys.h"
#include "update/VersionList.h"
#include "update/DownloadWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/resource.h>

#include <csignal>
#include <optional>

using platform::MsgResult;

namespace {
// Keeps the lines in order, since several tests look at the last one spoken.
struct RecordingSayer final : character::Sayer {
    QStringList said;
    void say(const QString& text) override { said << text; }
};

// The maker's signing as the release does it (and as the end-to-end test's signer does).
struct Signer {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    Signer()
    {
        // Must come before any other libsodium call. It returns 1 when already initialised, so
        // making many signers is fine; only a negative result is a failure.
        if (sodium_init() < 0)
            throw std::runtime_error("sodium");
        crypto_sign_keypair(pk, sk);
    }
    // Hex because the key is kept as text in the settings: 32 bytes become 64 digits.
    QString publicHex() const { return QByteArray(reinterpret_cast<const char*>(pk), sizeof pk).toHex(); }
    QByteArray sign(const QString& version, const QByteArray& bytes) const
    {
        // The version is signed along with the bytes, so a signature made for 1.5.0 does not fit
        // the same program offered as 1.7.0.
        const QByteArray message = update::signedPrefix(version) + bytes;
        // The multi-part calls hash the message first (Ed25519ph). Their signature does not verify
        // with the single-call functions, so the checking side must use the multi-part ones too.
        crypto_sign_state state;
        crypto_sign_init(&state);
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(message.constData()), message.size());
        // Sized beforehand because the signature is written straight into the buffer.
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(sig.data()), nullptr, sk);
        return sig;
    }
};

// The fixture sets neither address in the settings, so these must equal what the updater asks for
// on its own.
const QString kList = "https://www.draymoor.com/versions.txt";
const QString kExe = "https://downloads.draymoor.com/downloads/orvantoupdate.exe";
const QString kErrorText = "Sorry, there was an error whilst downloading the update file. Do you want to connect to the "
                           "Internet so that you can download the update file manually?";

// Member order matters: later members are built from earlier ones, and up comes last so that it is
// destroyed before everything it was given.
struct UpdateFixture {
    TempFolder folder;
    platform::VirtualClock clock;
    platform::ScriptedDialogs dialogs{clock};
    platform::MemoryRegistry registry;
    platform::FakeSystemInfo system;
    settings::SettingsStore store{folder.file("settings.ini")};
    settings::SystemUtilities systemUtilities{clock, system, registry};
    platform::inet::FakeHttp http{clock};
    platform::inet::Inet inet{clock, http};
    platform::web::FakeDesktopShell desktop;
    RecordingSayer sayer;
    Signer signer;
    int unloads = 0;
    // Optional so that it can be made in the constructor body, once the other members exist.
    std::optional<update::Update> up;

    // home: where the update program is saved (the scratch folder unless given)
    explicit UpdateFixture(const QString& home = {})
    {
        // "1.6.0" is the running version that each offer is compared with. The unload callback
        // captures this, so the fixture must stay where it is.
        up.emplace(update::Update::Deps{clock, inet, store, systemUtilities, sayer, dialogs, desktop,
                                        home.isEmpty() ? folder.path() : home, "1.6.0", [this] { ++unloads; }});
        system.setOnline(true);
        // Signatures are checked against the key in the settings, so each fixture trusts its own
        // fresh key pair.
        store.set(update::keys::updatekey, signer.publicHex());
    }
    QString exe() const { return up->updateFile(); }
    // Sets up a fully valid offer. Tests call this first and then replace one address with a
    // fault, since a later answer for an address takes the place of the earlier one.
    void serveSigned(const QByteArray& program, const QString& version = "1.7.0")
    {
        // The colon after the version is needed: the parser drops the last character of an
        // unclosed entry, and "1.7.0" would be read as "1.7.".
        http.serve(kList, ("orvanto:" + version + ":\r\n").toLatin1());
        http.serve(kExe, program);
        http.serve(kExe + ".sig", signer.sign(version, program));
    }
    // The offer of the served version answered Yes; the later boxes answered in order.
    void acceptOffer(std::initializer_list<MsgResult> later)
    {
        // All answers are queued first, because the check shows its boxes before it returns.
        dialogs.answerMessage(MsgResult::Yes);
        for (MsgResult r : later)
            dialogs.answerMessage(r);
        up->checkForUpdate();
    }
    // Gives "0" for a version that was never offered and "1" once it has been.
    QString asked(const QString& version) { return store.read("withheld", "version", version, "0"); }
    bool failedAsTold() const
    {
        // The emptiness tests come first because last() and back() must not be called on an empty
        // list.
        return !sayer.said.isEmpty() && sayer.said.last() == "There was an error whilst downloading!" && !dialogs.shown().empty()
               && dialogs.shown().back().title == "Error!" && dialogs.shown().back().text == kErrorText;
    }
    // Nothing under the update's name or a scratch name beside it.
    QStringList leftInHome() const
    {
        // A folder that does not exist also gives an empty list.
        return QDir(QFileInfo(exe()).absolutePath()).entryList({"orvantoupdate*"}, QDir::Files | QDir::Hidden);
    }
};

// The updater owns its progress window, so it is looked up among the application's top-level
// windows. Empty text means there is none.
QString downloadLabel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<update::DownloadWindow*>(w))
            return d->infoLabel()->text();
    return {};
}
} // namespace

TEST(VersionList, EntriesAreReadAfterTheKeyInAnyCaseAndComparedByNumbers)
{
    struct Case {
        const char* list;
        const char* version;
        bool offer;
    };
    // The version column is the raw text cut from the list, even when it is no version; refusing
    // it is left to isNewer. For "1.10.0" against 1.6.0 the second parts decide, 10 over 6, where
    // a text comparison would put "10" first.
    const Case cases[] = {
        {"orvanto:1.6.0:", "1.6.0", false},
        {"ORVANTO:1.7.0:", "1.7.0", true},
        {"orvanto:2.0:", "2.0", true},
        {"orvanto:1.10.0:", "1.10.0", true}, // ten is more than six
        {"orvanto:1.5.9:", "1.5.9", false},
        {"orvanto:1.6.0.1:", "1.6.0.1", true},
        {"orvanto:1.6:", "1.6", false}, // 1.6 is 1.6.0
        {"orvanto:0.99.99:", "0.99.99", false},
        {"orvanto:01.07.0:", "01.07.0", true},
        {"orvanto:1.7.0", "1.7.", true}, // the last character is not taken
        {"orvanto version:1.7.0:", "1.7.0", true},
        {"orvanto", "", false},
        {"orvanto:", "", false},
        {"other:9.9:\r\nOrvanto:1.8.0:\r\n", "1.8.0", true},
        // Not a version: never offered (nor made a settings key).
        {"orvanto:1.7.0-beta:", "1.7.0-beta", false},
        {"orvanto:../../x:", "../../x", false},
        {"orvanto:9.9.9.9.9.9.9.9.9:", "9.9.9.9.9.9.9.9.9", false},
        {"orvanto:1.99999999999:", "1.99999999999", false},
        {"orvanto:...:", "...", false},
    };
    for (const Case& c : cases) {
        const QString version = update::versionInList(c.list);
        EXPECT_EQ(version, QString(c.version)) << c.list;
        EXPECT_EQ(update::isNewer(version, "1.6.0"), c.offer) << c.list;
    }
    EXPECT_TRUE(update::isNewer("1.10.0", "1.9.9"));
    EXPECT_FALSE(update::isNewer("1.9.9", "1.10.0"));
}

TEST(UpdateCheck, OnceAtTheFirstOnlineTickOffersANewVersionAndNeverAgainAfterNo)
{
    UpdateFixture f;
    f.system.setOnline(false);
    f.http.serve(kList, "orvanto:1.10.0:\r\n");
    f.up->checkForUpdate();
    // An offline check asks for nothing and does not count as done, so a later tick can still make
    // it.
    EXPECT_TRUE(f.http.requested().isEmpty());
    EXPECT_FALSE(f.up->updateChecked());

    f.system.setOnline(true);
    f.dialogs.answerMessage(MsgResult::No);
    f.up->checkForUpdate();
    // The list is the only request: after No, neither program nor signature is fetched.
    EXPECT_EQ(f.http.requested(), QStringList{kList});
    EXPECT_EQ(f.up->versionListText(), QString("orvanto:1.10.0:\r\n"));
    EXPECT_EQ(f.sayer.said, QStringList{"There is an update available, do you want to fetch it?"});
    ASSERT_EQ(f.dialogs.shown().size(), 1u);
    const auto& box = f.dialogs.shown()[0];
    EXPECT_EQ(box.title, QString("NewVersion"));
    EXPECT_EQ(box.buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(box.icon, platform::MsgIcon::None);
    EXPECT_EQ(box.text, QString("There is a new version of Orvanto available.\r\nYou have version 1.6.0, and the new version "
                                "number\r\nis 1.10.0. Do you want me to download it now for you?"));
    // The version is noted as offered although the answer was No, and that stops the next run from
    // asking.
    EXPECT_EQ(f.asked("1.10.0"), QString("1"));
    // A list that arrived whole leaves 12; the failing lists in the next test leave 11.
    EXPECT_EQ(f.up->lastTransferState(), 12);

    f.up->checkForUpdate(); // once per run
    EXPECT_EQ(f.http.requested().size(), 1);

    // The next run finds the version already offered.
    UpdateFixture g;
    // This fixture has its own folder and settings, so the note of the first run is written by
    // hand.
    g.store.write("withheld", "version", "1.10.0", "1");
    g.http.serve(kList, "orvanto:1.10.0:");
    g.up->checkForUpdate();
    EXPECT_TRUE(g.dialogs.shown().empty());
}

TEST(UpdateCheck, AFailedStalledEndlessOrEverlastingListEndsTheCheckSilently)
{
    enum class Fault { Fails, Stalls, Endless, TooLong, Everlasting };
    for (const Fault fault : {Fault::Fails, Fault::Stalls, Fault::Endless, Fault::TooLong, Fault::Everlasting}) {
        UpdateFixture f;
        // 65536 spaces and 14 characters make 65550 bytes, just over the limit. The entry itself
        // is valid, so an offer would show that the limit was missed.
        QByteArray longList = QByteArray(64 * 1024, ' ') + "orvanto:1.7.0:";
        switch (fault) {
        case Fault::Fails: f.http.fail(kList); break;
        case Fault::Stalls: f.http.hang(kList); break;
        case Fault::Endless: f.http.endless(kList, 16 * 1024, 10); break;
        case Fault::TooLong: f.http.serve(kList, longList); break;
        // Neither the size limit nor the stall limit catches this one: after two minutes only a
        // few bytes have come and no gap reached 60 s. It takes a limit on the whole transfer.
        case Fault::Everlasting: f.http.endless(kList, 1, 30000); break; // a byte every 30 s
        }
        const qint64 start = f.clock.elapsedMs();
        f.up->checkForUpdate();
        const qint64 took = f.clock.elapsedMs() - start;
        EXPECT_EQ(f.up->lastTransferState(), 11) << int(fault);
        EXPECT_TRUE(f.dialogs.shown().empty()) << int(fault);
        EXPECT_TRUE(f.sayer.said.isEmpty()) << int(fault);
        EXPECT_TRUE(f.up->updateChecked());
        // The piece that crosses the limit has already been delivered, so one piece of 16 KB is
        // allowed on top of the 64 KB.
        EXPECT_LE(f.http.mostDelivered(), 64 * 1024 + 16 * 1024) << int(fault);
        EXPECT_LE(took, 2 * 60 * 1000) << int(fault);
        if (fault == Fault::Stalls) {
            // With no bytes at all, the request is given up after exactly one minute of virtual
            // time.
            EXPECT_EQ(took, 60000);
        }
    }
}

TEST(UpdateDownload, ASignedNewerProgramIsSavedExecutableStartedAndTheWindowUnloaded)
{
    UpdateFixture f;
    // An older download is already there and must be replaced.
    f.folder.write("orvantoupdate.exe", "old");
    const QByteArray program = QByteArray("#!/bin/sh\necho update\n") + QByteArray(3000, 'x');
    f.serveSigned(program);
    // Takes the place of the plain answer set by serveSigned; the signature still fits because the
    // bytes are the same.
    f.http.trickle(kExe, program, 15, 10000); // two and a half minutes, a piece every 10 s

    // Watch the progress window and the exit flag while the bytes arrive.
    bool downloadingMidway = false;
    QString labelAt70s, labelAt130s;
    // Scheduled before the offer is accepted, because that call returns only when the download is
    // over. The label counts whole minutes: 70 s gives 1 and 130 s gives 2.
    f.clock.schedule(70000, [&] {
        downloadingMidway = f.up->downloading();
        labelAt70s = downloadLabel();
    });
    f.clock.schedule(130000, [&] { labelAt130s = downloadLabel(); });
    f.acceptOffer({MsgResult::Ok});

    EXPECT_TRUE(downloadingMidway);
    EXPECT_EQ(labelAt70s, QString("Please wait whilst I download the latest update of Orvanto for you. Time elapsed = 1 Minute"));
    EXPECT_EQ(labelAt130s, QString("Please wait whilst I download the latest update of Orvanto for you. Time elapsed = 2 Minutes"));
    EXPECT_FALSE(f.up->downloading());
    EXPECT_EQ(f.sayer.said.last(), QString("Your file has now downloaded"));
    EXPECT_EQ(f.folder.read("orvantoupdate.exe"), program);
    // A newly created file has no execute permission, so it has to be added before the start.
    EXPECT_TRUE(QFileInfo(f.exe()).permissions() & QFileDevice::ExeOwner);
    EXPECT_EQ(f.leftInHome(), QStringList{"orvantoupdate.exe"}); // no scratch file beside it
    ASSERT_EQ(f.dialogs.shown().size(), 2u);
    EXPECT_EQ(f.dialogs.shown()[1].title, QString("Orvanto"));
    EXPECT_EQ(f.dialogs.shown()[1].icon, platform::MsgIcon::Information);
    EXPECT_EQ(f.desktop.programsStarted, QStringList{f.exe()});
    EXPECT_EQ(f.unloads, 1);
    EXPECT_TRUE(downloadLabel().isEmpty()); // the progress window is gone
}

TEST(UpdateDownload, WhatTheMakerDidNotSignAsThisNewerVersionIsNeverSavedOrStarted)
{
    // Each fault spoils one thing in an otherwise valid offer, so a pass shows that this one check
    // works without help from the others.
    enum class Fault { WrongKey, Tampered, NoSignature, FetchFails, SignedAsOlderVersion, NoOffer, TooBig };
    for (const Fault fault : {Fault::WrongKey, Fault::Tampered, Fault::NoSignature, Fault::FetchFails,
                              Fault::SignedAsOlderVersion, Fault::NoOffer, Fault::TooBig}) {
        UpdateFixture f;
        const QByteArray program = "program bytes";
        f.serveSigned(program);
        switch (fault) {
        // A second, unrelated key pair: the signature is well formed but belongs to another key.
        case Fault::WrongKey: f.store.set(update::keys::updatekey, Signer().publicHex()); break;
        // One byte differs and the length is the same, so only the signature can tell.
        case Fault::Tampered: f.http.serve(kExe, "program bytez"); break;
        case Fault::NoSignature: f.http.fail(kExe + ".sig"); break;
        case Fault::FetchFails: f.http.fail(kExe); break;
        // An old program, rightly signed for its own version, offered as the new one.
        case Fault::SignedAsOlderVersion: f.http.serve(kExe + ".sig", f.signer.sign("1.5.0", program)); break;
        case Fault::NoOffer: break;
        // 8 MB each second reaches 256 MB after 32 pieces; the bound below allows for one more.
        case Fault::TooBig: f.http.endless(kExe, 8 * 1024 * 1024, 1000); break;
        }
        if (fault == Fault::NoOffer) {
            // This No answers the failure box, as there is no offer box on this path.
            f.dialogs.answerMessage(MsgResult::No);
            f.up->download(); // nothing offered: no version to install
        } else {
            f.acceptOffer({MsgResult::No});
        }
        EXPECT_TRUE(f.desktop.programsStarted.isEmpty()) << int(fault);
        EXPECT_EQ(f.unloads, 0);
        EXPECT_FALSE(f.up->downloading());
        EXPECT_TRUE(f.leftInHome().isEmpty()) << int(fault);
        EXPECT_TRUE(f.failedAsTold()) << int(fault);
        EXPECT_TRUE(f.desktop.opened.isEmpty()); // No opens nothing
        EXPECT_LE(f.http.mostDelivered(), 256 * 1024 * 1024 + 8 * 1024 * 1024);
    }
}

TEST(UpdateDownload, ASaveOrStartThatFailsIsToldAndTheProgramKeepsRunning)
{
    enum class Fault { CannotCreate, DiskFull, StartFails };
    for (const Fault fault : {Fault::CannotCreate, Fault::DiskFull, Fault::StartFails}) {
        // Declared outside the fixture so that the blocking file outlives the updater that runs
        // into it.
        TempFolder blocker;
        // A home below a plain file: nothing can be created there, whoever runs the test.
        const QString home = fault == Fault::CannotCreate ? blocker.write("file", "x") + "/home" : QString();
        UpdateFixture f(home);
        // 2 MB is twice the file size allowed below, so the write breaks off partway.
        const QByteArray program = fault == Fault::DiskFull ? QByteArray(2 * 1024 * 1024, 'p') : QByteArray("program");
        f.serveSigned(program);
        f.desktop.programStarts = fault != Fault::StartFails;
        const std::initializer_list<MsgResult> later =
            fault == Fault::StartFails ? std::initializer_list<MsgResult>{MsgResult::Ok, MsgResult::No}
                                       : std::initializer_list<MsgResult>{MsgResult::No};

        // A disk that fills: no file may grow past 1 MB while the update is saved.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an error that the updater can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (fault == Fault::DiskFull) {
            rlimit small = old;
            // Only the soft limit is lowered, since an unprivileged process could not raise a
            // lowered hard limit again.
            small.rlim_cur = 1024 * 1024;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        f.acceptOffer(later);
        // The limit holds for the whole process, so it is lifted before anything else is written
        // or checked.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(f.unloads, 0) << int(fault);
        EXPECT_FALSE(f.up->downloading());
        EXPECT_TRUE(f.failedAsTold()) << int(fault);
        // When only the start fails, the file had already been saved and announced, so the line is
        // allowed there.
        EXPECT_FALSE(f.sayer.said.contains("Your file has now downloaded") && fault != Fault::StartFails) << int(fault);
        if (fault != Fault::CannotCreate) {
            EXPECT_TRUE(f.leftInHome().isEmpty()) << int(fault); // no scratch file left behind
        }
        // The fake records the attempt even when the start fails, hence 1.
        EXPECT_EQ(f.desktop.programsStarted.size(), fault == Fault::StartFails ? 1 : 0);
    }
}

TEST(UpdateDownload, YesAfterAFailureOpensTheProductPageNeverOverPlainHttp)
{
    // All three spellings must lead to the same https page. The trailing slash may not be doubled,
    // and port 80 has to go, since https would otherwise be spoken to the plain port.
    for (const char* site : {"https://www.draymoor.com", "http://www.draymoor.com/", "http://www.draymoor.com:80"}) {
        UpdateFixture f;
        f.store.set(update::keys::site, site);
        f.http.fail(kExe);
        // With no offer made, the failure box is the first one shown and takes this Yes.
        f.dialogs.answerMessage(MsgResult::Yes);
        f.up->download();
        EXPECT_EQ(f.desktop.opened, QStringList{"https://www.draymoor.com/orvanto"}) << site;
        EXPECT_FALSE(QFile::exists(f.exe()));
    }
}

TEST(UpdateDownload, AStalledOrEverlastingDownloadFailsButASlowSteadyOneDoesNot)
{
    UpdateFixture f;
    const QByteArray program(100000, 'p');
    f.serveSigned(program);
    // Ten pieces at 50 s make 500 s. Each gap stays short of a minute, so steady progress is not
    // taken for a stall.
    f.http.trickle(kExe, program, 10, 50000); // a piece every 50 s for over eight minutes
    f.acceptOffer({MsgResult::Ok});
    EXPECT_EQ(f.desktop.programsStarted.size(), 1);

    for (const bool stalls : {true, false}) {
        UpdateFixture g;
        g.serveSigned(program);
        if (stalls)
            g.http.hang(kExe);
        else
            g.http.trickle(kExe, program, 100, 30000); // fifty minutes
        const qint64 start = g.clock.elapsedMs();
        g.acceptOffer({MsgResult::No});
        // The whole download may take 15 minutes, with a second to spare. The fifty-minute one
        // keeps delivering, so only this total stops it.
        EXPECT_LE(g.clock.elapsedMs() - start, 15 * 60 * 1000 + 1000);
        EXPECT_TRUE(g.desktop.programsStarted.isEmpty());
        EXPECT_TRUE(g.failedAsTold());
    }
}

TEST(DownloadWindow, LabelCountsMinutesAndTheWindowBlinks)
{
    platform::VirtualClock clock;
    update::DownloadWindow w(clock);
    w.onWindowLoaded();
    const QString base = "Please wait whilst I download the latest update of Orvanto for you. Time elapsed = ";
    EXPECT_EQ(w.infoLabel()->text(), base + "0 Minutes");
    // The window is still visible at 0.5 s and hidden at 3 s, while the label goes on showing 0
    // minutes.
    clock.advance(500);
    EXPECT_TRUE(w.isVisible());
    clock.advance(2500);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.infoLabel()->text(), base + "0 Minutes");
    // These two steps bring the clock to 60 s and then 63 s, so the label is read a little after
    // the minute. The next step ends at 123 s, which gives 2.
    clock.advance(60000 - 3000);
    clock.advance(3000);
    EXPECT_EQ(w.infoLabel()->text(), base + "1 Minute");
    clock.advance(60000);
    EXPECT_EQ(w.infoLabel()->text(), base + "2 Minutes");
}

TEST(WebLink, TheAddressReachesTheOpenerUnchangedAndFailuresAreBoxed)
{
    UpdateFixture f;
    // Space, ampersand and quotes must arrive as typed, with no escaping on the way.
    f.up->openWebPage("https://example.org/a b?x=1&y=\"2\"");
    EXPECT_EQ(f.desktop.opened, QStringList{"https://example.org/a b?x=1&y=\"2\""});
    EXPECT_TRUE(f.dialogs.shown().empty());

    struct Case {
        platform::web::DesktopShell::OpenResult result;
        const char* address;
        const char* title;
        const char* text;
    };
    using R = platform::web::DesktopShell::OpenResult;
    // In the last two cases the fake would report success, so the error box can only come from the
    // updater's own look at the address. An argument such as "--help" could be taken by an opener
    // as an option.
    const Case cases[] = {
        {R::NoOpener, "http://x.org", "BROWSER NOT FOUND", "Could not find associated browser!"},
        {R::Failed, "http://x.org", "URL FAILED", "Web Page not Opened"},
        // Not a web page: never handed to the opener.
        {R::Opened, "--help", "URL FAILED", "Web Page not Opened"},
        {R::Opened, "file:///etc/passwd", "URL FAILED", "Web Page not Opened"},
    };
    for (const Case& c : cases) {
        UpdateFixture g;
        g.desktop.openResult = c.result;
        g.up->openWebPage(c.address);
        EXPECT_TRUE(g.desktop.opened.isEmpty()) << c.address;
        ASSERT_EQ(g.dialogs.shown().size(), 1u) << c.address;
        EXPECT_EQ(g.dialogs.shown()[0].title, QString(c.title));
        EXPECT_EQ(g.dialogs.shown()[0].text, QString(c.text));
        EXPECT_EQ(g.dialogs.shown()[0].icon, platform::MsgIcon::Exclamation);
    }
}
