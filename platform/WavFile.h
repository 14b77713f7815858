#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// A PCM sound as the telephone line carries it: 8,000 Hz, 16-bit, mono.
struct PcmSound {
    static constexpr int kRate = 8000;
    std::vector<int16_t> samples;
    qint64 durationMs() const { return qint64(samples.size()) * 1000 / kRate; }
};

// What a WAV file holds, as read from its header.
struct WavFormat {
    int formatTag = 0; // 1 = PCM
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    qint64 dataBytes = 0;
    qint64 durationMs() const;
};

// A small reader and writer of RIFF WAV files: enough for prompts, recordings and tests.
class WavFile {
public:
    // The format of a WAV file; nothing when it is missing or not a WAV file.
    static std::optional<WavFormat> readFormat(const QString& path);
    // The sound of an 8- or 16-bit PCM WAV of any rate and channel count, mixed to mono and
    // resampled to 8 kHz; nothing when it cannot be read.
    static std::optional<PcmSound> readAsLineSound(const QString& path);
    static std::optional<PcmSound> parseAsLineSound(const QByteArray& bytes);
    // An 8 kHz 16-bit mono WAV file's bytes.
    static QByteArray encode(const PcmSound& sound);
    // Writes path as an 8 kHz 16-bit mono WAV; false when it cannot be written.
    static bool write(const QString& path, const PcmSound& sound);
};

} // namespace platform
