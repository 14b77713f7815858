#pragma once

#include "character/Say.h"
#include "platform/Dialogs.h"
#include "records/Counters.h"
#include "records/MessageStore.h"
#include "records/Pictures.h"

#include <QString>

#include <functional>

namespace records {

// Plays voice messages on the PC: the oldest new message (playNewMessagesLink) and old message 1 (playOldMessagesLink).
// Messages are played from the copy temp.wav; a message whose rename, move or deletion fails stays
// where it was, under its number, and its store is not closed up over it.
class Playback {
public:
    struct Deps {
        platform::Dialogs& dialogs;
        character::Sayer& sayer;
        Pictures& pictures;
        Counters& counters;
        std::function<void(const QString&)> playFile;
        std::function<QString()> systemFolder;
        std::function<bool()> isBusy; // the play busy flag (hourglass)
        std::function<void(bool)> setBusy;
        std::function<void()> resetNewCallCount; // newcallcount := 0
        QString programFolder;
        const MessageHolds* holds = nullptr; // recordings under way: never played, never passed
    };
    explicit Playback(Deps deps);

    void playNewMessage(); // playNewMessagesLink
    void playOldMessage(); // playOldMessagesLink

    // The desktop folder and the first free message<k>.wav number there (1001 when 1 to 1000 exist).
    QString desktopFolder() const;
    int keptMessageNumber() const;

private:
    bool copyToTemp(const QString& message) const;
    void finish();
    // Says what did not happen and shows it in a box, so it is learnt with the character switched off.
    void tellFailure(const QString& spoken, const QString& shown);

    Deps m_d;
};

} // namespace records
