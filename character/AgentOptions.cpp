/*
 * Connects the Agent tab's controls to handlers that write each choice to the settings and, where
 * it applies, act on the character at once. Loading goes through the settings: the stored name
 * tells which character to unload, and the new name is stored before the loader gets it. The
 * volume box's text is itself the stepper's state, read back as a number at each press. The
 * handlers use their own control unchecked, so a control must exist before its handler is called
 * directly.
 */
#include "character/AgentOptions.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cmath>

namespace character {

namespace {
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");
} // namespace

AgentOptions::AgentOptions(CharacterState& state, settings::SettingsStore& settings, Sayer& sayer, CharacterLoader& loader,
                           platform::Dialogs& dialogs, const AgentTabControls& controls)
    : m_state(state), m_settings(settings), m_sayer(sayer), m_loader(loader), m_dialogs(dialogs), m_controls(controls)
{
    // toggled, not clicked: a box changed from code runs its handler exactly as a click would.
    auto onToggle = [this](QCheckBox* box, void (AgentOptions::*handler)()) {
        // m_connections is the context object, so the connections end with this object even if the
        // controls live longer. toggled fires only on a change: setting a box to the state it
        // already has runs no handler.
        if (box)
            QObject::connect(box, &QCheckBox::toggled, &m_connections, [this, handler] { (this->*handler)(); });
    };
    onToggle(controls.noCharacterCheck, &AgentOptions::chk_noagent_Click);
    onToggle(controls.balloonCheck, &AgentOptions::chk_balloon_Click);
    onToggle(controls.soundEffectsCheck, &AgentOptions::chk_effects_Click);
    onToggle(controls.hideCharacterCheck, &AgentOptions::chk_hide_Click);
    auto onClick = [this](QPushButton* button, void (AgentOptions::*handler)()) {
        if (button)
            QObject::connect(button, &QPushButton::clicked, &m_connections, [this, handler] { (this->*handler)(); });
    };
    onClick(controls.quieterButton, &AgentOptions::onQuieterButtonClicked);
    onClick(controls.louderButton, &AgentOptions::onLouderButtonClicked);
    onClick(controls.loadCharacterButton, &AgentOptions::onLoadCharacterButtonClicked);
}

AgentOptions::~AgentOptions() = default;

void AgentOptions::applyTexts()
{
    const AgentTabControls& c = m_controls;
    if (c.noCharacterCheck)
        c.noCharacterCheck->setToolTip(QStringLiteral("Click here to stop the MsAgent character from loading"));
    if (c.balloonCheck)
        c.balloonCheck->setToolTip(QStringLiteral("Click here to enable or disable the character word balloon"));
    if (c.soundEffectsCheck)
        c.soundEffectsCheck->setToolTip(QStringLiteral("Click here to enable or disable the characters sound effects"));
    if (c.hideCharacterCheck)
        c.hideCharacterCheck->setToolTip(QStringLiteral("Click here to make the character hide or show"));
    if (c.volumeBox) {
        c.volumeBox->setReadOnly(true);
        // Each call puts the stepper back to the top of its range, whatever volume is stored.
        c.volumeBox->setText(QStringLiteral("10"));
    }
    if (c.quieterButton)
        c.quieterButton->setText(QStringLiteral("<"));
    if (c.louderButton)
        c.louderButton->setText(QStringLiteral(">"));
    if (c.characterFileList)
        c.characterFileList->setToolTip(QStringLiteral("Select a new character from this list, then click on the Load button"));
    if (c.loadCharacterButton) {
        c.loadCharacterButton->setText(QStringLiteral("Load"));
        c.loadCharacterButton->setToolTip(
            QStringLiteral("When you have selected a character from the right hand list, click on the LOAD button"));
    }
}

void AgentOptions::chk_noagent_Click()
{
    if (m_controls.noCharacterCheck->isChecked()) {
        m_settings.set(settings::keys::noagent, kTrue);
        // The stored name must still be that of the loaded character here, as it is what picks the
        // one to unload.
        m_state.agent.unload(m_settings.get(settings::keys::character));
    } else {
        m_settings.set(settings::keys::noagent, kFalse);
        m_loader.load(m_settings.get(settings::keys::character));
    }
}

void AgentOptions::chk_balloon_Click()
{
    m_settings.set(settings::keys::balloon, m_controls.balloonCheck->isChecked() ? kTrue : kFalse);
    m_sayer.say(QStringLiteral("Okay!"));
}

void AgentOptions::chk_effects_Click()
{
    const bool on = m_controls.soundEffectsCheck->isChecked();
    m_settings.set(settings::keys::effects, on ? kTrue : kFalse);
    // With no live character only the setting is stored.
    if (platform::AgentCharacter* c = m_state.live())
        c->setSoundEffectsOn(on);
}

void AgentOptions::chk_hide_Click()
{
    // Only the setting changes here, and just the clearing of the box is answered aloud.
    if (m_controls.hideCharacterCheck->isChecked()) {
        m_settings.set(settings::keys::charhide, kTrue);
    } else {
        m_settings.set(settings::keys::charhide, kFalse);
        m_sayer.say(QStringLiteral("Okay!"));
    }
}

// Collects the characters that form a number, converts them and rounds down. "1 2x" gives 12,
// "1.2.3" stops at the second point and gives 1, and "-3.5" gives -4, since floor goes towards the
// lower number.
long long AgentOptions::wholeNumber(const QString& text)
{
    // As Val reads a number: blanks anywhere are skipped, reading stops at the first other character.
    QString digits;
    bool seenPoint = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        // A sign counts only before the first digit or point; a later one ends the reading, so
        // "5-3" is 5.
        if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && digits.isEmpty()) {
            // isDigit also accepts digits of other scripts, so the limit of 128 keeps to 0 to 9.
            digits += c;
        } else if (c.isDigit() && c.unicode() < 128) {
            digits += c;
        } else if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            digits += c;
        } else {
            break;
        }
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    // Empty text, or a lone sign or point, fails to convert and ends here as 0.
    if (!ok || !std::isfinite(value))
        return 0;
    // The clamp keeps the value within the range of long long, outside which the cast would be
    // undefined.
    return static_cast<long long>(std::floor(std::clamp(value, -1e15, 1e15)));
}

// Moves the volume by one step and stores and speaks the new number. A step that would leave 1 to
// 10 does nothing at all: from "10" a louder press returns early, while a quieter one writes "9".
// Text that is no number counts as 0, so louder gives "1".
void AgentOptions::stepVolume(int delta)
{
    QLineEdit* box = m_controls.volumeBox;
    const long long n = wholeNumber(box->text());
    if (delta < 0 ? !(n > 1) : !(n < 10))
        return;
    box->setText(QString::number(n + delta));
    m_settings.set(settings::keys::vol, box->text());
    // Stop comes before the new number is said, so that it cannot cut that number off.
    if (platform::AgentCharacter* c = m_state.live())
        c->Stop();
    m_sayer.say(box->text());
}

void AgentOptions::onQuieterButtonClicked() { stepVolume(-1); }
void AgentOptions::onLouderButtonClicked() { stepVolume(+1); }

QString AgentOptions::chosenFileName() const
{
    QListWidget* list = m_controls.characterFileList;
    // A list can have a current item that is not selected, so both are checked; otherwise the
    // result is empty.
    if (!list || !list->currentItem() || !list->currentItem()->isSelected())
        return {};
    return list->currentItem()->text();
}

void AgentOptions::onLoadCharacterButtonClicked()
{
    if (m_settings.get(settings::keys::noagent) == kTrue) {
        m_dialogs.messageBox(QStringLiteral("You have disable the MsAgent character. Please enable the character before "
                                            "trying to load a new one"),
                             platform::MsgIcon::Information, platform::MsgButtons::Ok);
        return;
    }
    const QString file = chosenFileName();
    // Covers the empty result of no selection as well as a one-character name.
    if (file.size() < 2) {
        m_sayer.say(QStringLiteral("You didnt select a character"));
        return;
    }
    // The name is cut at the first point: "abc.acs" is stored as "abc", and a name without a point
    // is kept whole.
    const qsizetype dot = file.indexOf(QLatin1Char('.'));
    const QString name = dot < 0 ? file : file.left(dot);
    // The unload has to come before the new name is stored, because the setting is where the old
    // name is read from.
    m_state.agent.unload(m_settings.get(settings::keys::character));
    m_settings.set(settings::keys::character, name);
    m_loader.load(m_settings.get(settings::keys::character));
    m_sayer.say(QStringLiteral("Welcome to Orvanto!"));
}

} // namespace character
