/*
 * Converts between WAV bytes and a WavSound: read() loads a file and passes it to parse(), and
 * write() stores what encode() builds. parse() walks the RIFF chunks, skips those it does not
 * know, and stops at the first data chunk, which must come after the format chunk. Input it cannot
 * take gives an empty optional rather than a partial sound.
 */
#include "platform/sound/WavFile.h"

#include <QFile>
#include <QtEndian>

namespace platform {

namespace {

quint16 le16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 le32(const char* p) { return qFromLittleEndian<quint32>(p); }

void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Maps a format tag and bit width to a sample type. Width matters as much as tag: tag 3 with 64
// bits is refused, since only 32-bit floats have a Sample value.
std::optional<PcmFormat::Sample> sampleOf(quint16 tag, quint16 bits)
{
    using S = PcmFormat::Sample;
    switch (tag) {
    case 1:
        if (bits == 8)
            return S::U8;
        if (bits == 16)
            return S::S16;
        if (bits == 24)
            return S::S24;
        if (bits == 32)
            return S::S32;
        return std::nullopt;
    case 3:
        return bits == 32 ? std::optional(S::Float32) : std::nullopt;
    case 6:
        return bits == 8 ? std::optional(S::ALaw) : std::nullopt;
    case 7:
        return bits == 8 ? std::optional(S::ULaw) : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<WavSound> WavFile::read(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Prompts and messages are small; a file of hundreds of megabytes is not a sound we play.
    if (file.size() > 512LL * 1024 * 1024)
        return std::nullopt;
    return parse(file.readAll());
}

std::optional<WavSound> WavFile::parse(const QByteArray& bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<PcmFormat> format;
    qint64 pos = 12;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const qint64 size = le32(bytes.constData() + pos + 4);
        const qint64 body = pos + 8;
        // A chunk that claims more than the file holds is cut to what is there, so a truncated
        // recording still plays up to its end.
        const qint64 available = std::min<qint64>(size, bytes.size() - body);
        if (id == "fmt ") {
            if (available < 16)
                return std::nullopt;
            const char* f = bytes.constData() + body;
            quint16 tag = le16(f);
            const quint16 channels = le16(f + 2);
            const quint32 rate = le32(f + 4);
            const quint16 bits = le16(f + 14);
            if (tag == 0xFFFE && available >= 26)
                tag = le16(f + 24); // the sub-format GUID begins with the plain format tag
            const auto sample = sampleOf(tag, bits);
            // At least one channel also keeps the frame size below above zero, and the upper rate
            // limit keeps the value within int.
            if (!sample || channels < 1 || channels > 8 || rate < 1000 || rate > 384000)
                return std::nullopt;
            format = PcmFormat{*sample, int(rate), int(channels)};
        } else if (id == "data") {
            if (!format)
                return std::nullopt;
            const int frame = format->bytesPerFrame();
            // Drops a partial last frame: 24-bit stereo has 6-byte frames, so 1000 available bytes
            // give 996.
            const qint64 usable = available - available % frame;
            return WavSound{*format, bytes.mid(body, usable)};
        }
        // Chunks are padded to an even length, and the size field leaves the pad out. A chunk at
        // 12 with size 5 has its body at 20, and the next starts at 26. In 64 bits, a size near 4
        // GiB cannot wrap and send the loop backwards.
        pos = body + size + (size & 1);
    }
    return std::nullopt;
}

QByteArray WavFile::encode(const WavSound& sound)
{
    using S = PcmFormat::Sample;
    const PcmFormat& f = sound.format;
    quint16 tag = 1;
    if (f.sample == S::Float32)
        tag = 3;
    else if (f.sample == S::ALaw)
        tag = 6;
    else if (f.sample == S::ULaw)
        tag = 7;
    const quint16 blockAlign = quint16(f.bytesPerFrame());
    // Needs at least one channel, as it divides by the count: 24-bit stereo has blockAlign 6, and
    // 6 / 2 * 8 gives 24.
    const quint16 bits = quint16(blockAlign / f.channels * 8);
    QByteArray out;
    out.reserve(44 + sound.data.size());
    out.append("RIFF");
    // The 36 is the header after this field: 4 bytes of WAVE, 24 of the format chunk and 8 of the
    // data chunk's own header.
    put32(out, quint32(36 + sound.data.size()));
    out.append("WAVEfmt ");
    put32(out, 16);
    put16(out, tag);
    put16(out, quint16(f.channels));
    put32(out, quint32(f.rate));
    put32(out, quint32(f.rate) * blockAlign);
    put16(out, blockAlign);
    put16(out, bits);
    out.append("data");
    put32(out, quint32(sound.data.size()));
    out.append(sound.data);
    // Pads an odd data chunk to an even length; the size written above leaves the pad out, so
    // parse() does not take it for a sample.
    if (sound.data.size() & 1)
        out.append('\0');
    return out;
}

bool WavFile::write(const QString& path, const WavSound& sound)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(encode(sound)) >= 0 && file.flush();
}

} // namespace platform
