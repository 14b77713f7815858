#pragma once

#include "character/AgentTabControls.h"
#include "character/CharacterLoader.h"
#include "character/CharacterState.h"
#include "character/Say.h"
#include "platform/Dialogs.h"
#include "settings/SettingsStore.h"

#include <QObject>

namespace character {

// The Agent tab: the four switches, the volume stepper and loading another character file.
class AgentOptions {
public:
    AgentOptions(CharacterState& state, settings::SettingsStore& settings, Sayer& sayer, CharacterLoader& loader,
                 platform::Dialogs& dialogs, const AgentTabControls& controls);
    ~AgentOptions();

    // The controls' own texts, tips and first values.
    void applyTexts();

    // The handlers, also run by ticking or clearing a box from code.
    void chk_noagent_Click();
    void chk_balloon_Click();
    void chk_effects_Click();
    void chk_hide_Click();
    void onQuieterButtonClicked();
    void onLouderButtonClicked();
    void onLoadCharacterButtonClicked();

    // Val() of the box's text, its whole-number part: leading blanks skipped, "abc" is 0.
    static long long wholeNumber(const QString& text);

private:
    void stepVolume(int delta);
    QString chosenFileName() const;

    CharacterState& m_state;
    settings::SettingsStore& m_settings;
    Sayer& m_sayer;
    CharacterLoader& m_loader;
    platform::Dialogs& m_dialogs;
    const AgentTabControls& m_controls;
    QObject m_connections;
};

} // namespace character
