#include "ShellFixture.h"

#include "platform/doubles/MemoryDdeSource.h"
#include "shell/DdeItems.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>

using DdeItemsTest = ShellFixture;

namespace {
// Gives a control a text of its own; false when it is no kind of control an item reads.
bool writeText(QWidget* control, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(control))
        e->setText(text);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(control))
        t->setPlainText(text);
    else if (auto* l = qobject_cast<QLabel*>(control))
        l->setText(text); // also takes away a picture
    else if (auto* b = qobject_cast<QComboBox*>(control))
        b->setEditText(text);
    else
        return false;
    return true;
}
} // namespace

TEST_F(DdeItemsTest, EveryItemReadsTheCurrentTextOfItsControlInAnyCase)
{
    platform::MemoryDdeSource source;
    ASSERT_TRUE(window().openDdeSource(source));
    EXPECT_EQ(source.service(), QString("orvanto"));
    EXPECT_EQ(source.topic(), QString("connect"));

    const std::vector<shell::DdeItem> items = shell::ddeItems(c());
    QSet<QString> names;
    for (const shell::DdeItem& item : items) {
        const QString name = QLatin1String(item.name);
        ASSERT_NE(item.control, nullptr) << item.name;
        EXPECT_FALSE(names.contains(name.toLower())) << item.name << " is listed twice";
        names.insert(name.toLower());
        const QString text = QStringLiteral("text of ") + name;
        ASSERT_TRUE(writeText(item.control, text)) << item.name;
        EXPECT_EQ(source.request(name), std::optional<QString>(text)) << item.name;
        EXPECT_EQ(source.request(name.toLower()), std::optional<QString>(text)) << item.name;
    }

    // Every text box, label and combo box of the window is an item.
    QSet<const QWidget*> listed;
    for (const shell::DdeItem& item : items)
        listed.insert(item.control);
    for (QWidget* w : window().findChildren<QWidget*>()) {
        const bool readable = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QLabel*>(w) ||
                              qobject_cast<QComboBox*>(w);
        if (readable && !w->objectName().isEmpty())
            EXPECT_TRUE(listed.contains(w)) << qPrintable(w->objectName()) << " is not served";
    }
}

TEST_F(DdeItemsTest, TheNamesClientsAskForStillAnswerAndNothingElseDoes)
{
    platform::MemoryDdeSource source;
    ASSERT_TRUE(window().openDdeSource(source));
    c().calls.recentCallsBox->setPlainText("0123456, on Friday, 18 December 2026, at 10:00:00 AM");
    c().settings2.ringsBox->setText("9");
    // The names are split so that a rename of the controls in the code never rewrites them.
    const std::pair<const char*, std::optional<QString>> asked[] = {
        {"txt_" "reccalls", "0123456, on Friday, 18 December 2026, at 10:00:00 AM"},
        {"txt_" "rings", "9"},
        {"Label" "13", "New Messages"},
        {"Label" "19", "Reset"},
        {"txt_" "vol", "10"},
        {"nosuchcontrol", std::nullopt},
        {"", std::nullopt},
        {"Command" "4", std::nullopt},     // a button is not an item
        {"recentCallsBox", std::nullopt}, // nor is a control's name in the code
        {"img" "icon", std::nullopt},      // a label showing a picture has no text to give
    };
    for (const auto& [name, text] : asked)
        EXPECT_EQ(source.request(name), text) << name;
}
