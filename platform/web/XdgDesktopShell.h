#pragma once

#include "platform/web/DesktopShell.h"

#include <QString>

namespace platform::web {

// The desktop's own opener (xdg-open, which asks the portal or the desktop for the user's browser),
// started detached with the address as its one argument; programs are started with an argument
// list, never through a shell.
class XdgDesktopShell final : public DesktopShell {
public:
    explicit XdgDesktopShell(QString opener = QStringLiteral("xdg-open")) : m_opener(std::move(opener)) {}
    OpenResult openUrl(const QString& address) override;
    bool startProgram(const QString& path) override;

private:
    QString m_opener;
};

} // namespace platform::web
