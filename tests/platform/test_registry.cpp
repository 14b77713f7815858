/*
 * Checks a registry kept in files: values of the run key become desktop entries in an autostart
 * folder, and other keys outlive the object that wrote them. A value is set, then checked in the
 * written entry or read back, in one test through a second object on the same files. Key and value
 * names match without regard to case.
 */
#include "platform/LinuxRegistry.h"
#include "support/TempFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace platform;

namespace {
QString text(const std::optional<RegValue>& v) { return v ? QString::fromUtf8(v->data) : QString("<none>"); }
} // namespace

TEST(LinuxRegistry, TheRunKeyIsTheUsersAutostartEntries)
{
    TempFolder tmp;
    LinuxRegistry reg(tmp.file("registry.ini"), tmp.file("autostart"));
    ASSERT_TRUE(reg.createKey(RegRoot::LocalMachine, "software\\microsoft\\windows\\currentversion\\run"));
    // The zero at the end of the literal is lost on the way into a byte array, so 19 bytes are
    // passed in; reading gives 20, with a closing zero added.
    ASSERT_TRUE(reg.setValue(RegRoot::LocalMachine, Registry::runKey(), "Orvanto", {RegType::String, "/opt/my app/orvanto\0"}));

    const QString entry = QString::fromUtf8(tmp.read("autostart/Orvanto.desktop"));
    EXPECT_TRUE(entry.contains("Exec=\"/opt/my app/orvanto\"\n"));
    EXPECT_FALSE(entry.contains("Hidden=true"));
    EXPECT_EQ(text(reg.queryValue(RegRoot::LocalMachine, Registry::runKey(), "orvanto")), QString::fromUtf8("/opt/my app/orvanto\0", 20));

    // Empty data keeps the entry but switches it off.
    ASSERT_TRUE(reg.setValue(RegRoot::LocalMachine, Registry::runKey(), "Orvanto", {RegType::String, QByteArray(1, '\0')}));
    EXPECT_TRUE(QString::fromUtf8(tmp.read("autostart/Orvanto.desktop")).contains("Hidden=true"));
    // An entry that is switched off still reads as a value, one zero byte, so it can be told from
    // one that is missing.
    const auto off = reg.queryValue(RegRoot::LocalMachine, Registry::runKey(), "Orvanto");
    ASSERT_TRUE(off);
    EXPECT_EQ(off->type, RegType::String);
    EXPECT_EQ(off->data, QByteArray(1, '\0'));
}

TEST(LinuxRegistry, DataCannotAddALineToTheAutostartEntry)
{
    TempFolder tmp;
    LinuxRegistry reg(tmp.file("registry.ini"), tmp.file("autostart"));
    const QByteArray evil = "/x\nExec=rm -rf ~\n$HOME";
    // Unlike the key in the next test, the run key takes a value here without createKey.
    ASSERT_TRUE(reg.setValue(RegRoot::LocalMachine, Registry::runKey(), "Orvanto", {RegType::String, evil}));
    const QStringList lines = QString::fromUtf8(tmp.read("autostart/Orvanto.desktop")).split('\n', Qt::SkipEmptyParts);
    // The line break in the data must not start a second Exec line, while reading gives the data
    // back unchanged.
    EXPECT_EQ(lines.filter(QRegularExpression("^Exec=")).size(), 1);
    EXPECT_EQ(text(reg.queryValue(RegRoot::LocalMachine, Registry::runKey(), "Orvanto")), QString::fromUtf8(evil + '\0'));
}

TEST(LinuxRegistry, OtherKeysKeepTheirValuesAndTypesAcrossInstances)
{
    TempFolder tmp;
    {
        // The block ends the first object before the second opens the same files, so what is read
        // later comes from disk.
        LinuxRegistry reg(tmp.file("registry.ini"), tmp.file("autostart"));
        EXPECT_FALSE(reg.keyExists(RegRoot::CurrentUser, "Software\\Test"));
        EXPECT_FALSE(reg.setValue(RegRoot::CurrentUser, "Software\\Test", "a", {RegType::String, "x"})); // no key yet
        ASSERT_TRUE(reg.createKey(RegRoot::CurrentUser, "Software\\Test"));
        // The length is given because the text would otherwise end at the first zero byte, after
        // one byte of four.
        ASSERT_TRUE(reg.setValue(RegRoot::CurrentUser, "Software\\Test", "Number", {RegType::Dword, QByteArray("\x01\x00\x00\x00", 4)}));
    }
    LinuxRegistry again(tmp.file("registry.ini"), tmp.file("autostart"));
    EXPECT_TRUE(again.keyExists(RegRoot::CurrentUser, "SOFTWARE\\test"));
    const auto v = again.queryValue(RegRoot::CurrentUser, "software\\TEST", "number");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, RegType::Dword);
    EXPECT_EQ(v->data, QByteArray("\x01\x00\x00\x00", 4));
    EXPECT_FALSE(again.queryValue(RegRoot::LocalMachine, "software\\test", "number"));
}
