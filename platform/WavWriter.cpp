/*
 * Writes 16-bit PCM samples to a WAV file through a libsndfile handle that lives from a successful
 * open until close. Without a handle, append, flush and close return false. Reopening and
 * destruction close the current file first.
 */
#include "platform/WavWriter.h"

#include <QFile>

#include <sndfile.h>

namespace platform {

// Defined here so that users of the header need not include sndfile.h.
struct WavWriter::SndFileHandle {
    SNDFILE* sf;
};

WavWriter::~WavWriter()
{
    close();
}

bool WavWriter::open(const QString& path, int sampleRate, int channels)
{
    close();
    if (path.isEmpty() || sampleRate <= 0 || channels <= 0)
        return false;
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!sf)
        return false;
    m_file = new SndFileHandle{sf};
    m_channels = channels;
    m_frames = 0;
    return true;
}

bool WavWriter::append(const int16_t* samples, qint64 count)
{
    // Part of a frame would shift the channels of all later samples: with 2 channels, a count of 5
    // is refused.
    if (!m_file || count < 0 || count % m_channels != 0 || (count > 0 && !samples))
        return false;
    const sf_count_t written = sf_write_short(m_file->sf, samples, sf_count_t(count));
    m_frames += written / m_channels;
    return written == count;
}

bool WavWriter::flush()
{
    if (!m_file)
        return false;
    // The header's sizes first, then the data and header together to disk.
    sf_command(m_file->sf, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    sf_write_sync(m_file->sf);
    return sf_error(m_file->sf) == SF_ERR_NO_ERROR;
}

bool WavWriter::close()
{
    if (!m_file)
        return false;
    // Read before sf_close, which frees the handle; an earlier failed write thus still makes close
    // return false.
    const bool ok = sf_error(m_file->sf) == SF_ERR_NO_ERROR;
    const int closed = sf_close(m_file->sf);
    delete m_file;
    m_file = nullptr;
    return ok && closed == 0;
}

} // namespace platform
