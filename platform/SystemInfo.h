#pragma once

#include <QString>

namespace platform {

// What the program asks of the machine itself.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // True when the machine has a route to the outside (a default route on a non-loopback interface).
    virtual bool isOnline() = 0;
    // The per-user system folder that stands in for the Windows directory: it holds msagent/chars
    // (the character folder) and desktop (the user's desktop folder). Created on first use.
    virtual QString systemFolder() = 0;
};

} // namespace platform
