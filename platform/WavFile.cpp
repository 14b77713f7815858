/*
 * Reads, writes, measures, repairs and joins WAV sounds, in files and in memory. Reading goes
 * through SndFile, which checks the chunk layout before libsndfile opens the sound and its shape
 * afterwards, and then through decode, which yields 16-bit samples. Encoding lets libsndfile write
 * into a byte array, which is then stored in a file in one go. Measuring and repairing walk the
 * chunks with findData instead, so they can deal with a data chunk whose declared size is wrong.
 * Line sounds are built on top: convert to 16-bit, average to mono, resample to 8 kHz.
 */
#include "platform/WavFile.h"

#include "platform/WavWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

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

// Prompts and messages are small; a file or sound of hundreds of megabytes is not one we play.
constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;
constexpr qint64 kMaxDecodedBytes = 512LL * 1024 * 1024;
constexpr int kMaxChannels = 8;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

// libsndfile over bytes in memory, for reading and for writing.
struct Memory {
    QByteArray* out = nullptr; // when writing
    const char* in = nullptr;
    // Length of the bytes behind the callbacks; memWrite keeps it equal to the array's length,
    // since memLength and SEEK_END go by it.
    qint64 size = 0;
    qint64 pos = 0;
};

sf_count_t memLength(void* user)
{
    return static_cast<Memory*>(user)->size;
}

sf_count_t memSeek(sf_count_t offset, int whence, void* user)
{
    auto* m = static_cast<Memory*>(user);
    const qint64 base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
    const qint64 to = base + offset;
    // When writing, a seek may land past the end by up to kMaxFileBytes, and memWrite fills the
    // gap; when reading, the end is the limit. A refused seek leaves the position as it was.
    if (to < 0 || to > m->size + (m->out ? kMaxFileBytes : 0))
        return -1;
    m->pos = to;
    return to;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user)
{
    auto* m = static_cast<Memory*>(user);
    // The position can lie past the end after a seek while writing; the clamp then gives 0 instead
    // of a negative count.
    const qint64 n = std::clamp<qint64>(m->size - m->pos, 0, count);
    const char* from = m->out ? m->out->constData() : m->in;
    if (n > 0)
        std::memcpy(ptr, from + m->pos, size_t(n));
    m->pos += n;
    return n;
}

sf_count_t memWrite(const void* ptr, sf_count_t count, void* user)
{
    auto* m = static_cast<Memory*>(user);
    if (!m->out || count < 0)
        return 0;
    // Zeros fill the gap left by a seek past the end, so the copy below starts inside the array.
    if (m->pos > m->out->size())
        m->out->append(QByteArray(qsizetype(m->pos - m->out->size()), '\0'));
    // Grows only when needed: a write inside the existing bytes replaces them and keeps what
    // follows, as when the header is rewritten with its final sizes.
    if (m->pos + count > m->out->size())
        m->out->resize(qsizetype(m->pos + count));
    std::memcpy(m->out->data() + m->pos, ptr, size_t(count));
    m->pos += count;
    m->size = m->out->size();
    return count;
}

sf_count_t memTell(void* user)
{
    return static_cast<Memory*>(user)->pos;
}

// Filled by position, so the order must stay that of the fields of SF_VIRTUAL_IO.
SF_VIRTUAL_IO memoryIo{memLength, memSeek, memRead, memWrite, memTell};

bool isChunkId(const char* id)
{
    return std::all_of(id, id + 4, [](char c) { return c >= 0x20 && c <= 0x7e; });
}

// Only WAV files reach libsndfile, which would otherwise also take a dozen other formats. libsndfile walks a
// chunk by the size it declares: one that claims more than the file holds sends it counting through gigabytes
// that are not there, so such a file is refused here. Only the sound data may run short (a recording cut off),
// and sound written past the data size of a recording still open is no chunk.
bool looksLikeWav(const char* bytes, qint64 size)
{
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    bool afterData = false;
    for (qint64 pos = 12; pos + 8 <= size;) {
        if (afterData && !isChunkId(bytes + pos))
            return true;
        const bool data = std::memcmp(bytes + pos, "data", 4) == 0;
        const qint64 length = qFromLittleEndian<quint32>(bytes + pos + 4);
        // With 1000 bytes and a chunk at 36, 956 bytes are left for its body. A data chunk that
        // declares more passes as cut short; another chunk that does so refuses the file.
        if (length > size - pos - 8)
            return data;
        afterData |= data;
        // Chunks are padded to an even length: one of 5 bytes at 12 puts the next at 12 + 8 + 5 +
        // 1 = 26.
        pos += 8 + length + (length & 1);
    }
    // A file without a data chunk gets here too; whether it opens is then up to libsndfile.
    return true;
}

struct SndFile {
    SNDFILE* handle = nullptr;
    // Zeroed because libsndfile expects format to be 0 when it opens a file for reading.
    SF_INFO info{};
    SndFile() = default;
    ~SndFile()
    {
        if (handle)
            sf_close(handle);
    }
    // The destructor closes the handle, so a copy would close it a second time.
    SndFile(const SndFile&) = delete;
    SndFile& operator=(const SndFile&) = delete;
    bool openRead(const QString& path)
    {
        // A plain file only: a pipe or a device named as a prompt would block or never end.
        QFile file(path);
        if (path.isEmpty() || !QFileInfo(path).isFile() || file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
            return false;
        // Mapping lets the check hop from chunk header to chunk header without loading the sound.
        // If the mapping fails, the file is refused.
        const uchar* mapped = file.map(0, file.size());
        const bool wav = mapped && looksLikeWav(reinterpret_cast<const char*>(mapped), file.size());
        if (mapped)
            file.unmap(const_cast<uchar*>(mapped));
        if (!wav)
            return false;
        // A handle that opens but fails acceptable() stays set, and the destructor closes it.
        handle = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        return acceptable();
    }
    bool openRead(Memory& memory)
    {
        if (memory.size > kMaxFileBytes || !looksLikeWav(memory.in, memory.size))
            return false;
        // libsndfile keeps the pointer to memory and calls back through it until sf_close, so the
        // Memory must outlive this object. parse declares it first for that reason: locals are
        // destroyed in reverse order.
        handle = sf_open_virtual(&memoryIo, SFM_READ, &info, &memory);
        return acceptable();
    }
    // A RIFF WAVE file (plain or extensible) of a shape a sound device can take.
    bool acceptable() const
    {
        const int container = info.format & SF_FORMAT_TYPEMASK;
        return handle && (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX)
               && info.channels >= 1 && info.channels <= kMaxChannels && info.samplerate >= kMinRate
               && info.samplerate <= kMaxRate && info.frames >= 0;
    }
};

// The whole sound as 16-bit PCM, whatever the file's encoding.
std::optional<WavSound> decode(SndFile& f)
{
    if (!f.handle)
        return std::nullopt;
    WavSound out{PcmFormat{Sample::S16, f.info.samplerate, f.info.channels}, QByteArray()};
    constexpr sf_count_t kChunkFrames = 4096;
    // Read as float (libsndfile scales every encoding to -1..1) so float files keep their loudness.
    std::vector<float> buffer(size_t(kChunkFrames * f.info.channels));
    for (;;) {
        const sf_count_t n = sf_readf_float(f.handle, buffer.data(), kChunkFrames);
        // A read that yields no frames ends the loop, whatever the cause, and the samples so far
        // are the result. A file with no frames thus gives an empty sound, not nullopt.
        if (n <= 0)
            break;
        const qint64 count = qint64(n) * f.info.channels;
        // The limit is on the decoded size, because a compressed file within kMaxFileBytes can
        // grow several times over: 4-bit ADPCM becomes 16-bit samples.
        if (out.data.size() + count * 2 > kMaxDecodedBytes)
            return std::nullopt;
        qsizetype at = out.data.size();
        out.data.resize(at + qsizetype(count * 2));
        for (qint64 i = 0; i < count; ++i, at += 2) {
            const float v = buffer[size_t(i)];
            // 0.5 becomes 16384 and -1.0 becomes -32768, while 1.0 would give 32768, one past the
            // range, and is clamped to 32767. NaN and infinity become silence, since lround has no
            // usable result for them.
            const long s = std::isfinite(v) ? std::lround(std::clamp(double(v) * 32768.0, -32768.0, 32767.0)) : 0;
            qToLittleEndian<qint16>(qint16(s), out.data.data() + at);
        }
    }
    return out;
}

int subtypeOf(Sample s)
{
    switch (s) {
    case Sample::U8: return SF_FORMAT_PCM_U8;
    case Sample::S16: return SF_FORMAT_PCM_16;
    case Sample::S24: return SF_FORMAT_PCM_24;
    case Sample::S32: return SF_FORMAT_PCM_32;
    case Sample::Float32: return SF_FORMAT_FLOAT;
    case Sample::ALaw: return SF_FORMAT_ALAW;
    case Sample::ULaw: return SF_FORMAT_ULAW;
    }
    return SF_FORMAT_PCM_16;
}

// The format tag and bits a WAV header carries for libsndfile's encoding; 0 for those without one.
std::pair<int, int> tagAndBits(int subtype)
{
    switch (subtype) {
    case SF_FORMAT_PCM_U8: return {1, 8};
    case SF_FORMAT_PCM_16: return {1, 16};
    case SF_FORMAT_PCM_24: return {1, 24};
    case SF_FORMAT_PCM_32: return {1, 32};
    case SF_FORMAT_FLOAT: return {3, 32};
    case SF_FORMAT_DOUBLE: return {3, 64};
    case SF_FORMAT_ALAW: return {6, 8};
    case SF_FORMAT_ULAW: return {7, 8};
    case SF_FORMAT_MS_ADPCM: return {2, 4};
    case SF_FORMAT_IMA_ADPCM: return {0x11, 4};
    case SF_FORMAT_GSM610: return {0x31, 0};
    default: return {0, 0};
    }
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
    // The length test also turns down a short read at the end of the file.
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
        // Held in 64 bits, so a declared size near 4 GiB carries pos past the end and stops the
        // walk instead of wrapping round.
        const qint64 chunkSize = le32(chunk.constData() + 4);
        const qint64 body = pos + 8;
        if (chunk.startsWith("data")) {
            const qint64 rest = size - body;
            qint64 bytes = rest;
            const qint64 next = body + chunkSize + (chunkSize & 1);
            // In a file of 10044 bytes with the sound at 44, rest is 10000. A declared 4000 counts
            // only if a printable chunk id stands at 4044; a declared 0 with silence after it
            // finds zero bytes there, so all 10000 count.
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
    // The RIFF size leaves out the first 8 bytes: a file of 10044 bytes stores 10036. Both sizes
    // are capped at what their 32-bit fields can hold.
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

bool WavFile::addHeader(const QString& path, const PcmFormat& format)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || f.size() > kMaxFileBytes || !f.open(QIODevice::ReadWrite))
        return false;
    // The whole file is read and encoded in memory before the first write, so samples that cannot
    // be encoded leave the file as it was.
    const QByteArray bytes = encode(WavSound{format, f.readAll()});
    if (bytes.isEmpty() || !f.seek(0) || f.write(bytes) != bytes.size())
        return false;
    return f.resize(bytes.size()) && f.flush();
}

bool WavFile::join(const QStringList& files, const QString& out)
{
    WavWriter writer;
    bool ok = !files.isEmpty();
    int rate = 0;
    int channels = 0;
    std::vector<short> buffer;
    for (const QString& file : files) {
        SndFile in;
        // Samples are copied as they are, so an input in another encoding fails the join rather
        // than being converted.
        if (!ok || !in.openRead(file) || (in.info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16) {
            ok = false;
            break;
        }
        if (!writer.isOpen()) {
            rate = in.info.samplerate;
            channels = in.info.channels;
            buffer.resize(size_t(4096 * channels));
            // The first input sets the rate and channels that the rest must match. Opening
            // truncates out, so out must not be one of the inputs.
            ok = writer.open(out, rate, channels);
        } else if (in.info.samplerate != rate || in.info.channels != channels) {
            ok = false;
        }
        sf_count_t n;
        // Reads count frames but append counts samples, hence the product: 4096 stereo frames are
        // 8192 samples.
        while (ok && (n = sf_readf_short(in.handle, buffer.data(), 4096)) > 0)
            ok = writer.append(buffer.data(), qint64(n) * channels);
    }
    // Closed before the removal, and its result counts, because write errors can surface here. Any
    // failure removes out, including a file that stood there before the call.
    const bool closed = writer.close();
    if (!ok || !closed)
        QFile::remove(out);
    return ok && closed;
}

qint64 WavFormat::durationMs() const
{
    // Multiplies first to keep the milliseconds: 12000 frames at 8000 Hz give 1500, where dividing
    // first would give 1000.
    return sampleRate > 0 ? frames * 1000 / sampleRate : 0;
}

std::optional<WavFormat> WavFile::readFormat(const QString& path)
{
    SndFile f;
    if (!f.openRead(path))
        return std::nullopt;
    const auto [tag, bits] = tagAndBits(f.info.format & SF_FORMAT_SUBMASK);
    WavFormat out;
    out.formatTag = tag;
    out.channels = f.info.channels;
    out.sampleRate = f.info.samplerate;
    out.bitsPerSample = bits;
    out.frames = f.info.frames;
    out.extensible = (f.info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV;
    // 8000 mono frames at 16 bits make 16000 bytes. For ADPCM this leaves out the block headers,
    // and encodings listed with 0 bits give 0.
    out.dataBytes = f.info.frames * f.info.channels * bits / 8;
    return out;
}

std::optional<WavSound> WavFile::read(const QString& path)
{
    SndFile f;
    if (!f.openRead(path))
        return std::nullopt;
    return decode(f);
}

std::optional<WavSound> WavFile::parse(const QByteArray& bytes)
{
    Memory memory{nullptr, bytes.constData(), bytes.size(), 0};
    SndFile f;
    if (!f.openRead(memory))
        return std::nullopt;
    return decode(f);
}

QByteArray WavFile::encode(const WavSound& sound)
{
    const PcmFormat& f = sound.format;
    QByteArray out;
    Memory memory{&out, nullptr, 0, 0};
    SF_INFO info{};
    info.samplerate = f.rate;
    info.channels = f.channels;
    info.format = SF_FORMAT_WAV | subtypeOf(f.sample);
    SNDFILE* sf = sf_open_virtual(&memoryIo, SFM_WRITE, &info, &memory);
    if (!sf)
        return QByteArray();
    // The samples are already in the file's own encoding: only whole frames go in.
    const qint64 frameBytes = f.bytesPerFrame();
    // sf_write_raw takes whole frames only: with 16-bit stereo, 10 bytes hold two 4-byte frames,
    // so 8 are written and 2 dropped.
    const qint64 bytes = frameBytes > 0 ? sound.data.size() - sound.data.size() % frameBytes : 0;
    const bool ok = sf_write_raw(sf, sound.data.constData(), bytes) == bytes;
    // Closing still writes the final header through memory, so out is complete only after this
    // call, and both must live until then.
    sf_close(sf);
    return ok ? out : QByteArray();
}

bool WavFile::write(const QString& path, const WavSound& sound)
{
    // Encoded before the file is opened, since opening truncates it: a sound that cannot be
    // encoded leaves an existing file untouched.
    const QByteArray bytes = encode(sound);
    QFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

WavSound WavFile::toPcm16(const WavSound& sound)
{
    if (sound.format.sample == Sample::S16)
        return sound;
    // libsndfile does the decoding, as for a file.
    if (auto pcm = parse(encode(sound)))
        return *pcm;
    // A sound that fails the round trip, for instance one with more than kMaxChannels channels,
    // comes back empty with its rate and channels kept, not as an error.
    return WavSound{PcmFormat{Sample::S16, sound.format.rate, sound.format.channels}, QByteArray()};
}

PcmSound WavFile::toLineSound(const WavSound& sound)
{
    const WavSound pcm = toPcm16(sound);
    const PcmFormat& f = pcm.format;
    const qint64 frameBytes = f.bytesPerFrame();
    const qint64 frames = frameBytes > 0 ? pcm.data.size() / frameBytes : 0;
    const char* data = pcm.data.constData();
    PcmSound out;
    if (frames == 0 || f.rate <= 0)
        return out;
    std::vector<double> mono(static_cast<size_t>(frames));
    for (qint64 i = 0; i < frames; ++i) {
        double sum = 0;
        for (int c = 0; c < f.channels; ++c)
            sum += qint16(le16(data + i * frameBytes + c * 2));
        // The average rather than the sum, so mono stays within 16 bits: 1000 and -200 give 400.
        // That is why the 8 kHz path below rounds without clamping.
        mono[size_t(i)] = sum / f.channels;
    }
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
        // The place in the source that output sample i falls on. From 44100 Hz, i = 1 gives
        // 5.5125, so the result lies 0.5125 of the way from sample 5 to sample 6.
        const double src = double(i) * f.rate / PcmSound::kRate;
        const qint64 a = std::min<qint64>(qint64(src), frames - 1);
        const double t = src - double(a);
        const double va = mono[size_t(a)];
        // The last source sample has no neighbour, so its value is held; this matters when the
        // rate goes up and several outputs fall after it.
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
    // encode passes the bytes on unconverted, so they must already be little-endian, as WAV stores
    // them.
    for (int16_t s : sound.samples)
        put16(data, quint16(s));
    return encode(WavSound{PcmFormat{Sample::S16, PcmSound::kRate, 1}, data});
}

bool WavFile::write(const QString& path, const PcmSound& sound)
{
    QFile f(path);
    // As in the other write, encoding comes before the truncating open.
    const QByteArray bytes = encode(sound);
    if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size() && f.flush();
}

} // namespace platform
