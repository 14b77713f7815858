#pragma once

#include "records/Records.h"
#include "shell/MainWindowControls.h"
#include "shell/Ports.h"

namespace shell {

// The main window's records port over the caller records, bound once they exist.
class RecordsPortAdapter final : public RecordsPort {
public:
    void bind(records::Records* records) { m_records = records; }

    void tidyMessages() override
    {
        if (m_records)
            m_records->tidyMessages();
    }
    void checkMessages() override
    {
        if (m_records)
            m_records->checkMessages();
    }
    void fillCallsList() override
    {
        if (m_records)
            m_records->fillCallsList();
    }
    void loadContacts() override
    {
        if (m_records)
            m_records->loadContacts();
    }

private:
    records::Records* m_records = nullptr;
};

// The widgets of the main window that the records drive.
records::RecordsWidgets recordsWidgets(const MainWindowControls& c);
// The strip's action labels: playNewMessagesLink and playOldMessagesLink play messages, resetNewCallsLink resets the new-calls counter.
void connectRecordsLabels(const StripControls& strip, records::Records& records);

} // namespace shell
