/*
 * Builds the character's parts, joins them through one shared CharacterState and owns the engine
 * they talk to. The engine's two callbacks lead to the events object for as long as this object
 * lives. The small show, alert and stop calls go straight to the live character and do nothing
 * when there is none.
 */
#include "character/CharacterSubsystem.h"

#include "character/CharacterFolder.h"
#include "platform/character/EngineAgent.h"

namespace character {

namespace {

QString folderOf(settings::SystemUtilities& systemUtilities, const QString& programFolder)
{
    const QString folder = CharacterFolder::path(systemUtilities.systemFolder());
    // Seeding happens before the folder is returned, so an engine made on it starts with the
    // shipped characters in place.
    CharacterFolder::seed(programFolder, folder);
    return folder;
}

} // namespace

// Members are initialised in the header's order: the folder before the engine that reads it, the
// engine before the state that refers to it.
CharacterSubsystem::CharacterSubsystem(Deps deps)
    : m_folder(folderOf(deps.systemUtilities, deps.programFolder)),
      m_agent(deps.agent ? std::move(deps.agent) : platform::makeAgent(deps.clock, m_folder)),
      m_controls(deps.controls), m_state(*m_agent), m_speech(m_state, deps.settings, deps.clock),
      m_placement(m_state, deps.settings, deps.mainWindow, std::move(deps.screenMetrics)),
      m_loader(m_state, deps.settings, m_placement, m_controls),
      m_options(m_state, deps.settings, m_speech, m_loader, deps.dialogs, m_controls),
      m_events(m_state, m_speech, deps.clock, std::move(deps.unloadMainWindow)),
      m_startup(m_state, deps.settings, m_loader, m_placement, deps.clock)
{
    m_agent->onRequestComplete = [this](const platform::AgentRequest& r) { m_events.onCharacterRequestComplete(r); };
    m_agent->onCommand = [this](const QString& name) { m_events.onCharacterCommand(name); };
}

CharacterSubsystem::~CharacterSubsystem()
{
    // The callbacks capture this, and m_events is destroyed before m_agent, so a late event must
    // find nothing to call.
    m_agent->onRequestComplete = {};
    m_agent->onCommand = {};
}

void CharacterSubsystem::showCharacter()
{
    if (platform::AgentCharacter* c = m_state.live())
        c->Show();
}

void CharacterSubsystem::showAndAlert()
{
    if (platform::AgentCharacter* c = m_state.live()) {
        c->Show();
        c->Play(QStringLiteral("Alert"));
    }
}

void CharacterSubsystem::stopCharacter()
{
    if (platform::AgentCharacter* c = m_state.live())
        c->Stop();
}

} // namespace character
