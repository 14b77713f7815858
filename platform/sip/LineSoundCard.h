#pragma once

#include "platform/sip/CallAudio.h"

#include <memory>
#include <string>

namespace platform::sip {

// The SIP stack's sound card for the line: its capture side plays the line's CallAudio into the call,
// its playback side hands what the caller says to it. So the stack needs no file player, no recorder
// and no real sound device.
class LineSoundCard {
public:
    // Adds the card to the sound-card manager of the stack's media factory (an MSFactory); gives the
    // card's id, for the core's capture and playback devices, or "" when it could not.
    static std::string install(void* mediaFactory, std::shared_ptr<CallAudio> audio);
    // The factory is gone: its card is no longer made.
    static void uninstall(void* mediaFactory);
};

} // namespace platform::sip
