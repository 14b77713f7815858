#pragma once

#include <QString>

namespace platform {

// A text handed to Speak, split into what is shown, what the synthesizer reads and the volume.
// Tags: \Vol=n\ (0 to 65535; without a number it changes nothing), \emp\ (stress on the next word),
// "\\" for a backslash. The other tag names of the character-speech convention are dropped unread;
// any other backslash is plain text.
struct SpeechText {
    QString display;    // plain text for the word balloon
    QString ssml;       // for the synthesizer; the text itself escaped, so it is only ever spoken
    int volume = 65535; // last \Vol\ tag

    static constexpr int kFullVolume = 65535;
    static SpeechText parse(const QString& text);
};

} // namespace platform
