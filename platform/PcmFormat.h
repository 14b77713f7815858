/*
 * Describes raw audio and converts a byte count into playing time.
 */
#pragma once

#include <QtGlobal>

namespace platform {

// Raw PCM: interleaved samples, little-endian.
struct PcmFormat {
    enum class Sample { U8, S16, S24, S32, Float32, ALaw, ULaw };
    Sample sample = Sample::S16;
    int rate = 22050;
    int channels = 1;

    int bytesPerSample() const
    {
        switch (sample) {
        case Sample::S16: return 2;
        case Sample::S24: return 3;
        case Sample::S32:
        case Sample::Float32: return 4;
        default: return 1;
        }
    }
    int bytesPerFrame() const { return bytesPerSample() * channels; }
    qint64 durationMs(qint64 bytes) const
    {
        const qint64 perSecond = qint64(bytesPerFrame()) * rate;
        // For 16-bit mono at 22050 Hz perSecond is 44100, so 88200 bytes last 2000 ms. Fractions
        // are dropped, and a zero rate or channel count gives 0 instead of dividing by zero.
        return perSecond > 0 ? bytes * 1000 / perSecond : 0;
    }
};

} // namespace platform
