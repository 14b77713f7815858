#include "ShellFixture.h"

#include "platform/Registry.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
void releaseOver(QWidget* w, Qt::MouseButton button)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}
} // namespace

class OptionPagesTest : public ShellFixture {
protected:
    void SetUp() override
    {
        setData("modem", "0");
        setData("noagent", "True");
        setData("ansa", "False");
        started();
        journal.entries.clear();
    }
};

TEST_F(OptionPagesTest, SteppersKeepTheirBoundsStoreAndSpeakTheNewNumber)
{
    struct Case {
        QLineEdit* box;
        QPushButton* button;
        const char* key;
        const char* from;
        QString to; // empty: nothing happens
    };
    auto& s2 = c().settings2;
    const Case cases[] = {
        {s2.txt_rings, s2.Command5, "rings", "5", "6"},   {s2.txt_rings, s2.Command2, "rings", "5", "4"},
        {s2.txt_rings, s2.Command2, "rings", "1", ""},    {s2.txt_rings, s2.Command5, "rings", "100", ""},
        {s2.txt_rings, s2.Command5, "rings", "99", "100"}, {s2.txt_transfer, s2.Command6, "transfer", "100", "101"},
        {s2.txt_transfer, s2.Command3, "transfer", "1", ""}, {s2.txt_transfer, s2.Command3, "transfer", "2", "1"},
    };
    for (const Case& k : cases) {
        store.remove("withheld", "data", k.key);
        journal.entries.clear();
        k.box->setText(k.from);
        k.button->click();
        const QString label = QStringLiteral("%1 from %2 with %3").arg(k.key, k.from, k.button->objectName());
        if (k.to.isEmpty()) {
            EXPECT_EQ(k.box->text(), QString(k.from)) << qPrintable(label);
            EXPECT_FALSE(stored(k.key)) << qPrintable(label);
            EXPECT_TRUE(journal.entries.isEmpty()) << qPrintable(label);
        } else {
            EXPECT_EQ(k.box->text(), k.to) << qPrintable(label);
            EXPECT_EQ(data(k.key), k.to) << qPrintable(label);
            EXPECT_EQ(journal.entries, (QStringList{"character.Stop", "say " + k.to})) << qPrintable(label);
        }
    }
}

TEST_F(OptionPagesTest, AnsweringMachineBoxTicksAnswerAllCallsOnlyWhenItIsClear)
{
    auto& s1 = c().settings1;
    ASSERT_FALSE(s1.chk_allcalls->isChecked());
    s1.chk_ansa->click();
    EXPECT_TRUE(s1.chk_allcalls->isChecked());
    EXPECT_EQ(data("ansa"), QString("True"));
    EXPECT_EQ(data("allcalls"), QString("True"));

    s1.chk_ansa->click();
    EXPECT_EQ(data("ansa"), QString("False"));
    EXPECT_TRUE(s1.chk_allcalls->isChecked());
    EXPECT_EQ(data("allcalls"), QString("True"));

    // Ticked by its label, it is stored at once; ansa then leaves it as it is.
    s1.chk_allcalls->setChecked(false);
    store.remove("withheld", "data", "allcalls");
    emit s1.Label7->clicked();
    ASSERT_TRUE(s1.chk_allcalls->isChecked());
    EXPECT_EQ(data("allcalls"), QString("True"));
    s1.chk_ansa->click();
    EXPECT_EQ(data("allcalls"), QString("True"));
}

TEST_F(OptionPagesTest, AnswerAllCallsBoxAlwaysShowsWhatIsStored)
{
    auto& s1 = c().settings1;
    emit s1.Label7->clicked(); // its caption label
    EXPECT_TRUE(s1.chk_allcalls->isChecked());
    EXPECT_EQ(data("allcalls"), QString("True"));

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(s1.chk_allcalls, &press); // the keyboard
    QCoreApplication::sendEvent(s1.chk_allcalls, &release);
    EXPECT_FALSE(s1.chk_allcalls->isChecked());
    EXPECT_EQ(data("allcalls"), QString("False"));

    releaseOver(s1.chk_allcalls, Qt::LeftButton); // the mouse
    EXPECT_TRUE(s1.chk_allcalls->isChecked());
    EXPECT_EQ(data("allcalls"), QString("True"));
    store.remove("withheld", "data", "allcalls");
    releaseOver(s1.chk_allcalls, Qt::RightButton); // a release that does not toggle still stores what it shows
    EXPECT_TRUE(s1.chk_allcalls->isChecked());
    EXPECT_EQ(data("allcalls"), QString("True"));
}

TEST_F(OptionPagesTest, CaptionLabelsToggleTheirBoxesWhoseHandlersStore)
{
    auto& s2 = c().settings2;
    const std::tuple<shell::ClickLabel*, QCheckBox*, const char*> rows[] = {
        {s2.Label8, s2.chk_opt1, "answithheld"},
        {s2.Label20, s2.chk_opt2, "ansunavailable"},
        {s2.Label22, s2.chk_opt3, "noid"},
        {s2.Label21, s2.chk_opt4, "ansall"},
    };
    for (const auto& [label, box, key] : rows) {
        const bool was = box->isChecked();
        emit label->clicked();
        EXPECT_EQ(box->isChecked(), !was) << key;
        EXPECT_EQ(data(key), was ? QString("False") : QString("True")) << key;
    }
    auto& ag = c().agent;
    for (const auto& [label, box] : {std::pair{ag.Label41, ag.chk_balloon}, std::pair{ag.Label42, ag.chk_hide},
                                     std::pair{ag.Label45, ag.chk_effects}, std::pair{ag.Label46, ag.chk_noagent}}) {
        const bool was = box->isChecked();
        emit label->clicked();
        EXPECT_EQ(box->isChecked(), !was) << qPrintable(label->objectName());
    }
}

TEST_F(OptionPagesTest, StartWithTheSessionWritesTheProgramPathAndAnEmptyValueWhenCleared)
{
    auto runValue = [&] {
        return systemUtilities.readRegistryString(platform::RegRoot::LocalMachine, platform::Registry::runKey(), "Orvanto", "<absent>");
    };
    emit c().settings1.Label3->clicked();
    EXPECT_EQ(runValue(), tmp.path() + "/orvanto");
    c().settings1.chk_lww->click();
    EXPECT_EQ(runValue(), QString(""));
}
