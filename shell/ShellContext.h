#pragma once

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "settings/SettingsStore.h"
#include "settings/SystemUtilities.h"

#include <QString>

#include <functional>

namespace shell {

// What the shell's windows are given by the program: the platform, the store, where it runs from,
// and how the process ends.
struct ShellContext {
    platform::Clock& clock;
    platform::Dialogs& dialogs;
    settings::SettingsStore& store;
    settings::SystemUtilities& systemUtilities;
    QString programFolder; // the folder of the executable, with data/ beside it
    QString executableName; // "orvanto"
    std::function<void()> endProcess; // ends the process at once
};

} // namespace shell
