/*
 * Reads, converts and creates sound files through libsndfile, and leaves the repair of header
 * sizes to WavFile. SndFile ties an open file to a scope, so every return closes it, and a file
 * being written gets its final header at that point.
 */
#include "platform/sip/WavTools.h"

#include "platform/WavFile.h"

#include <QFile>

#include <sndfile.h>

#include <vector>

namespace platform::sip {

namespace {

struct SndFile {
    SNDFILE* handle = nullptr;
    SF_INFO info{};
    SndFile(const QString& path, int mode, const SF_INFO* format = nullptr)
    {
        // Writing needs the format beforehand; for reading, info stays zeroed and sf_open() fills
        // it in.
        if (format)
            info = *format;
        handle = sf_open(QFile::encodeName(path).constData(), mode, &info);
    }
    ~SndFile()
    {
        if (handle)
            sf_close(handle);
    }
    SndFile(const SndFile&) = delete;
    SndFile& operator=(const SndFile&) = delete;
};

} // namespace

WavInfo wavInfo(const QString& path)
{
    WavInfo w;
    SndFile f(path, SFM_READ);
    if (!f.handle || f.info.channels <= 0 || f.info.samplerate <= 0)
        return w;
    w.valid = true;
    w.sampleRate = f.info.samplerate;
    w.channels = f.info.channels;
    w.frames = f.info.frames;
    // The format word packs container and sample encoding together, so each is masked out and
    // compared by itself.
    w.pcm16 = (f.info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV
              && (f.info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    return w;
}

bool convertToPcm16(const QString& src, const QString& dst)
{
    SndFile in(src, SFM_READ);
    if (!in.handle || in.info.channels <= 0)
        return false;
    SF_INFO outInfo{};
    outInfo.samplerate = in.info.samplerate;
    outInfo.channels = in.info.channels;
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    QFile::remove(dst);
    SndFile out(dst, SFM_WRITE, &outInfo);
    if (!out.handle)
        return false;
    // Counts are in frames, one sample per channel: 4096 stereo frames need 8192 shorts.
    std::vector<short> buffer(4096 * size_t(in.info.channels));
    for (;;) {
        const sf_count_t n = sf_readf_short(in.handle, buffer.data(), 4096);
        if (n <= 0)
            break;
        // A short write, as on a full disk, ends in false with the part written so far left at
        // dst.
        if (sf_writef_short(out.handle, buffer.data(), n) != n)
            return false;
    }
    return true;
}

bool writeSilence(const QString& path, int ms)
{
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SndFile out(path, SFM_WRITE, &info);
    if (!out.handle)
        return false;
    // 8000 samples a second make 8 per millisecond, so 500 ms is 4000 zeros. ms must not be
    // negative, as the cast would turn it into a huge size.
    std::vector<short> zeros(size_t(8 * ms), 0);
    return sf_writef_short(out.handle, zeros.data(), sf_count_t(zeros.size())) == sf_count_t(zeros.size());
}

bool fixWavSizes(const QString& path)
{
    return WavFile::repairSizes(path);
}

} // namespace platform::sip
