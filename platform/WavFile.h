#pragma once

#include "platform/PcmFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// A RIFF WAVE file's sound. Read from a file it is always 16-bit PCM, whatever the file's encoding.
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
    int bitsPerSample = 0; // 0 for encodings without a sample size
    qint64 frames = 0;
    bool extensible = false; // an extensible or 64-bit header rather than the plain one
    qint64 dataBytes = 0; // as far as the file really goes
    qint64 durationMs() const;
};

// The one reader and writer of WAV files (on libsndfile): prompts, recordings, speech and tests.
// Any encoding libsndfile decodes (PCM of any width, float, A-law, mu-law, ADPCM, extensible headers)
// reads as 16-bit PCM; a broken file is no sound.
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
    // A recorder killed before its header was written leaves bare samples: gives the file a header
    // in place, as format says the samples are (a trailing part of a frame is dropped).
    static bool addHeader(const QString& path, const PcmFormat& format);

    // Writes the 16-bit PCM files, all of one rate and channel count, one after the other into out as
    // one 16-bit PCM file. False, and no out, when one cannot be read or is of another format.
    static bool join(const QStringList& files, const QString& out);
};

} // namespace platform
