/*
 * Lets only http and https addresses through to the desktop's opener, and turns a failed result
 * into a message box.
 */
#include "update/WebLink.h"

#include <QUrl>

namespace update {

using platform::web::DesktopShell;

void WebLink::openWebPage(const QString& address)
{
    // Only a web address reaches the opener: anything else (a file, an option-like text) is no page.
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    // A bare "host/page" is refused too: without a scheme it parses as a relative path, leaving
    // scheme and host empty.
    const bool webAddress = url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                            && !url.host().isEmpty();
    // A refused address becomes Failed without calling the opener, so it shares the "URL FAILED"
    // box; results other than NoOpener and Failed show nothing.
    const DesktopShell::OpenResult result = webAddress ? m_desktop.openUrl(address) : DesktopShell::OpenResult::Failed;
    if (result == DesktopShell::OpenResult::NoOpener)
        m_dialogs.messageBox(QStringLiteral("Could not find associated browser!"), platform::MsgIcon::Exclamation,
                             platform::MsgButtons::Ok, QStringLiteral("BROWSER NOT FOUND"));
    else if (result == DesktopShell::OpenResult::Failed)
        m_dialogs.messageBox(QStringLiteral("Web Page not Opened"), platform::MsgIcon::Exclamation,
                             platform::MsgButtons::Ok, QStringLiteral("URL FAILED"));
}

} // namespace update
