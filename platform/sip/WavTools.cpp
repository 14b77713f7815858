#include "platform/sip/WavTools.h"

#include "platform/WavFile.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace platform::sip {

WavInfo wavInfo(const QString& path)
{
    WavInfo w;
    const auto format = WavFile::readFormat(path);
    if (!format)
        return w;
    w.valid = true;
    w.sampleRate = format->sampleRate;
    w.channels = format->channels;
    w.frames = format->frames;
    w.pcm16 = format->formatTag == 1 && format->bitsPerSample == 16 && !format->extensible;
    return w;
}

bool convertToPcm16(const QString& src, const QString& dst)
{
    const auto sound = WavFile::read(src);
    if (!sound)
        return false;
    QFile::remove(dst);
    return WavFile::write(dst, *sound);
}

bool writeSilence(const QString& path, int ms)
{
    return WavFile::write(path, PcmSound{std::vector<int16_t>(size_t(8 * std::max(ms, 0)), 0)});
}

bool fixWavSizes(const QString& path)
{
    return WavFile::repairSizes(path);
}

} // namespace platform::sip
