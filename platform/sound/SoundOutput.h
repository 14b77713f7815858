#pragma once

#include "platform/PcmFormat.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// The PC's sound device: one sound at a time on the default output, never blocking the caller.
// A new play ends the sound before it. Several outputs may exist side by side; the server mixes them.
class SoundOutput {
public:
    using Done = std::function<void()>;
    virtual ~SoundOutput() = default;

    // Plays a WAV file; a missing or unreadable file plays nothing (the previous sound still ends).
    virtual void playWav(const QString& path) = 0;
    // Plays PCM. onDone runs once, on the UI thread and never inside this call, when the sound has
    // ended for whatever reason: played out, stopped, replaced by a newer sound, or not playable.
    virtual void playPcm(const QByteArray& data, const PcmFormat& format, Done onDone = {}) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

} // namespace platform
