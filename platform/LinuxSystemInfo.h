#pragma once

#include "platform/SystemInfo.h"

namespace platform {

class LinuxSystemInfo final : public SystemInfo {
public:
    // routeFiles default to /proc/net/route and /proc/net/ipv6_route; dataFolder to the user's data folder.
    explicit LinuxSystemInfo(QString dataFolder = {}, QString ipv4Routes = QStringLiteral("/proc/net/route"),
                             QString ipv6Routes = QStringLiteral("/proc/net/ipv6_route"));

    bool isOnline() override;
    QString systemFolder() override;

    // The user's desktop folder as xdg-user-dirs names it (user-dirs.dirs), else ~/Desktop.
    static QString desktopFolder();

private:
    QString m_dataFolder;
    QString m_ipv4Routes;
    QString m_ipv6Routes;
    bool m_prepared = false;
};

} // namespace platform
