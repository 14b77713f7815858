#pragma once

#include "platform/Dialogs.h"
#include "platform/web/DesktopShell.h"

namespace update {

// Opens a web address in the user's browser: the program that opens a throw-away page, started
// with the address. Failures are told in boxes, never to the caller.
class Linkup {
public:
    Linkup(platform::web::DesktopShell& desktop, platform::Dialogs& dialogs, QString homeFolder)
        : m_desktop(desktop), m_dialogs(dialogs), m_home(std::move(homeFolder))
    {
    }
    void linkup(const QString& address);
    QString tempPage() const;

private:
    platform::web::DesktopShell& m_desktop;
    platform::Dialogs& m_dialogs;
    QString m_home;
};

} // namespace update
