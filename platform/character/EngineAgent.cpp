/*
 * Keeps the loaded characters by name, all sharing one sound output and one synthesizer, and shows
 * an options sheet about the one loaded last. load() reads a file from the character folder and
 * gives the new character hooks that pass its events on to this agent's callbacks. Characters are
 * handed out as shared pointers, so a caller may hold one after it has left the map; for this
 * reason a character is unloaded, which ends its work, before the map lets go of it.
 */
#include "platform/character/EngineAgent.h"

#include "platform/Files.h"
#include "platform/character/EngineCharacter.h"
#include "platform/sound/PulseSoundOutput.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace platform {

EngineAgent::EngineAgent(Clock& clock, QString characterFolder, std::unique_ptr<SoundOutput> sound,
                         std::unique_ptr<SpeechSynthesizer> synth)
    : m_clock(clock), m_folder(std::move(characterFolder)), m_sound(std::move(sound)), m_synth(std::move(synth))
{
}

EngineAgent::~EngineAgent()
{
    // A character that a caller still holds keeps references to the sound output and synthesizer
    // owned here. Unloading it first makes it refuse new requests, so it has no more use for them
    // once they are gone.
    for (auto& [name, c] : m_characters)
        c->unload();
    m_characters.clear();
    if (m_sheet)
        delete m_sheet.data();
}

bool EngineAgent::load(const QString& name, const QString& file)
{
    // The file is a name inside the character folder, never a path of its own.
    if (name.isEmpty() || m_characters.count(name) || file.isEmpty() || file.contains(QLatin1Char('/'))
        || file.contains(QLatin1Char('\\')) || file == QLatin1String(".") || file == QLatin1String(".."))
        return false;
    const auto path = Files::findExisting(Files::join(m_folder, file));
    if (!path)
        return false;
    auto data = CharacterFile::read(*path);
    if (!data)
        return false;
    // Expires with the agent. The hooks test it because a character's posted events can arrive
    // after the agent is gone.
    std::weak_ptr<bool> alive = m_alive;
    EngineCharacter::Hooks hooks;
    // Needs no such test: a character asks for an id only while it is not unloaded, and the
    // destructor unloads them all. The counter is shared, so ids are unique across characters, and
    // it starts at 1 because 0 stands for a refused request.
    hooks.nextRequestId = [this] { return m_nextRequest++; };
    hooks.requestComplete = [this, alive](const AgentRequest& r) {
        if (!alive.expired() && onRequestComplete)
            onRequestComplete(r);
    };
    hooks.command = [this, alive](const QString& command) {
        if (!alive.expired() && onCommand)
            onCommand(command);
    };
    m_characters.emplace(name, std::make_shared<EngineCharacter>(m_clock, std::move(*data), *m_sound, *m_synth,
                                                                  std::move(hooks)));
    m_lastLoaded = name;
    return true;
}

std::shared_ptr<AgentCharacter> EngineAgent::character(const QString& name)
{
    const auto it = m_characters.find(name);
    return it == m_characters.end() ? nullptr : it->second;
}

void EngineAgent::unload(const QString& name)
{
    const auto it = m_characters.find(name);
    if (it == m_characters.end())
        return;
    it->second->unload();
    m_characters.erase(it);
    if (m_sheet && m_sheet->isVisible())
        fillPropertySheet();
}

void EngineAgent::setPropertySheetVisible(bool visible)
{
    if (!visible) {
        if (m_sheet)
            m_sheet->hide();
        return;
    }
    if (!m_sheet) {
        m_sheet = new QDialog(nullptr, Qt::WindowStaysOnTopHint);
        // Closing the sheet deletes it and clears the QPointer, so the next call builds a new one;
        // hiding it above keeps it for reuse.
        m_sheet->setAttribute(Qt::WA_DeleteOnClose);
        m_sheet->setWindowTitle(QStringLiteral("Character Options"));
        auto* layout = new QVBoxLayout(m_sheet);
        // The form must be the first item in the layout, since fillPropertySheet() finds it at
        // index 0.
        layout->addLayout(new QFormLayout);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, m_sheet);
        QObject::connect(buttons, &QDialogButtonBox::rejected, m_sheet, &QDialog::close);
        layout->addWidget(buttons);
    }
    fillPropertySheet();
    m_sheet->show();
    m_sheet->raise();
}

bool EngineAgent::propertySheetVisible() const { return m_sheet && m_sheet->isVisible(); }

// Rebuilds the rows from scratch; m_sheet must exist. Only the last loaded name is looked up, so
// the sheet says "none loaded" once that character is unloaded.
void EngineAgent::fillPropertySheet()
{
    auto* form = qobject_cast<QFormLayout*>(m_sheet->layout()->itemAt(0)->layout());
    while (form->rowCount() > 0)
        form->removeRow(0);
    auto row = [form](const QString& label, const QString& value) {
        auto* text = new QLabel(value);
        // The name and description come from the character file; without this QLabel would render
        // text that looks like markup as rich text.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        form->addRow(label, text);
    };
    const auto it = m_characters.find(m_lastLoaded);
    if (it == m_characters.end()) {
        row(QStringLiteral("Character:"), QStringLiteral("none loaded"));
    } else {
        const EngineCharacter& c = *it->second;
        row(QStringLiteral("Character:"), c.file().name);
        row(QStringLiteral("Description:"), c.Description());
        row(QStringLiteral("Size:"), QStringLiteral("%1 x %2 pixels").arg(c.Width()).arg(c.Height()));
        row(QStringLiteral("Voice:"), QStringLiteral("espeak-ng, language %1, %2 words a minute")
                                          .arg(c.file().voice.language)
                                          .arg(c.file().voice.rate));
        row(QStringLiteral("Sound effects:"), c.soundEffectsOn() ? QStringLiteral("on") : QStringLiteral("off"));
    }
    row(QStringLiteral("Speech input:"), QStringLiteral("not available; use the character's right-click menu"));
    row(QStringLiteral("Character folder:"), m_folder);
}

std::unique_ptr<Agent> makeAgent(Clock& clock, const QString& characterFolder)
{
    return std::make_unique<EngineAgent>(clock, characterFolder, makeSoundOutput(clock, QStringLiteral("Character speech")),
                                         std::make_unique<EspeakSynthesizer>());
}

} // namespace platform
