#pragma once

#include "calls/CallRecords.h"
#include "platform/Clock.h"

#include <functional>

namespace calls {

// A stand-in for the caller records in call-road tests: the same files in a scratch program folder
// (calls.txt, directory.ini, the pictures, the new messages); popup, counters and list refresh are
// hooks that do nothing when empty.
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
    QString reserveNewMessage(const QString& callerNumber) override;
    void releaseNewMessage(const QString&) override {}

    // The log line of one caller text at the clock's present time.
    QString logLine(const QString& callerText) const;

private:
    QString m_folder;
    platform::Clock& m_clock;
};

} // namespace calls
