#pragma once

#include "platform/Clock.h"
#include "platform/character/Agent.h"
#include "platform/character/Synthesizer.h"
#include "platform/sound/SoundOutput.h"

#include <QPointer>

#include <map>

class QDialog;

namespace platform {

class EngineCharacter;

// Our character engine: loads *.acs characters from the character folder and raises their events.
// Voice commands are not listened for: a command's voice grammar is kept, and only its caption in
// the character's right-click menu raises Command.
class EngineAgent final : public Agent {
public:
    EngineAgent(Clock& clock, QString characterFolder, std::unique_ptr<SoundOutput> sound,
                std::unique_ptr<SpeechSynthesizer> synth);
    ~EngineAgent() override;

    bool load(const QString& name, const QString& file) override;
    std::shared_ptr<AgentCharacter> character(const QString& name) override;
    void unload(const QString& name) override;
    void setPropertySheetVisible(bool visible) override;
    bool propertySheetVisible() const override;

    QString characterFolder() const { return m_folder; }

private:
    void fillPropertySheet();

    Clock& m_clock;
    QString m_folder;
    std::unique_ptr<SoundOutput> m_sound;
    std::unique_ptr<SpeechSynthesizer> m_synth;
    struct NoCase {
        bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
    };
    std::map<QString, std::shared_ptr<EngineCharacter>, NoCase> m_characters;
    QString m_lastLoaded;
    quint64 m_nextRequest = 1;
    QPointer<QDialog> m_sheet;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The program's engine: characters from characterFolder, speech through espeak-ng on the default
// sound output (or silently, in the same time, without a sound server).
std::unique_ptr<Agent> makeAgent(Clock& clock, const QString& characterFolder);

} // namespace platform
