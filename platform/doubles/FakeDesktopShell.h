#pragma once

#include "platform/web/DesktopShell.h"

#include <QFileInfo>
#include <QStringList>

namespace platform::web {

// The desktop for tests: a browser (or none), and a record of everything started.
class FakeDesktopShell final : public DesktopShell {
public:
    struct Started {
        QString program;
        QString parameters;
    };
    QString browser = QStringLiteral("/usr/bin/test-browser");
    bool browserStarts = true;
    bool programStarts = true;
    std::vector<Started> started;
    QStringList programsStarted;
    QStringList filesAsked;
    bool fileExistedWhenAsked = false;

    int FindExecutable(const QString& file, QString& program) override
    {
        filesAsked << file;
        fileExistedWhenAsked = QFileInfo::exists(file);
        if (!fileExistedWhenAsked)
            return 2;
        if (browser.isEmpty())
            return 31;
        program = browser;
        return 42;
    }
    int ShellExecute(const QString&, const QString& program, const QString& parameters) override
    {
        if (!browserStarts)
            return 2;
        started.push_back({program, parameters});
        return 42;
    }
    bool startProgram(const QString& path) override
    {
        programsStarted << path;
        return programStarts;
    }
};

} // namespace platform::web
