#pragma once

#include "shell/MainWindowControls.h"
#include "shell/Twips.h"

namespace shell {

// Builds every control of the main window on form, placed in twips, with its object name, caption and
// tooltip; pictures come from the skin folder of the program folder. No behaviour is connected here.
MainWindowControls buildMainWindowControls(QWidget* form, const Twips& twips, const QString& programFolder);

// The tab captions of pageTabs, in order.
inline constexpr const char* kTabCaptions[8] = {"Calls", "Settings 1", "Settings 2", "Pictures",
                                                 "Audio", "Agent", "Directory", "About"};

} // namespace shell
