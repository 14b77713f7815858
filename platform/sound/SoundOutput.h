#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// Raw PCM as the sound layer takes it: interleaved samples, little-endian.
struct PcmFormat {
    enum class Sample { U8, S16, S24, S32, Float32, ALaw, ULaw };
    Sample sample = Sample::S16;
    int rate = 22050;
    int channels = 1;

    int bytesPerFrame() const
    {
        const int width = (sample == Sample::S16) ? 2 : (sample == Sample::S24) ? 3
            : (sample == Sample::S32 || sample == Sample::Float32)              ? 4
                                                                                : 1;
        return width * channels;
    }
    qint64 durationMs(qint64 bytes) const
    {
        const qint64 perSecond = qint64(bytesPerFrame()) * rate;
        return perSecond > 0 ? bytes * 1000 / perSecond : 0;
    }
};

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
