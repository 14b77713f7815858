#include "platform/WavFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

struct Parsed {
    WavFormat format;
    qint64 dataOffset = 0;
};

quint32 u32(const char* p) { return qFromLittleEndian<quint32>(p); }
quint16 u16(const char* p) { return qFromLittleEndian<quint16>(p); }

// Walks the RIFF chunks; the header alone is enough to know the format and the data's extent.
std::optional<Parsed> parseHeader(const QByteArray& head, qint64 fileSize)
{
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return std::nullopt;
    Parsed out;
    bool haveFmt = false;
    qint64 pos = 12;
    while (pos + 8 <= head.size()) {
        const QByteArray id = head.mid(pos, 4);
        const qint64 size = u32(head.constData() + pos + 4);
        const qint64 body = pos + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > head.size())
                return std::nullopt;
            const char* f = head.constData() + body;
            out.format.formatTag = u16(f);
            out.format.channels = u16(f + 2);
            out.format.sampleRate = int(u32(f + 4));
            out.format.bitsPerSample = u16(f + 14);
            haveFmt = true;
        } else if (id == "data") {
            if (!haveFmt)
                return std::nullopt;
            out.dataOffset = body;
            // A recorder that died before fixing its sizes leaves them wrong: trust the file's end.
            out.format.dataBytes = std::min<qint64>(size, fileSize - body);
            if (out.format.channels <= 0 || out.format.sampleRate <= 0 || out.format.bitsPerSample <= 0)
                return std::nullopt;
            return out;
        }
        pos = body + size + (size & 1);
    }
    return std::nullopt;
}

std::optional<PcmSound> toLineSound(const Parsed& p, const QByteArray& bytes)
{
    const WavFormat& f = p.format;
    if (f.formatTag != 1 || (f.bitsPerSample != 8 && f.bitsPerSample != 16))
        return std::nullopt;
    const int bytesPerSample = f.bitsPerSample / 8;
    const qint64 frameBytes = qint64(bytesPerSample) * f.channels;
    const qint64 frames = f.dataBytes / frameBytes;
    const char* data = bytes.constData() + p.dataOffset;
    std::vector<double> mono(static_cast<size_t>(frames));
    for (qint64 i = 0; i < frames; ++i) {
        double sum = 0;
        for (int c = 0; c < f.channels; ++c) {
            const char* s = data + i * frameBytes + c * bytesPerSample;
            sum += bytesPerSample == 2 ? double(qint16(u16(s))) : (double(quint8(*s)) - 128.0) * 256.0;
        }
        mono[size_t(i)] = sum / f.channels;
    }
    PcmSound out;
    if (f.sampleRate == PcmSound::kRate) {
        out.samples.reserve(mono.size());
        for (double v : mono)
            out.samples.push_back(int16_t(std::lround(v)));
        return out;
    }
    // Linear interpolation is enough for telephone prompts.
    const qint64 outCount = frames * PcmSound::kRate / f.sampleRate;
    out.samples.reserve(size_t(outCount));
    for (qint64 i = 0; i < outCount; ++i) {
        const double src = double(i) * f.sampleRate / PcmSound::kRate;
        const qint64 a = qint64(src);
        const double t = src - double(a);
        const double va = mono[size_t(a)];
        const double vb = a + 1 < frames ? mono[size_t(a + 1)] : va;
        out.samples.push_back(int16_t(std::clamp(std::lround(va + (vb - va) * t), -32768L, 32767L)));
    }
    return out;
}

} // namespace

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
    const auto p = parseHeader(f.read(64 * 1024), f.size());
    if (!p)
        return std::nullopt;
    return p->format;
}

std::optional<PcmSound> WavFile::parseAsLineSound(const QByteArray& bytes)
{
    const auto p = parseHeader(bytes, bytes.size());
    if (!p)
        return std::nullopt;
    return toLineSound(*p, bytes);
}

std::optional<PcmSound> WavFile::readAsLineSound(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseAsLineSound(f.readAll());
}

QByteArray WavFile::encode(const PcmSound& sound)
{
    const quint32 dataBytes = quint32(sound.samples.size() * 2);
    QByteArray out;
    out.reserve(int(44 + dataBytes));
    auto put32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto put16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF");
    put32(36 + dataBytes);
    out.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(PcmSound::kRate);
    put32(PcmSound::kRate * 2);
    put16(2);
    put16(16);
    out.append("data");
    put32(dataBytes);
    for (int16_t s : sound.samples)
        put16(quint16(s));
    return out;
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
