/*
 * Stores the answering options as soon as they change and makes the caption labels act like their
 * boxes. The constructor makes every connection; after that, a change of tick reaches its handler
 * through toggled, whether it came from the mouse, the keyboard, a label or code. Handlers write
 * "True" or "False" to the settings store, except that starting with the session goes to the
 * registry. The arrow buttons share one stepper, which takes its number from the text box, not
 * from the store.
 */
#include "shell/OptionPages.h"

#include "platform/Files.h"
#include "platform/Registry.h"

#include <QLineEdit>

#include <climits>
#include <cmath>

namespace shell {

namespace {
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");
// The same name is used for ticking and unticking, so renaming it would leave an entry written
// under the old name untouched.
const QString kRunValueName = QStringLiteral("Orvanto");
} // namespace

OptionPages::OptionPages(MainWindowControls& controls, ShellContext& context, CharacterPort& character, character::Sayer& sayer)
    : m_c(controls), m_ctx(context), m_character(character), m_sayer(sayer)
{
    Settings1Page& s1 = m_c.settings1;
    Settings2Page& s2 = m_c.settings2;
    AgentPage& ag = m_c.agent;

    // A mouse release over the box stores allcalls, and so does every other change of the tick (its
    // caption label, the keyboard), so the box always shows what is stored.
    QObject::connect(s1.answerAllCallsCheck, &ReleaseCheckBox::mouseReleased, s1.answerAllCallsCheck, [this](Qt::MouseButton) { onAnswerAllCallsCheckReleased(); });
    QObject::connect(s1.answerAllCallsCheck, &QCheckBox::toggled, s1.answerAllCallsCheck, [this](bool) { onAnswerAllCallsCheckReleased(); });
    QObject::connect(s1.answeringMachineCheck, &QCheckBox::toggled, s1.answeringMachineCheck, [this](bool on) { onAnsweringMachineCheckClicked(on); });
    QObject::connect(s1.startWithSessionCheck, &QCheckBox::toggled, s1.startWithSessionCheck, [this](bool on) { onStartWithSessionCheckClicked(on); });

    connectStore(s2.interrogateWithheldCheck, settings::keys::answithheld);
    connectStore(s2.interrogateUnavailableCheck, settings::keys::ansunavailable);
    connectStore(s2.interrogateNoCallerIdCheck, settings::keys::noid);
    connectStore(s2.interrogateAllCheck, settings::keys::ansall);

    // Both limits are exclusive: fewer acts only above 1 and more only below 100, so the buttons
    // stay within 1 to 100. The open side lets a typed value such as 250 still be stepped back
    // down.
    QObject::connect(s2.fewerRingsButton, &QPushButton::clicked, s2.fewerRingsButton, [this] { stepper(m_c.settings2.ringsBox, settings::keys::rings, -1, 1, INT_MAX); });
    QObject::connect(s2.moreRingsButton, &QPushButton::clicked, s2.moreRingsButton, [this] { stepper(m_c.settings2.ringsBox, settings::keys::rings, +1, INT_MIN, 100); });
    QObject::connect(s2.shorterTransferButton, &QPushButton::clicked, s2.shorterTransferButton, [this] { stepper(m_c.settings2.transferSecondsBox, settings::keys::transfer, -1, 1, INT_MAX); });
    QObject::connect(s2.longerTransferButton, &QPushButton::clicked, s2.longerTransferButton, [this] { stepper(m_c.settings2.transferSecondsBox, settings::keys::transfer, +1, INT_MIN, INT_MAX); });

    toggleWith(s1.startWithSessionLink, s1.startWithSessionCheck);
    toggleWith(s1.answerAllCallsLink, s1.answerAllCallsCheck);
    toggleWith(s2.interrogateWithheldLink, s2.interrogateWithheldCheck);
    toggleWith(s1.answeringMachineLink, s1.answeringMachineCheck);
    toggleWith(s2.interrogateUnavailableLink, s2.interrogateUnavailableCheck);
    toggleWith(s2.interrogateAllLink, s2.interrogateAllCheck);
    toggleWith(s2.interrogateNoCallerIdLink, s2.interrogateNoCallerIdCheck);
    // These boxes of the agent page are only flipped here; this class connects no storing for
    // them.
    toggleWith(ag.balloonLink, ag.balloonCheck);
    toggleWith(ag.hideCharacterLink, ag.hideCharacterCheck);
    toggleWith(ag.soundEffectsLink, ag.soundEffectsCheck);
    toggleWith(ag.noCharacterLink, ag.noCharacterCheck);
}

QString OptionPages::runValue() const { return platform::Files::join(m_ctx.programFolder, m_ctx.executableName); }

double OptionPages::leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    int end = 0;
    // A sign with no digits after it fails the conversion below and so counts as 0.
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    while (end < t.size() && (t[end].isDigit() || t[end] == QLatin1Char('.')))
        ++end;
    // A second "." ends the number as well.
    const int secondDot = t.indexOf(QLatin1Char('.'), t.indexOf(QLatin1Char('.')) + 1);
    if (secondDot >= 0 && secondDot < end)
        end = secondDot;
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? v : 0.0;
}

void OptionPages::connectStore(QCheckBox* box, const settings::keys::Key& key)
{
    // The key is copied into the lambda because the connection outlives this call, but this is
    // held as a pointer, so the object must still exist whenever the box is toggled.
    QObject::connect(box, &QCheckBox::toggled, box, [this, key](bool on) { m_ctx.store.set(key, on ? kTrue : kFalse); });
}

// Reads the box instead of taking a value, because mouseReleased and toggled both lead here and a
// release need not have changed the tick.
void OptionPages::onAnswerAllCallsCheckReleased()
{
    m_ctx.store.set(settings::keys::allcalls, m_c.settings1.answerAllCallsCheck->isChecked() ? kTrue : kFalse);
}

void OptionPages::onAnsweringMachineCheckClicked(bool ticked)
{
    if (!ticked) {
        m_ctx.store.set(settings::keys::ansa, kFalse);
        return;
    }
    m_ctx.store.set(settings::keys::ansa, kTrue);
    // The answering machine needs all calls answered, so ticking it ticks that box too; setChecked
    // fires toggled, which stores allcalls as well. Unticking the machine leaves allcalls as it
    // is.
    if (!m_c.settings1.answerAllCallsCheck->isChecked()) {
        m_c.settings1.answerAllCallsCheck->setChecked(true);
        m_ctx.store.set(settings::keys::allcalls, kTrue);
    }
}

void OptionPages::onStartWithSessionCheckClicked(bool ticked)
{
    // The entry is machine-wide, not per user. Unticking passes an empty string under the same
    // name.
    m_ctx.systemUtilities.writeRegistryString(platform::RegRoot::LocalMachine, platform::Registry::runKey(), kRunValueName,
                                ticked ? runValue() : QString());
}

void OptionPages::stepper(QLineEdit* box, const settings::keys::Key& key, int step, int above, int below)
{
    // Text without a leading number counts as 0: more rings then gives 1, while fewer rings does
    // nothing. "3.7" is floored to 3, so one step down gives 2.
    const double whole = std::floor(leadingNumber(box->text()));
    // Comparing as double turns away huge numbers before the cast to qint64.
    if (!(whole > above && whole < below))
        return;
    box->setText(QString::number(qint64(whole) + step));
    m_ctx.store.set(key, box->text());
    // Stopping must come before speaking, or the stop would follow the new number.
    m_character.stop();
    m_sayer.say(box->text());
}

void OptionPages::toggleWith(ClickLabel* label, QCheckBox* box)
{
    // Going through setChecked fires toggled, so a click on the label runs the same handlers as a
    // click on the box.
    QObject::connect(label, &ClickLabel::clicked, box, [box] { box->setChecked(!box->isChecked()); });
}

} // namespace shell
