#pragma once

#include "platform/sound/SoundOutput.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// A RIFF WAVE file read into memory: PCM (8 to 32 bits), 32-bit float, A-law and mu-law.
struct WavSound {
    PcmFormat format;
    QByteArray data;
};

class WavFile {
public:
    static std::optional<WavSound> read(const QString& path);
    static std::optional<WavSound> parse(const QByteArray& bytes);
    // A plain PCM (or float, A-law, mu-law) file of the given sound.
    static QByteArray encode(const WavSound& sound);
    static bool write(const QString& path, const WavSound& sound);
};

} // namespace platform
