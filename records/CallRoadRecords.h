/*
 * Passes the call road's requests on to the records object, nearly all of them one to one. Showing
 * the popup is the exception: it falls back to the default picture here. The records object is
 * held by reference and must outlive this one.
 */
#pragma once

#include "calls/CallRecords.h"
#include "records/Records.h"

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
        // A missing picture (withheld.gif among them) shows the default picture.
        if (!popup.setPicture(picturePath))
            popup.setPicture(m_records.defaultPicture());
        // Picture and caption are in place before the window appears. If the default picture
        // cannot be loaded either, the popup still opens with its caption, in the layout it
        // already had.
        popup.setCaption(caption);
        popup.show();
    }
    void closePopup() override { m_records.closePopup(); }
    void showNewCallCount(int count) override { m_records.showNewCalls(count); }
    void checkMessages() override { m_records.checkMessages(); }
    QString reserveNewMessage(const QString& callerNumber) override { return m_records.reserveNewMessage(callerNumber); }
    void releaseNewMessage(const QString& file) override { m_records.releaseNewMessage(file); }

private:
    Records& m_records;
};

} // namespace records
