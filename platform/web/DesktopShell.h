#pragma once

#include <QString>

namespace platform::web {

// Opening addresses and starting programs as the desktop does, without waiting for them.
class DesktopShell {
public:
    enum class OpenResult {
        Opened, // handed to the desktop's opener
        NoOpener, // the desktop has no opener for web pages
        Failed, // the opener could not be started
    };
    virtual ~DesktopShell() = default;
    // Hands the address, as one argument, to the desktop's own opener, which picks the user's browser.
    virtual OpenResult openUrl(const QString& address) = 0;
    // Starts the program file at path in a normal window; false when it cannot be started.
    virtual bool startProgram(const QString& path) = 0;
};

} // namespace platform::web
