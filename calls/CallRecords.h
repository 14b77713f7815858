#pragma once

#include "platform/Clock.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace calls {

// What the call road needs of the caller records: the call log, the contact directory, the
// caller pictures and popup, and the message store. The records subsystem may replace the
// default below with its own.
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
    virtual void checkmessages() = 0;
    // The first free new-message number from 1 to 98; 99 when every one is taken.
    virtual int nextNewMessageNumber() = 0;
};

// The records over the program folder's own files: calls.txt, directory.ini, the pictures and
// the new messages. Popup, counters and list refresh are hooks that do nothing when empty.
class FolderCallRecords : public CallRecords {
public:
    FolderCallRecords(QString programFolder, platform::Clock& clock) : m_folder(std::move(programFolder)), m_clock(clock) {}

    std::function<void()> refreshCallsList;
    std::function<void(const QString& picture, const QString& caption)> onShowPopup;
    std::function<void()> onClosePopup;
    std::function<void(int)> onNewCallCount;
    std::function<void()> onCheckmessages;

    void logCallers(const QStringList& callerTexts) override;
    void logKeyed(const QString& number) override;
    std::optional<QString> contactName(const QString& number) override;
    QString picturePath(const QString& number) override;
    void showPopup(const QString& picture, const QString& caption) override;
    void closePopup() override;
    void showNewCallCount(int count) override;
    void checkmessages() override;
    int nextNewMessageNumber() override;

    // The log line of one caller text at the clock's present time.
    QString logLine(const QString& callerText) const;

private:
    QString m_folder;
    platform::Clock& m_clock;
};

} // namespace calls
