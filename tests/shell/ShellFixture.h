/*
 * Builds a shell::MainWindow whose ports are recorders that write into one Journal, so that a test
 * can compare the order of calls across the line, the call, the records, the character, the tray
 * and speech. The window is made on the first call of window() or c(); what it should find at its
 * creation, such as stored settings, is set before that. Time, dialogs, registry and system
 * information come from doubles, and the end of the process becomes a counter and a journal entry.
 */
#pragma once

#include "platform/VirtualClock.h"
#include "platform/doubles/FakeSystemInfo.h"
#include "platform/doubles/MemoryRegistry.h"
#include "platform/doubles/ScriptedDialogs.h"
#include "shell/Ports.h"
#include "settings/SettingsStore.h"
#include "settings/SystemUtilities.h"
#include "shell/MainWindow.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// One journal of every call the shell makes on its neighbours, in order.
struct Journal {
    QStringList entries;
    void add(const QString& e) { entries << e; }
    // Whole entries are compared, including case: looking for line.DeviceID does not find
    // line.DeviceID=1.
    bool has(const QString& e) const { return entries.contains(e); }
    int count(const QString& e) const { return int(entries.count(e)); }
};

// Holds a reference to the journal, as the other recorders do, so the journal has to outlive it. A
// bool passed to arg() is written as a number: setTranslatePhoneNumber(true) gives
// line.Translate=1.
struct RecLine : shell::LinePort {
    explicit RecLine(Journal& j) : j(j) {}
    Journal& j;
    QStringList devices{QStringLiteral("Voice Modem A"), QStringLiteral("Voice Modem B"), QStringLiteral("Voice Modem C")};
    void setDeviceId(int id) override { j.add(QStringLiteral("line.DeviceID=%1").arg(id)); }
    int deviceCount() override { j.add(QStringLiteral("line.DeviceCount")); return int(devices.size()); }
    QString deviceName(int i) override { j.add(QStringLiteral("line.DeviceNames(%1)").arg(i)); return devices.value(i); }
    void setTranslatePhoneNumber(bool on) override { j.add(QStringLiteral("line.Translate=%1").arg(on)); }
    void setCallerIdMaskNumber(const QString& m) override { j.add(QStringLiteral("line.Mask=") + m); }
    void start() override { j.add(QStringLiteral("line.START")); }
    void close() override { j.add(QStringLiteral("line.close")); }
};

struct RecCall : shell::CallPort {
    explicit RecCall(Journal& j) : j(j) {}
    Journal& j;
    void standby() override { j.add(QStringLiteral("standby")); }
    void setAnonymousCaller(bool v) override { j.add(QStringLiteral("anonymouscaller=%1").arg(v)); }
    void setCallerNumber(const QString& v) override { j.add(QStringLiteral("callernumber=") + v); }
    void setCallLogged(bool v) override { j.add(QStringLiteral("calllogged=%1").arg(v)); }
    void setCallAbandoned(bool v) override { j.add(QStringLiteral("callabandoned=%1").arg(v)); }
    void setNewCallCount(int v) override { j.add(QStringLiteral("newcallcount=%1").arg(v)); }
};

struct RecRecords : shell::RecordsPort {
    explicit RecRecords(Journal& j) : j(j) {}
    Journal& j;
    void checkMessages() override { j.add(QStringLiteral("checkMessages")); }
    void fillCallsList() override { j.add(QStringLiteral("fillCallsList")); }
    void loadContacts() override { j.add(QStringLiteral("loadContacts")); }
};

struct RecCharacter : shell::CharacterPort {
    explicit RecCharacter(Journal& j) : j(j) {}
    Journal& j;
    void setGestureCount(int n) override { j.add(QStringLiteral("gestureCount=%1").arg(n)); }
    void startupCharacterStep() override { j.add(QStringLiteral("character step")); }
    void placeCharacter() override { j.add(QStringLiteral("placeCharacter")); }
    void stop() override { j.add(QStringLiteral("character.Stop")); }
};

struct RecTray : shell::TrayPort {
    explicit RecTray(Journal& j) : j(j) {}
    Journal& j;
    // The last icon is kept for tests to look at, because the journal notes only that one was set.
    QPixmap icon;
    void create() override { j.add(QStringLiteral("tray.create")); }
    // The three texts go in with one arg() call, so a %2 inside a caption is not replaced in turn.
    // Caption A, key k and false give tray.addMenuItem A|k|False.
    void addMenuItem(const QString& c, const QString& k, bool d) override
    {
        j.add(QStringLiteral("tray.addMenuItem %1|%2|%3").arg(c, k, d ? QStringLiteral("True") : QStringLiteral("False")));
    }
    void setToolTip(const QString& t) override { j.add(QStringLiteral("tray.ToolTip ") + t); }
    void setIcon(const QPixmap& p) override { icon = p; j.add(QStringLiteral("tray.IconHandle")); }
    void showMenu() override { j.add(QStringLiteral("tray.showMenu")); }
    void unload() override { j.add(QStringLiteral("tray.unload")); }
    // Tests switch the area on and off here. The query leaves no journal entry, so asking for it
    // does not disturb comparisons of whole journals.
    bool area = true;
    bool areaAvailable() override { return area; }
};

struct RecUpdate : shell::UpdatePort {
    explicit RecUpdate(Journal& j) : j(j) {}
    Journal& j;
    // Set by a test to pretend that a download is running; reading it through downloading() is not
    // noted either.
    bool isDownloading = false;
    bool downloading() override { return isDownloading; }
    void checkForUpdate() override { j.add(QStringLiteral("updatecheck")); }
};

struct RecSayer : character::Sayer {
    explicit RecSayer(Journal& j) : j(j) {}
    Journal& j;
    void say(const QString& t) override { j.add(QStringLiteral("say ") + t); }
};

class ShellFixture : public ::testing::Test {
protected:
    ShellFixture()
    {
        clock.setStallHandler([](const char* why) { FAIL() << why; });
        system.setSystemFolder(tmp.file("windows"));
        // The program's icon, as the skin folder of the program folder holds it.
        QDir().mkpath(tmp.file("skin"));
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        icon.save(tmp.file("skin/orvanto.png"));
    }

    shell::MainWindow& window()
    {
        if (!m_window) {
            // Ending is only counted and noted, so the test goes on and can check that it came
            // last.
            shell::ShellContext ctx{clock, dialogs, store, systemUtilities, tmp.path(), QStringLiteral("orvanto"), [this] {
                                        ++ended;
                                        journal.add(QStringLiteral("end process"));
                                    }};
            shell::Ports ports{&line, &call, &records, &character, &tray, &update, &sayer};
            m_window = std::make_unique<shell::MainWindow>(ctx, ports);
        }
        return *m_window;
    }
    shell::MainWindowControls& c() { return window().controls(); }

    // Start-up as the splash does it, then a fresh journal.
    shell::MainWindow& started()
    {
        // The calls made during start-up remain in the journal until a test clears it.
        window().loadAndShow();
        return window();
    }

    void setData(const char* key, const QString& value) { store.write("withheld", "data", key, value); }
    // The default marks a missing key, which could otherwise not be told from a stored empty text.
    QString data(const char* key, const QString& def = QStringLiteral("<absent>")) const { return store.read("withheld", "data", key, def); }
    bool stored(const char* key) const { return store.contains("withheld", "data", key); }

    // Members are built in this order and destroyed in reverse: the folder comes before the store
    // that needs its path, and the journal before the recorders that refer to it.
    TempFolder tmp;
    platform::VirtualClock clock;
    platform::ScriptedDialogs dialogs{clock};
    platform::MemoryRegistry registry;
    platform::FakeSystemInfo system;
    settings::SettingsStore store{tmp.file("settings.ini")};
    settings::SystemUtilities systemUtilities{clock, system, registry};
    Journal journal;
    RecLine line{journal};
    RecCall call{journal};
    RecRecords records{journal};
    RecCharacter character{journal};
    RecTray tray{journal};
    RecUpdate update{journal};
    RecSayer sayer{journal};
    int ended = 0;

private:
    // Last member, so the window is destroyed first, while its ports and doubles still exist.
    std::unique_ptr<shell::MainWindow> m_window;
};
