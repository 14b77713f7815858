#pragma once

#include "platform/Dialogs.h"
#include "platform/web/DesktopShell.h"

namespace update {

// Opens a web address in the user's browser through the desktop's opener, without waiting for it.
// Failures are told in boxes, never to the caller.
class WebLink {
public:
    WebLink(platform::web::DesktopShell& desktop, platform::Dialogs& dialogs) : m_desktop(desktop), m_dialogs(dialogs) {}
    void openWebPage(const QString& address);

private:
    platform::web::DesktopShell& m_desktop;
    platform::Dialogs& m_dialogs;
};

} // namespace update
