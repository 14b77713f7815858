#pragma once

#include "platform/web/DesktopShell.h"

#include <QStringList>

namespace platform::web {

// The desktop's default handler for the file's type (xdg-mime and its desktop entry's Exec line);
// programs are started with an argument list, never through a shell.
class XdgDesktopShell final : public DesktopShell {
public:
    int FindExecutable(const QString& file, QString& program) override;
    int ShellExecute(const QString& operation, const QString& program, const QString& parameters) override;
    bool startProgram(const QString& path) override;

    // The command of a desktop entry's Exec line, split, with field codes for files and URLs taken
    // out; the address is then the last argument.
    static QStringList execCommand(const QString& desktopEntryPath);
};

} // namespace platform::web
