#pragma once

#include "platform/web/DesktopShell.h"

#include <QStringList>

namespace platform::web {

// The desktop for tests: an opener (or none, or one that fails), and a record of everything started.
class FakeDesktopShell final : public DesktopShell {
public:
    OpenResult openResult = OpenResult::Opened;
    bool programStarts = true;
    QStringList opened;
    QStringList programsStarted;

    OpenResult openUrl(const QString& address) override
    {
        if (openResult == OpenResult::Opened)
            opened << address;
        return openResult;
    }
    bool startProgram(const QString& path) override
    {
        programsStarted << path;
        return programStarts;
    }
};

} // namespace platform::web
