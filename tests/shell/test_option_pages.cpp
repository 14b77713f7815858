/*
 * The tests drive the option controls as a user would, by button clicks, emitted label signals and
 * synthetic key and mouse events, and then compare three things: what the control shows, what the
 * store holds and what the journal recorded. The fixture stores its starting values, runs start-up
 * and empties the journal before a test body runs, so later entries come from the test's own
 * actions. Several tests delete a key before acting, which makes a stored value proof that the
 * action itself wrote it.
 */
#include "ShellFixture.h"

#include "platform/Registry.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// Sends a press and a release to the centre of the widget, directly and synchronously, so the
// handlers have run when it returns. The release names the button that caused it but passes
// NoButton as the buttons still held, as Qt does for a real release.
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
        // These must be stored before started(), which reads them. A stored modem keeps the
        // first-run set-up box away, and "ansa" as "False" keeps start-up from ticking the
        // answer-all box, which the tests below need to find clear.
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
    // The rows pin both ends of each range. Rings stop at 1 and at 100, while transfer seconds
    // stop at 1 but go on past 100, from 100 to 101.
    const Case cases[] = {
        {s2.ringsBox, s2.moreRingsButton, "rings", "5", "6"},   {s2.ringsBox, s2.fewerRingsButton, "rings", "5", "4"},
        {s2.ringsBox, s2.fewerRingsButton, "rings", "1", ""},    {s2.ringsBox, s2.moreRingsButton, "rings", "100", ""},
        {s2.ringsBox, s2.moreRingsButton, "rings", "99", "100"}, {s2.transferSecondsBox, s2.longerTransferButton, "transfer", "100", "101"},
        {s2.transferSecondsBox, s2.shorterTransferButton, "transfer", "1", ""}, {s2.transferSecondsBox, s2.shorterTransferButton, "transfer", "2", "1"},
    };
    for (const Case& k : cases) {
        // Without this, the 4 stored by the second row would still be there in the third, which
        // expects that a click at the lower bound stores nothing.
        store.remove("withheld", "data", k.key);
        journal.entries.clear();
        // The step is counted from the text in the box, since the stored value has just been
        // removed: 99 in the box gives 100.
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
            // Comparing the whole list also fixes the order: running speech is stopped before the
            // new number is spoken, and nothing else is called.
            EXPECT_EQ(journal.entries, (QStringList{"character.Stop", "say " + k.to})) << qPrintable(label);
        }
    }
}

TEST_F(OptionPagesTest, AnsweringMachineBoxTicksAnswerAllCallsOnlyWhenItIsClear)
{
    auto& s1 = c().settings1;
    ASSERT_FALSE(s1.answerAllCallsCheck->isChecked());
    s1.answeringMachineCheck->click();
    EXPECT_TRUE(s1.answerAllCallsCheck->isChecked());
    EXPECT_EQ(data("ansa"), QString("True"));
    EXPECT_EQ(data("allcalls"), QString("True"));

    // The link between the boxes works one way. Clearing the answering machine stores its own
    // "False" but leaves answer-all ticked and stored.
    s1.answeringMachineCheck->click();
    EXPECT_EQ(data("ansa"), QString("False"));
    EXPECT_TRUE(s1.answerAllCallsCheck->isChecked());
    EXPECT_EQ(data("allcalls"), QString("True"));

    // Ticked by its label, it is stored at once; ansa then leaves it as it is.
    s1.answerAllCallsCheck->setChecked(false);
    // setChecked() does not count as a click, and the key is now gone, so the "True" read below
    // can only come from the label's handler.
    store.remove("withheld", "data", "allcalls");
    emit s1.answerAllCallsLink->clicked();
    ASSERT_TRUE(s1.answerAllCallsCheck->isChecked());
    EXPECT_EQ(data("allcalls"), QString("True"));
    s1.answeringMachineCheck->click();
    EXPECT_EQ(data("allcalls"), QString("True"));
}

TEST_F(OptionPagesTest, AnswerAllCallsBoxAlwaysShowsWhatIsStored)
{
    auto& s1 = c().settings1;
    emit s1.answerAllCallsLink->clicked(); // its caption label
    EXPECT_TRUE(s1.answerAllCallsCheck->isChecked());
    EXPECT_EQ(data("allcalls"), QString("True"));

    // A check box toggles on the release of the space bar, not on its press, so both events have
    // to be sent.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(s1.answerAllCallsCheck, &press); // the keyboard
    QCoreApplication::sendEvent(s1.answerAllCallsCheck, &release);
    EXPECT_FALSE(s1.answerAllCallsCheck->isChecked());
    EXPECT_EQ(data("allcalls"), QString("False"));

    releaseOver(s1.answerAllCallsCheck, Qt::LeftButton); // the mouse
    EXPECT_TRUE(s1.answerAllCallsCheck->isChecked());
    EXPECT_EQ(data("allcalls"), QString("True"));
    // With the key removed, only the right-button release can put it back; the tick stays because
    // the right button does not toggle.
    store.remove("withheld", "data", "allcalls");
    releaseOver(s1.answerAllCallsCheck, Qt::RightButton); // a release that does not toggle still stores what it shows
    EXPECT_TRUE(s1.answerAllCallsCheck->isChecked());
    EXPECT_EQ(data("allcalls"), QString("True"));
}

TEST_F(OptionPagesTest, CaptionLabelsToggleTheirBoxesWhoseHandlersStore)
{
    auto& s2 = c().settings2;
    const std::tuple<shell::ClickLabel*, QCheckBox*, const char*> rows[] = {
        {s2.interrogateWithheldLink, s2.interrogateWithheldCheck, "answithheld"},
        {s2.interrogateUnavailableLink, s2.interrogateUnavailableCheck, "ansunavailable"},
        {s2.interrogateNoCallerIdLink, s2.interrogateNoCallerIdCheck, "noid"},
        {s2.interrogateAllLink, s2.interrogateAllCheck, "ansall"},
    };
    for (const auto& [label, box, key] : rows) {
        // The state is read first because the boxes need not all start alike. A box that was
        // ticked must end up clear and stored as "False", and a clear one the reverse.
        const bool was = box->isChecked();
        emit label->clicked();
        EXPECT_EQ(box->isChecked(), !was) << key;
        EXPECT_EQ(data(key), was ? QString("False") : QString("True")) << key;
    }
    auto& ag = c().agent;
    for (const auto& [label, box] : {std::pair{ag.balloonLink, ag.balloonCheck}, std::pair{ag.hideCharacterLink, ag.hideCharacterCheck},
                                     std::pair{ag.soundEffectsLink, ag.soundEffectsCheck}, std::pair{ag.noCharacterLink, ag.noCharacterCheck}}) {
        const bool was = box->isChecked();
        emit label->clicked();
        EXPECT_EQ(box->isChecked(), !was) << qPrintable(label->objectName());
    }
}

TEST_F(OptionPagesTest, StartWithTheSessionWritesTheProgramPathAndAnEmptyValueWhenCleared)
{
    auto runValue = [&] {
        // The last argument is what comes back when there is no value, which lets the test tell an
        // absent value from an empty one.
        return systemUtilities.readRegistryString(platform::RegRoot::LocalMachine, platform::Registry::runKey(), "Orvanto", "<absent>");
    };
    emit c().settings1.startWithSessionLink->clicked();
    EXPECT_EQ(runValue(), tmp.path() + "/orvanto");
    c().settings1.startWithSessionCheck->click();
    // Clearing the box keeps the value and empties its text; a deleted value would read as
    // "<absent>" here.
    EXPECT_EQ(runValue(), QString(""));
}
