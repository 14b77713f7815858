#pragma once

#include <QString>

namespace platform::sip {

struct WavInfo {
    bool valid = false;
    bool pcm16 = false; // 16-bit PCM: plays as it is
    int sampleRate = 0;
    int channels = 0;
    qint64 frames = 0;
    qint64 durationMs() const { return sampleRate > 0 ? frames * 1000 / sampleRate : 0; }
};

// What the sound stack of the call needs to know about a sound file; invalid when it cannot be read.
WavInfo wavInfo(const QString& path);

// Writes a 16-bit PCM copy of src (same rate and channels) to dst. False when src cannot be decoded.
bool convertToPcm16(const QString& src, const QString& dst);

// Writes ms of silence as 8 kHz 16-bit mono.
bool writeSilence(const QString& path, int ms);

// A recording cut short leaves header sizes that do not match the file: sets the RIFF and data chunk
// sizes from the file's real length. False when it is no RIFF/WAVE file.
bool fixWavSizes(const QString& path);

} // namespace platform::sip
