#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace calls {

// What the call road needs of the caller records: the call log, the contact directory, the
// caller pictures and popup, and the message store.
class CallRecords {
public:
    virtual ~CallRecords() = default;

    // Appends one call-log line per caller text ("Withheld", a number, a name), opening the log
    // once, and refreshes the calls list.
    virtual void logCallers(const QStringList& callerTexts) = 0;
    // Appends the line of a number the caller keyed, and refreshes the calls list.
    virtual void logKeyed(const QString& number) = 0;
    // The contact name of the first directory line holding number; nothing when none does.
    virtual std::optional<QString> contactName(const QString& number) = 0;
    // The caller's picture, or the default picture when it has none.
    virtual QString picturePath(const QString& number) = 0;
    virtual void showPopup(const QString& picturePath, const QString& caption) = 0;
    virtual void closePopup() = 0;
    virtual void showNewCallCount(int count) = 0;
    virtual void checkMessages() = 0;
    // Holds the first free new-message number for a recording from this caller and gives the file to record into
    // (in the program folder); the number stays held, and no close-up of the store passes it, until
    // releaseNewMessage. Empty when every number from 1 to 98 is taken.
    virtual QString reserveNewMessage(const QString& callerNumber) = 0;
    // The recording into file has ended (with or without audio, the caller gone or not): the hold ends.
    virtual void releaseNewMessage(const QString& file) = 0;
};

} // namespace calls
