#pragma once

#include "character/Say.h"
#include "platform/Dialogs.h"
#include "settings/SettingsStore.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include <array>
#include <functional>

namespace records {

// One row of the greeting sounds page: the locked path box and its two buttons.
struct GreetingRow {
    QLineEdit* path = nullptr;
    QPushButton* play = nullptr;
    QPushButton* change = nullptr;
};

// The Audio page: seven rows in the order of keys::kAudioKeys; Play previews, Change chooses and stores.
class GreetingSounds {
public:
    GreetingSounds(platform::Dialogs& dialogs, character::Sayer& sayer, settings::SettingsStore& store,
                   QString programFolder, std::array<GreetingRow, 7> rows,
                   std::function<void(const QString&)> playFile, std::function<void(const QString&)> openNotes);

    void play(int row);
    void change(int row);

private:
    platform::Dialogs& m_dialogs;
    character::Sayer& m_sayer;
    settings::SettingsStore& m_store;
    QString m_folder;
    std::array<GreetingRow, 7> m_rows;
    std::function<void(const QString&)> m_playFile;
    std::function<void(const QString&)> m_openNotes;
};

} // namespace records
