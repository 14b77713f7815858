#pragma once

#include "character/Say.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/sound/SoundOutput.h"
#include "records/CallLog.h"
#include "records/CallerPopup.h"
#include "records/Counters.h"
#include "records/Directory.h"
#include "records/GreetingSounds.h"
#include "records/MessageStore.h"
#include "records/Pictures.h"
#include "records/Playback.h"
#include "settings/SettingsStore.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>
#include <optional>

namespace records {

// The widgets the records drive, taken from the main window.
struct RecordsWidgets {
    QPlainTextEdit* recentCallsBox = nullptr;
    QPushButton* resetCallsButton = nullptr; // reset the call log
    QListWidget* contactsList = nullptr;
    QPushButton* addContactButton = nullptr; // add contact
    QPushButton* deleteContactButton = nullptr; // delete contact
    PicturesControls pictures;
    std::array<GreetingRow, 7> greetings{};
    CounterImages counters;
};

// Caller records and voice messages: what call handling and the main window use of them.
class Records {
public:
    struct Deps {
        platform::Clock& clock;
        platform::Dialogs& dialogs;
        character::Sayer& sayer;
        settings::SettingsStore& store;
        platform::SoundOutput& sound;
        QString programFolder;
        std::function<QString()> systemFolder;
        std::function<bool()> isBusy; // the play busy flag (the main window's hourglass)
        std::function<void(bool)> setBusy;
        std::function<void()> resetNewCallCount; // calls::CallState::newcallcount := 0
        std::function<void(const QString&)> openNotes; // opens notes.txt in a text editor, not waiting
        std::function<void()> beep;
    };
    Records(Deps deps, RecordsWidgets widgets);

    // Call log: append one line per caller text (one opening of the file), or the keyed number;
    // each then refreshes the calls list.
    void logCaller(const QStringList& callerTexts);
    void logKeyedNumber(const QString& keyedNumber);
    void fillCallsList() { m_log.fill(CallLog::Form::List); }

    // Contacts: the name of the first line holding number.
    std::optional<QString> lookupContact(const QString& number) const { return m_directory.lookup(number); }
    void loadContacts() { m_directory.loadContacts(); }

    // Pictures: the picture rule (own picture, else default.gif) and the stand-in.
    QString pictureOf(const QString& number) const { return m_pictures.pictureOf(number); }
    QString defaultPicture() const { return m_pictures.defaultPicture(); }
    // The caller popup (setPicture / setCaption / show / close).
    CallerPopup& display() { return m_popup; }
    void closePopup() { m_popup.close(); }

    // Messages: close up the new-message store (never past a recording under way), then recount and
    // show both counters.
    void checkMessages();
    // At start: puts right the sizes of every new message left open by an earlier run, removes those
    // without audio, and closes the store up.
    void tidyMessages();
    // Holds the first free new-message number for a recording from this caller and gives the file to
    // record into; empty when 1 to 98 are taken. The hold ends with releaseNewMessage.
    QString reserveNewMessage(const QString& callerNumber);
    void releaseNewMessage(const QString& file);
    void showNewCalls(int value) { m_counters.showNewCalls(value); }
    void resetNewCalls(); // resetNewCallsLink

    // Playback (playNewMessagesLink, playOldMessagesLink) and the PC's one sound (playFile).
    void playNewMessage() { m_playback.playNewMessage(); }
    void playOldMessage() { m_playback.playOldMessage(); }
    void playFile(const QString& path);

    CallLog& callLog() { return m_log; }
    Directory& directory() { return m_directory; }
    Pictures& pictures() { return m_pictures; }
    GreetingSounds& greetings() { return m_greetings; }
    Playback& playback() { return m_playback; }

private:
    Deps m_d;
    CallLog m_log;
    Directory m_directory;
    CallerPopup m_popup;
    Pictures m_pictures;
    Counters m_counters;
    GreetingSounds m_greetings;
    MessageHolds m_holds;
    Playback m_playback;
};

} // namespace records
