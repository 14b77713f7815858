#pragma once

#include "platform/PcmFormat.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// A RIFF WAVE file's sound: PCM (8 to 32 bits), 32-bit float, A-law or mu-law.
struct WavSound {
    PcmFormat format;
    QByteArray data;
    qint64 durationMs() const { return format.durationMs(data.size()); }
};

// A sound as the telephone line carries it: 8,000 Hz, 16-bit, mono.
struct PcmSound {
    static constexpr int kRate = 8000;
    std::vector<int16_t> samples;
    qint64 durationMs() const { return qint64(samples.size()) * 1000 / kRate; }
};

// What a WAV file's header says.
struct WavFormat {
    int formatTag = 0; // 1 = PCM
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    qint64 dataBytes = 0; // as far as the file really goes
    qint64 durationMs() const;
};

// The one reader and writer of WAV files: prompts, recordings, speech and tests.
class WavFile {
public:
    // The header of a WAV file; nothing when it is missing or not a WAV file.
    static std::optional<WavFormat> readFormat(const QString& path);

    // The sound of a WAV file in its own format; nothing when it cannot be read or decoded.
    static std::optional<WavSound> read(const QString& path);
    static std::optional<WavSound> parse(const QByteArray& bytes);
    static QByteArray encode(const WavSound& sound);
    static bool write(const QString& path, const WavSound& sound);

    // The same sound as 16-bit PCM, same rate and channels.
    static WavSound toPcm16(const WavSound& sound);

    // The line's sound: mixed to mono and resampled to 8 kHz 16-bit.
    static PcmSound toLineSound(const WavSound& sound);
    static std::optional<PcmSound> readAsLineSound(const QString& path);
    static std::optional<PcmSound> parseAsLineSound(const QByteArray& bytes);
    // An 8 kHz 16-bit mono WAV file's bytes.
    static QByteArray encode(const PcmSound& sound);
    static bool write(const QString& path, const PcmSound& sound);

    // A recorder that ended without closing leaves sizes that do not match the file: sets the RIFF and
    // data chunk sizes from the file's real length. False when it is no RIFF/WAVE file.
    static bool repairSizes(const QString& path);
    // The bytes of sound the file really holds (0 for a header only); -1 when it is no WAV file.
    static qint64 audioBytes(const QString& path);
};

} // namespace platform
