#include "platform/VirtualClock.h"
#include "platform/doubles/FakeDesktopShell.h"
#include "platform/doubles/FakeHttp.h"
#include "platform/doubles/FakeSystemInfo.h"
#include "platform/doubles/MemoryRegistry.h"
#include "platform/doubles/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "update/Update.h"
#include "update/UpdateKeys.h"
#include "update/VersionList.h"
#include "update/frm_download.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>
#include <sodium.h>

using platform::MsgResult;

namespace {
struct RecordingSayer final : character::Sayer {
    QStringList said;
    void say(const QString& text) override { said << text; }
};

struct Signer {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    Signer()
    {
        if (sodium_init() < 0)
            throw std::runtime_error("sodium");
        crypto_sign_keypair(pk, sk);
    }
    QString publicHex() const { return QByteArray(reinterpret_cast<const char*>(pk), sizeof pk).toHex(); }
    QByteArray sign(const QByteArray& bytes) const
    {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), sk);
        return sig;
    }
};

const QString kList = "http://www.draymoor.com/versions.txt";
const QString kExe = "http://downloads.draymoor.com/downloads/orvantoupdate.exe";

struct UpdateFixture {
    TempFolder folder;
    platform::VirtualClock clock;
    platform::ScriptedDialogs dialogs{clock};
    platform::MemoryRegistry registry;
    platform::FakeSystemInfo system;
    shell::SettingsStore store{folder.file("settings.ini")};
    shell::mod_marrowby marrowby{clock, system, registry};
    platform::inet::FakeHttp http{clock};
    platform::inet::Inet inet{clock, http};
    platform::web::FakeDesktopShell desktop;
    RecordingSayer sayer;
    Signer signer;
    int unloads = 0;
    update::Update up{{clock, inet, store, marrowby, sayer, dialogs, desktop, folder.path(), "1.6.0", "160", [this] { ++unloads; }}};

    UpdateFixture()
    {
        system.setOnline(true);
        store.set(update::keys::updatekey, signer.publicHex());
    }
    QString exe() const { return folder.file("orvantoupdate.exe"); }
    void serveSigned(const QByteArray& program, qint64 afterMs = 200)
    {
        http.serve(kExe, program, afterMs);
        http.serve(kExe + ".sig", signer.sign(program));
    }
    QString asked(const QString& version) { return store.read("withheld", "version", version, "0"); }
};
} // namespace

TEST(VersionList, EntriesAreReadAfterTheKeyInAnyCaseAndComparedAsText)
{
    struct Case {
        const char* list;
        const char* version;
        bool offer;
    };
    const Case cases[] = {
        {"orvanto:1.6.0:", "1.6.0", false},       {"ORVANTO:1.7.0:", "1.7.0", true},
        {"orvanto:2.0:", "2.0", true},            {"orvanto:1.10.0:", "1.10.0", false},
        {"orvanto:1.5.9:", "1.5.9", false},       {"orvanto:1.6.0.1:", "1.6.0.1", true},
        {"orvanto:1.7.0", "1.7.", true},          {"orvanto version:1.7.0:", "1.7.0", true},
        {"orvanto", "", false},                   {"other:9.9:\r\nOrvanto:1.8.0:\r\n", "1.8.0", true},
        {"orvanto:", "", false},
    };
    for (const Case& c : cases) {
        const QString version = update::versionInList(c.list);
        EXPECT_EQ(version, QString(c.version)) << c.list;
        EXPECT_EQ(update::isNewer(version, "1.6.0", "160"), c.offer) << c.list;
    }
}

TEST(UpdateCheck, OnceAtTheFirstOnlineTickOffersANewVersionAndNeverAgainAfterNo)
{
    UpdateFixture f;
    f.system.setOnline(false);
    f.http.serve(kList, "orvanto:1.7.0:\r\n");
    f.up.updateCheck();
    EXPECT_TRUE(f.http.requested().isEmpty());
    EXPECT_FALSE(f.up.updatechecked());

    f.system.setOnline(true);
    f.dialogs.answerMessage(MsgResult::No);
    f.up.updateCheck();
    EXPECT_EQ(f.http.requested(), QStringList{kList});
    EXPECT_EQ(f.up.txt_codes(), QString("orvanto:1.7.0:\r\n"));
    EXPECT_EQ(f.sayer.said, QStringList{"There is an update available, do you want to fetch it?"});
    ASSERT_EQ(f.dialogs.shown().size(), 1u);
    const auto& box = f.dialogs.shown()[0];
    EXPECT_EQ(box.title, QString("NewVersion"));
    EXPECT_EQ(box.buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(box.icon, platform::MsgIcon::None);
    EXPECT_EQ(box.text, QString("There is a new version of Orvanto available.\r\nYou have version 1.6.0, and the new version "
                                "number\r\nis 1.7.0. Do you want me to download it now for you?"));
    EXPECT_EQ(f.asked("1.7.0"), QString("1"));
    EXPECT_EQ(f.up.inetstate(), 12);

    f.up.updateCheck(); // once per run
    EXPECT_EQ(f.http.requested().size(), 1);

    // The next run finds the version already offered.
    UpdateFixture g;
    g.store.write("withheld", "version", "1.7.0", "1");
    g.http.serve(kList, "orvanto:1.7.0:");
    g.up.updateCheck();
    EXPECT_TRUE(g.dialogs.shown().empty());
}

TEST(UpdateCheck, AFailedOrTimedOutListEndsTheCheckSilentlyForThisRun)
{
    UpdateFixture f;
    f.http.hang(kList);
    const qint64 start = f.clock.elapsedMs();
    f.up.updateCheck();
    EXPECT_EQ(f.clock.elapsedMs() - start, 60000);
    EXPECT_EQ(f.up.inetstate(), 11);
    EXPECT_TRUE(f.dialogs.shown().empty());
    EXPECT_TRUE(f.up.updatechecked());
}

TEST(UpdateDownload, ASignedProgramIsSavedStartedAndTheWindowUnloaded)
{
    UpdateFixture f;
    QFile old(f.exe());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const QByteArray program = QByteArray("#!/bin/sh\necho update\n") + QByteArray(3000, 'x');
    f.http.serve(kList, "orvanto:1.7.0:");
    f.serveSigned(program);
    f.http.trickle(kExe, program, 15, 10000); // two and a half minutes, a piece every 10 s
    f.dialogs.answerMessage(MsgResult::Yes);
    f.dialogs.answerMessage(MsgResult::Ok);

    // Watch the progress window and the exit flag while the bytes arrive.
    bool downloadingMidway = false;
    QString labelAt70s, labelAt130s;
    f.clock.schedule(70000, [&] {
        downloadingMidway = f.up.downloading();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<update::frm_download*>(w))
                labelAt70s = d->lab_info()->text();
    });
    f.clock.schedule(130000, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<update::frm_download*>(w))
                labelAt130s = d->lab_info()->text();
    });
    f.up.updateCheck();

    EXPECT_TRUE(downloadingMidway);
    EXPECT_EQ(labelAt70s, QString("Please wait whilst I download the latest update of Orvanto for you. Time elapsed = 1 Minute"));
    EXPECT_EQ(labelAt130s, QString("Please wait whilst I download the latest update of Orvanto for you. Time elapsed = 2 Minutes"));
    EXPECT_FALSE(f.up.downloading());
    EXPECT_EQ(f.sayer.said.last(), QString("Your file has now downloaded"));
    QFile saved(f.exe());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), program);
    ASSERT_EQ(f.dialogs.shown().size(), 2u);
    EXPECT_EQ(f.dialogs.shown()[1].title, QString("Orvanto"));
    EXPECT_EQ(f.dialogs.shown()[1].icon, platform::MsgIcon::Information);
    EXPECT_EQ(f.desktop.programsStarted, QStringList{f.exe()});
    EXPECT_EQ(f.unloads, 1);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<update::frm_download*>(w), nullptr);
}

TEST(UpdateDownload, BadOrMissingSignaturesAndFailedFetchesAreNeverStarted)
{
    enum class Fault { WrongKey, Tampered, NoSignature, FetchFails };
    for (const Fault fault : {Fault::WrongKey, Fault::Tampered, Fault::NoSignature, Fault::FetchFails}) {
        UpdateFixture f;
        const QByteArray program = "program bytes";
        f.serveSigned(program);
        if (fault == Fault::WrongKey)
            f.store.set(update::keys::updatekey, Signer().publicHex());
        if (fault == Fault::Tampered)
            f.http.serve(kExe, "program bytez");
        if (fault == Fault::NoSignature)
            f.http.fail(kExe + ".sig");
        if (fault == Fault::FetchFails)
            f.http.fail(kExe);
        f.dialogs.answerMessage(MsgResult::No);
        f.up.download();
        EXPECT_TRUE(f.desktop.programsStarted.isEmpty());
        EXPECT_EQ(f.unloads, 0);
        EXPECT_FALSE(f.up.downloading());
        EXPECT_FALSE(QFile::exists(f.exe()));
        EXPECT_EQ(f.sayer.said.last(), QString("There was an error whilst downloading!"));
        ASSERT_EQ(f.dialogs.shown().size(), 1u);
        EXPECT_EQ(f.dialogs.shown()[0].title, QString("Error!"));
        EXPECT_TRUE(f.desktop.started.empty()); // No opens nothing
    }
}

TEST(UpdateDownload, YesAfterAFailureOpensTheProductPage)
{
    UpdateFixture f;
    f.http.fail(kExe);
    f.dialogs.answerMessage(MsgResult::Yes);
    f.up.download();
    ASSERT_EQ(f.desktop.started.size(), 1u);
    EXPECT_EQ(f.desktop.started[0].parameters, QString("http://www.draymoor.com/orvanto"));
    EXPECT_FALSE(QFile::exists(f.exe()));
}

TEST(UpdateDownload, AStalledDownloadTimesOutButASlowSteadyOneDoesNot)
{
    UpdateFixture f;
    const QByteArray program(100000, 'p');
    f.http.trickle(kExe, program, 10, 50000); // a piece every 50 s for over eight minutes
    f.http.serve(kExe + ".sig", f.signer.sign(program));
    f.dialogs.answerMessage(MsgResult::Ok);
    f.up.download();
    EXPECT_EQ(f.desktop.programsStarted.size(), 1);

    UpdateFixture g;
    g.http.hang(kExe);
    g.dialogs.answerMessage(MsgResult::No);
    g.up.download();
    EXPECT_TRUE(g.desktop.programsStarted.isEmpty());
    EXPECT_EQ(g.dialogs.shown().size(), 1u);
}

TEST(DownloadWindow, LabelCountsMinutesAndTheWindowBlinks)
{
    platform::VirtualClock clock;
    update::frm_download w(clock);
    w.Form_Load();
    const QString base = "Please wait whilst I download the latest update of Orvanto for you. Time elapsed = ";
    EXPECT_EQ(w.lab_info()->text(), base + "0 Minutes");
    clock.advance(500);
    EXPECT_TRUE(w.isVisible());
    clock.advance(2500);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.lab_info()->text(), base + "0 Minutes");
    clock.advance(60000 - 3000);
    clock.advance(3000);
    EXPECT_EQ(w.lab_info()->text(), base + "1 Minute");
    clock.advance(60000);
    EXPECT_EQ(w.lab_info()->text(), base + "2 Minutes");
}

TEST(Linkup, TheAddressReachesTheBrowserUnchangedAndNoPageIsLeft)
{
    UpdateFixture f;
    QFile stale(f.folder.file("temphtm.HTM"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old content that is longer than the page");
    stale.close();
    f.up.linkup("http://example.org/a b?x=1&y=\"2\"");
    EXPECT_TRUE(f.desktop.fileExistedWhenAsked);
    ASSERT_EQ(f.desktop.started.size(), 1u);
    EXPECT_EQ(f.desktop.started[0].program, QString("/usr/bin/test-browser"));
    EXPECT_EQ(f.desktop.started[0].parameters, QString("http://example.org/a b?x=1&y=\"2\""));
    EXPECT_FALSE(QFile::exists(f.folder.file("temphtm.HTM")));
    EXPECT_TRUE(f.dialogs.shown().empty());

    f.desktop.browser.clear();
    f.up.linkup("http://x");
    f.desktop.browser = "/usr/bin/test-browser";
    f.desktop.browserStarts = false;
    f.up.linkup("http://y");
    ASSERT_EQ(f.dialogs.shown().size(), 2u);
    EXPECT_EQ(f.dialogs.shown()[0].title, QString("BROWSER NOT FOUND"));
    EXPECT_EQ(f.dialogs.shown()[0].text, QString("Could not find associated browser!"));
    EXPECT_EQ(f.dialogs.shown()[1].title, QString("URL FAILED"));
    EXPECT_EQ(f.dialogs.shown()[1].text, QString("Web Page not Opened"));
    EXPECT_FALSE(QFile::exists(f.folder.file("temphtm.HTM")));
}
