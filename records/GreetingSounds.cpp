/*
 * Connects seven rows of buttons to previewing and choosing sound files. The row index ties
 * everything together: it selects the widgets, the path to play and the settings key to store
 * under, so the rows must come in the order of the keys. Neither play() nor change() checks the
 * index, which must be 0 to 6.
 */
#include "records/GreetingSounds.h"

#include "platform/Files.h"
#include "records/RecordFiles.h"
#include "settings/SettingsKeys.h"

namespace records {

GreetingSounds::GreetingSounds(platform::Dialogs& dialogs, character::Sayer& sayer, settings::SettingsStore& store,
                               QString programFolder, std::array<GreetingRow, 7> rows,
                               std::function<void(const QString&)> playFile,
                               std::function<void(const QString&)> openNotes)
    : m_dialogs(dialogs), m_sayer(sayer), m_store(store), m_folder(std::move(programFolder)), m_rows(rows),
      m_playFile(std::move(playFile)), m_openNotes(std::move(openNotes))
{
    for (int i = 0; i < 7; ++i) {
        const GreetingRow& r = m_rows[size_t(i)];
        if (r.play)
            QObject::connect(r.play, &QPushButton::clicked, r.play, [this, i] { play(i); });
        if (r.change)
            QObject::connect(r.change, &QPushButton::clicked, r.change, [this, i] { change(i); });
    }
}

void GreetingSounds::play(int row)
{
    // The path comes from the box, not from the settings; a row without a box passes an empty
    // path.
    const QLineEdit* box = m_rows[size_t(row)].path;
    if (m_playFile)
        m_playFile(box ? box->text() : QString());
}

void GreetingSounds::change(int row)
{
    if (m_openNotes)
        m_openNotes(fileIn(m_folder, QStringLiteral("notes.txt")));
    // Only the file chosen in this dialog: Cancel changes nothing.
    const QString chosen = m_dialogs.openFile(QStringLiteral("Wav files (*.wav)|*.wav"), {});
    // A cancelled dialog leaves both the stored setting and the box as they were.
    if (chosen.size() < 2) {
        m_sayer.say(QStringLiteral("You did not select a file!"));
        m_dialogs.messageBox(QStringLiteral("You didn`t select a file. Please try again!"),
                             platform::MsgIcon::Information, platform::MsgButtons::Ok, {});
        return;
    }
    // The choice is stored even for a row without a box.
    m_store.setAudio(settings::keys::kAudioKeys[size_t(row)], chosen);
    if (QLineEdit* box = m_rows[size_t(row)].path)
        box->setText(chosen);
}

} // namespace records
