#pragma once

#include <QString>

namespace platform::web {

// Finding and starting programs as the desktop does. Results above 32 mean success.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // The program that opens the given (existing) file; 2 when the file is missing, 31 when no
    // program is registered for its kind.
    virtual int FindExecutable(const QString& file, QString& program) = 0;
    // Starts program with the parameters as its one argument, unchanged.
    virtual int ShellExecute(const QString& operation, const QString& program, const QString& parameters) = 0;
    // Starts the program file at path in a normal window; false when it cannot be started.
    virtual bool startProgram(const QString& path) = 0;
};

} // namespace platform::web
