/*
 * The tests cover the settings store over an INI file: defaults, the exact text that counts as a
 * switched-on value, names that ignore case, removal of a single entry and values that survive
 * into a second store. Each test works in a temporary folder of its own, so no test sees what
 * another has written.
 */
#include "settings/SettingsStore.h"
#include "support/TempFolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using settings::SettingsStore;
namespace keys = settings::keys;

TEST(SettingsStore, EveryKeyReadsItsDefaultAndReadingWritesNothing)
{
    TempFolder tmp;
    const QString ini = tmp.file("settings.ini");
    SettingsStore store(ini);
    for (const auto& key : keys::kDataKeys)
        EXPECT_EQ(store.get(key), QString::fromLatin1(key.defaultValue)) << key.name;
    // An audio default is a file name joined to the folder passed in, and it need not match the
    // key: morning gives goodmorning.wav.
    EXPECT_EQ(store.getAudio(keys::morning, "/prog"), QString("/prog/goodmorning.wav"));
    EXPECT_EQ(store.getAudio(keys::leavemessage, "/prog"), QString("/prog/leavemessage.wav"));
    EXPECT_EQ(store.read("withheld", "version", "1.7.0", keys::kVersionAskedDefault), QString("0"));
    // Checked after all the reads, since a store that saved its defaults while reading would have
    // created the file by now.
    EXPECT_FALSE(QFileInfo::exists(ini));
}

TEST(SettingsStore, SwitchesAreTrueOnlyWhenStoredAsTrueExactly)
{
    TempFolder tmp;
    SettingsStore store(tmp.file("settings.ini"));
    // The comparison is exact: other spellings such as "true" or "TRUE", and the empty text, all
    // count as off.
    const std::pair<const char*, bool> cases[] = {{"True", true}, {"true", false}, {"TRUE", false}, {"yes", false}, {"", false}};
    for (const auto& [stored, on] : cases) {
        store.set(keys::allcalls, stored);
        EXPECT_EQ(store.isTrue(keys::allcalls), on) << stored;
    }
}

TEST(SettingsStore, NamesAreComparedWithoutRegardToCase)
{
    TempFolder tmp;
    SettingsStore store(tmp.file("settings.ini"));
    store.write("Withheld", "data", "frmx", "3000");
    EXPECT_EQ(store.read("withheld", "DATA", "FrmX", "200"), QString("3000"));
    store.write("withheld", "data", "frmy", "4000");
    EXPECT_EQ(store.read("Withheld", "data", "frmy", "200"), QString("4000"));
    // A different spelling overwrites the same entry and does not add a second one, so the typed
    // key reads 10 and not 4000.
    store.write("WITHHELD", "Data", "FRMY", "10");
    EXPECT_EQ(store.get(keys::frmy), QString("10"));
}

TEST(SettingsStore, DeleteRemovesOneEntryAndEmptyModemMeansNotSetUp)
{
    TempFolder tmp;
    SettingsStore store(tmp.file("settings.ini"));
    store.set(keys::modem, "");
    EXPECT_TRUE(store.get(keys::modem).isEmpty());
    store.set(keys::modem, "2");
    store.set(keys::modemname, "Line 2");
    store.remove("withheld", "data", "MODEM");
    EXPECT_TRUE(store.get(keys::modem).isEmpty());
    // An empty modem and a removed one both read as empty text; only contains() tells them apart.
    EXPECT_FALSE(store.contains("withheld", "data", "modem"));
    EXPECT_EQ(store.get(keys::modemname), QString("Line 2"));
}

TEST(SettingsStore, ValuesPersistAndAVersionTextStaysOneKey)
{
    TempFolder tmp;
    {
        // The inner scope destroys this store before the second one opens the same file, so what
        // is read below has come from disk.
        SettingsStore store(tmp.file("settings.ini"));
        // The slash, backslash and dot must stay inside one key name. Asking for "1.7" alone
        // therefore finds nothing and gives the default 0.
        store.write("withheld", "version", "1.7/beta\\2", "1");
        store.setAudio(keys::number, "/home/u/my number.wav");
    }
    SettingsStore again(tmp.file("settings.ini"));
    EXPECT_EQ(again.read("withheld", "version", "1.7/BETA\\2", "0"), QString("1"));
    EXPECT_EQ(again.read("withheld", "version", "1.7", "0"), QString("0"));
    // A stored path is returned as it was given, with its space and without the program folder in
    // front.
    EXPECT_EQ(again.getAudio(keys::number, "/prog"), QString("/home/u/my number.wav"));
}
