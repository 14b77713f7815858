#pragma once

#include "calls/CallRecords.h"
#include "records/Records.h"

#include <QFileInfo>

namespace records {

// The caller records as the call road asks for them.
class CallRoadRecords final : public calls::CallRecords {
public:
    explicit CallRoadRecords(Records& records) : m_records(records) {}

    void logCallers(const QStringList& callerTexts) override { m_records.logCaller(callerTexts); }
    void logKeyed(const QString& number) override { m_records.logKeyedNumber(number); }
    std::optional<QString> contactName(const QString& number) override { return m_records.lookupContact(number); }
    QString picturePath(const QString& number) override { return m_records.pictureOf(number); }
    void showPopup(const QString& picturePath, const QString& caption) override
    {
        CallerPopup& popup = m_records.display();
        popup.setPicture(picturePath);
        popup.setCaption(caption);
        popup.show();
    }
    void closePopup() override { m_records.closeDisplay(); }
    void showNewCallCount(int count) override { m_records.showNewCalls(count); }
    void checkmessages() override { m_records.checkmessages(); }
    QString reserveNewMessage(const QString& callerNumber) override
    {
        const auto n = m_records.freeNewMessageNumber();
        if (!n)
            return {};
        // "." ends the caller field of a message name, and the whole name must fit in 255 bytes.
        QString caller = QString(callerNumber).replace(QLatin1Char('.'), QLatin1Char('_'));
        while (QFileInfo(m_records.newMessagePath(*n, caller)).fileName().toUtf8().size() > 255)
            caller.chop(1);
        return m_records.newMessagePath(*n, caller);
    }
    void releaseNewMessage(const QString&) override {}

private:
    Records& m_records;
};

} // namespace records
