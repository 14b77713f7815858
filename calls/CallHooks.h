#pragma once

#include <functional>

namespace calls {

// What call handling needs from windows and subsystems built elsewhere. Each hook may be left
// empty: its step is then skipped.
struct CallHooks {
    std::function<void()> checkmessages; // recount and show the message counters
    std::function<void()> closeDisplay; // unload the caller popup CallerPopup
    std::function<void()> closePickup; // unload the caller-waiting window CallerWaitingWindow
    std::function<void(bool busy)> setBusyPointer; // hourglass (true) or default pointer on the main window
    std::function<void()> endProcess; // end at once, without the shut-down
};

} // namespace calls
