#include "platform/WavFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

using Sample = PcmFormat::Sample;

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

// Prompts and messages are small; a file of hundreds of megabytes is not a sound we play.
constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;

struct Chunks {
    WavFormat header;
    quint16 tag = 0; // the plain tag, also for WAVE_FORMAT_EXTENSIBLE
    qint64 dataOffset = 0;
};

// Walks the RIFF chunks of bytes (the head of a file of fileSize bytes) up to the data chunk.
std::optional<Chunks> walk(const QByteArray& bytes, qint64 fileSize)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    Chunks out;
    bool haveFmt = false;
    qint64 pos = 12;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const qint64 size = le32(bytes.constData() + pos + 4);
        const qint64 body = pos + 8;
        if (id == "fmt ") {
            const qint64 available = std::min<qint64>(size, bytes.size() - body);
            if (available < 16)
                return std::nullopt;
            const char* f = bytes.constData() + body;
            out.header.formatTag = le16(f);
            out.header.channels = le16(f + 2);
            out.header.sampleRate = int(le32(f + 4));
            out.header.bitsPerSample = le16(f + 14);
            out.tag = quint16(out.header.formatTag);
            if (out.tag == 0xFFFE && available >= 26)
                out.tag = le16(f + 24); // the sub-format GUID begins with the plain tag
            haveFmt = true;
        } else if (id == "data") {
            if (!haveFmt || out.header.channels <= 0 || out.header.sampleRate <= 0 || out.header.bitsPerSample <= 0)
                return std::nullopt;
            out.dataOffset = body;
            // A recorder that died before fixing its sizes leaves them wrong: trust the file's end.
            out.header.dataBytes = std::max<qint64>(0, std::min<qint64>(size, fileSize - body));
            return out;
        }
        pos = body + size + (size & 1);
    }
    return std::nullopt;
}

std::optional<Sample> sampleOf(quint16 tag, int bits)
{
    switch (tag) {
    case 1:
        if (bits == 8)
            return Sample::U8;
        if (bits == 16)
            return Sample::S16;
        if (bits == 24)
            return Sample::S24;
        if (bits == 32)
            return Sample::S32;
        return std::nullopt;
    case 3: return bits == 32 ? std::optional(Sample::Float32) : std::nullopt;
    case 6: return bits == 8 ? std::optional(Sample::ALaw) : std::nullopt;
    case 7: return bits == 8 ? std::optional(Sample::ULaw) : std::nullopt;
    default: return std::nullopt;
    }
}

int16_t alaw(quint8 v)
{
    v ^= 0x55;
    int t = (v & 0x0F) << 4;
    const int seg = (v & 0x70) >> 4;
    t = seg == 0 ? t + 8 : seg == 1 ? t + 0x108 : (t + 0x108) << (seg - 1);
    return int16_t((v & 0x80) ? t : -t);
}

int16_t ulaw(quint8 v)
{
    v = quint8(~v);
    int t = ((v & 0x0F) << 3) + 0x84;
    t <<= (v & 0x70) >> 4;
    return int16_t((v & 0x80) ? (0x84 - t) : (t - 0x84));
}

// One sample as a 16-bit value.
int16_t sample16(Sample s, const char* p)
{
    switch (s) {
    case Sample::U8: return int16_t((int(quint8(*p)) - 128) * 256);
    case Sample::S16: return int16_t(le16(p));
    case Sample::S24: return int16_t((int(quint8(p[1])) | (int(qint8(p[2])) << 8)));
    case Sample::S32: return int16_t(qint32(le32(p)) >> 16);
    case Sample::Float32: {
        float f;
        const quint32 bits = le32(p);
        std::memcpy(&f, &bits, 4);
        return int16_t(std::clamp(std::lround(double(f) * 32767.0), -32768L, 32767L));
    }
    case Sample::ALaw: return alaw(quint8(*p));
    case Sample::ULaw: return ulaw(quint8(*p));
    }
    return 0;
}

// Where a file's data chunk lies. Its declared size is trusted only when it ends inside the file and
// another chunk follows it; otherwise the sound runs to the file's end (a recorder that died early).
struct DataExtent {
    qint64 sizeField = 0; // offset of the data chunk's size
    qint64 offset = 0;
    qint64 bytes = 0;
};

bool isChunkId(const QByteArray& id)
{
    return id.size() == 4 && std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

std::optional<DataExtent> findData(QFile& f)
{
    const qint64 size = f.size();
    if (size < 12 || !f.seek(0))
        return std::nullopt;
    const QByteArray head = f.read(12);
    if (!head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return std::nullopt;
    qint64 pos = 12;
    while (pos + 8 <= size) {
        if (!f.seek(pos))
            return std::nullopt;
        const QByteArray chunk = f.read(8);
        if (chunk.size() < 8)
            return std::nullopt;
        const qint64 chunkSize = le32(chunk.constData() + 4);
        const qint64 body = pos + 8;
        if (chunk.startsWith("data")) {
            const qint64 rest = size - body;
            qint64 bytes = rest;
            const qint64 next = body + chunkSize + (chunkSize & 1);
            if (chunkSize < rest && next + 8 <= size && f.seek(next) && isChunkId(f.read(4)))
                bytes = chunkSize;
            return DataExtent{pos + 4, body, bytes};
        }
        pos = body + chunkSize + (chunkSize & 1);
    }
    return std::nullopt;
}

} // namespace

bool WavFile::repairSizes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const auto data = findData(f);
    if (!data)
        return false;
    const qint64 size = f.size();
    const qint64 riff = std::min<qint64>(size - 8, 0xFFFFFFFFLL);
    const qint64 bytes = std::min<qint64>(data->bytes, 0xFFFFFFFFLL);
    char buf[4];
    qToLittleEndian(quint32(bytes), buf);
    if (!f.seek(data->sizeField) || f.write(buf, 4) != 4)
        return false;
    qToLittleEndian(quint32(riff), buf);
    if (!f.seek(4) || f.write(buf, 4) != 4)
        return false;
    return f.flush();
}

qint64 WavFile::audioBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const auto data = findData(f);
    return data ? data->bytes : -1;
}

qint64 WavFormat::durationMs() const
{
    const qint64 bytesPerSecond = qint64(sampleRate) * channels * (bitsPerSample / 8);
    return bytesPerSecond > 0 ? dataBytes * 1000 / bytesPerSecond : 0;
}

std::optional<WavFormat> WavFile::readFormat(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto c = walk(f.read(64 * 1024), f.size());
    if (!c)
        return std::nullopt;
    return c->header;
}

std::optional<WavSound> WavFile::read(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return std::nullopt;
    return parse(file.readAll());
}

std::optional<WavSound> WavFile::parse(const QByteArray& bytes)
{
    const auto c = walk(bytes, bytes.size());
    if (!c)
        return std::nullopt;
    const auto sample = sampleOf(c->tag, c->header.bitsPerSample);
    const int channels = c->header.channels;
    const int rate = c->header.sampleRate;
    if (!sample || channels > 8 || rate < 1000 || rate > 384000)
        return std::nullopt;
    const PcmFormat format{*sample, rate, channels};
    const qint64 usable = c->header.dataBytes - c->header.dataBytes % format.bytesPerFrame();
    return WavSound{format, bytes.mid(c->dataOffset, usable)};
}

QByteArray WavFile::encode(const WavSound& sound)
{
    const PcmFormat& f = sound.format;
    quint16 tag = 1;
    if (f.sample == Sample::Float32)
        tag = 3;
    else if (f.sample == Sample::ALaw)
        tag = 6;
    else if (f.sample == Sample::ULaw)
        tag = 7;
    const quint16 blockAlign = quint16(f.bytesPerFrame());
    QByteArray out;
    out.reserve(44 + sound.data.size() + 1);
    out.append("RIFF");
    put32(out, quint32(36 + sound.data.size() + (sound.data.size() & 1)));
    out.append("WAVEfmt ");
    put32(out, 16);
    put16(out, tag);
    put16(out, quint16(f.channels));
    put32(out, quint32(f.rate));
    put32(out, quint32(f.rate) * blockAlign);
    put16(out, blockAlign);
    put16(out, quint16(f.bytesPerSample() * 8));
    out.append("data");
    put32(out, quint32(sound.data.size()));
    out.append(sound.data);
    if (sound.data.size() & 1)
        out.append('\0');
    return out;
}

bool WavFile::write(const QString& path, const WavSound& sound)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = encode(sound);
    return file.write(bytes) == bytes.size() && file.flush();
}

WavSound WavFile::toPcm16(const WavSound& sound)
{
    const PcmFormat& f = sound.format;
    if (f.sample == Sample::S16)
        return sound;
    const int width = f.bytesPerSample();
    const qint64 count = sound.data.size() / width;
    WavSound out{PcmFormat{Sample::S16, f.rate, f.channels}, QByteArray()};
    out.data.reserve(count * 2);
    for (qint64 i = 0; i < count; ++i)
        put16(out.data, quint16(sample16(f.sample, sound.data.constData() + i * width)));
    return out;
}

PcmSound WavFile::toLineSound(const WavSound& sound)
{
    const PcmFormat& f = sound.format;
    const int width = f.bytesPerSample();
    const qint64 frameBytes = f.bytesPerFrame();
    const qint64 frames = frameBytes > 0 ? sound.data.size() / frameBytes : 0;
    const char* data = sound.data.constData();
    std::vector<double> mono(static_cast<size_t>(frames));
    for (qint64 i = 0; i < frames; ++i) {
        double sum = 0;
        for (int c = 0; c < f.channels; ++c)
            sum += sample16(f.sample, data + i * frameBytes + c * width);
        mono[size_t(i)] = sum / f.channels;
    }
    PcmSound out;
    if (f.rate == PcmSound::kRate) {
        out.samples.reserve(mono.size());
        for (double v : mono)
            out.samples.push_back(int16_t(std::lround(v)));
        return out;
    }
    // Linear interpolation is enough for telephone prompts.
    const qint64 outCount = frames * PcmSound::kRate / f.rate;
    out.samples.reserve(size_t(outCount));
    for (qint64 i = 0; i < outCount; ++i) {
        const double src = double(i) * f.rate / PcmSound::kRate;
        const qint64 a = qint64(src);
        const double t = src - double(a);
        const double va = mono[size_t(a)];
        const double vb = a + 1 < frames ? mono[size_t(a + 1)] : va;
        out.samples.push_back(int16_t(std::clamp(std::lround(va + (vb - va) * t), -32768L, 32767L)));
    }
    return out;
}

std::optional<PcmSound> WavFile::parseAsLineSound(const QByteArray& bytes)
{
    const auto sound = parse(bytes);
    if (!sound)
        return std::nullopt;
    return toLineSound(*sound);
}

std::optional<PcmSound> WavFile::readAsLineSound(const QString& path)
{
    const auto sound = read(path);
    if (!sound)
        return std::nullopt;
    return toLineSound(*sound);
}

QByteArray WavFile::encode(const PcmSound& sound)
{
    QByteArray data;
    data.reserve(qsizetype(sound.samples.size() * 2));
    for (int16_t s : sound.samples)
        put16(data, quint16(s));
    return encode(WavSound{PcmFormat{Sample::S16, PcmSound::kRate, 1}, data});
}

bool WavFile::write(const QString& path, const PcmSound& sound)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = encode(sound);
    return f.write(bytes) == bytes.size() && f.flush();
}

} // namespace platform
