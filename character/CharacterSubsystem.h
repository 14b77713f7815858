#pragma once

#include "character/AgentOptions.h"
#include "character/AgentTabControls.h"
#include "character/CharacterEvents.h"
#include "character/CharacterLoader.h"
#include "character/CharacterState.h"
#include "character/Placement.h"
#include "character/Speech.h"
#include "character/StartupCharacter.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/character/Agent.h"
#include "settings/SettingsStore.h"
#include "settings/SystemUtilities.h"

#include <functional>
#include <memory>

class QWidget;

namespace character {

// The desktop character as the main window holds it: the engine, say, placeCharacter,
// idleTimer, the load sequence, the commands and the Agent tab.
class CharacterSubsystem {
public:
    struct Deps {
        platform::Clock& clock;
        settings::SettingsStore& settings;
        settings::SystemUtilities& systemUtilities;
        platform::Dialogs& dialogs;
        QWidget* mainWindow;       // placeCharacter reads its geometry
        AgentTabControls controls; // the Agent tab's widgets
        QString programFolder;     // holds characters/*.acs, which seed the character folder
        std::function<void()> unloadMainWindow; // the character's exit command
        std::unique_ptr<platform::Agent> agent = nullptr;  // null: our engine on the character folder
        std::function<ScreenMetrics()> screenMetrics = {}; // null: the main window's screen
    };

    explicit CharacterSubsystem(Deps deps);
    ~CharacterSubsystem();

    // What the rest of the program uses.
    Sayer& sayer() { return m_speech; }
    void say(const QString& text) { m_speech.say(text); }
    void placeCharacter() { m_placement.placeCharacter(); }
    // Start-up's character step: the character and its two waits.
    void startupCharacterStep() { m_startup.run(); }
    // A call: the ring shows the character and plays "Alert"; the caller ID only shows it.
    void showCharacter();
    void showAndAlert();
    // Stops whatever the character says or plays (the other steppers of the option pages).
    void stopCharacter();

    QString characterFolder() const { return m_folder; }
    CharacterState& state() { return m_state; }
    AgentOptions& options() { return m_options; }
    CharacterEvents& events() { return m_events; }
    Speech& speech() { return m_speech; }
    platform::Agent& agent() { return *m_agent; }

private:
    QString m_folder;
    std::unique_ptr<platform::Agent> m_agent;
    AgentTabControls m_controls;
    CharacterState m_state;
    Speech m_speech;
    Placement m_placement;
    CharacterLoader m_loader;
    AgentOptions m_options;
    CharacterEvents m_events;
    StartupCharacter m_startup;
};

} // namespace character
