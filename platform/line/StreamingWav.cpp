/*
 * Writes a PCM WAV file in steps through a raw file descriptor, using absolute offsets so that the
 * header can be rewritten while audio is added at the end. open() lays down the 44-byte header,
 * and append() adds samples and then has writeSizes() update it. m_dataBytes gives both the size
 * stated in the header and the place of the next write.
 */
#include "platform/line/StreamingWav.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::line {

namespace {
constexpr int kRate = 8000;
constexpr qint64 kHeaderBytes = 44;
// The largest data size a RIFF header can state.
constexpr qint64 kMaxDataBytes = 0xFFFFFFFFll - 36;

// Little-endian whatever the host's order: 8000 (0x1F40) becomes 40 1F 00 00.
void put32(unsigned char* at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char* at, quint16 v)
{
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
}

bool writeAll(int fd, const void* data, size_t size, off_t at)
{
    const auto* p = static_cast<const char*>(data);
    // pwrite() may take only part of the bytes; the loop goes on from there.
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        at += n;
        size -= size_t(n);
    }
    return true;
}
} // namespace

bool StreamingWav::open(const QString& path)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return false;
    unsigned char h[kHeaderBytes] = {};
    std::memcpy(h, "RIFF", 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1); // PCM
    put16(h + 22, 1);
    put32(h + 24, kRate);
    // Bytes per second: 8000 samples of 2 bytes make 16000.
    put32(h + 28, kRate * 2);
    put16(h + 32, 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    m_dataBytes = 0;
    if (!writeAll(m_fd, h, sizeof h, 0) || !writeSizes()) {
        close();
        return false;
    }
    return true;
}

bool StreamingWav::writeSizes()
{
    unsigned char riff[4], data[4];
    // The RIFF size leaves out the file's first 8 bytes: 160 samples give 320 data bytes and a
    // RIFF size of 356.
    put32(riff, quint32(36 + m_dataBytes));
    put32(data, quint32(m_dataBytes));
    return writeAll(m_fd, riff, 4, 4) && writeAll(m_fd, data, 4, 40) && ::fdatasync(m_fd) == 0;
}

bool StreamingWav::append(const std::vector<int16_t>& samples)
{
    if (m_fd < 0)
        return false;
    if (samples.empty())
        return true;
    const qint64 bytes = qint64(samples.size()) * 2;
    // Refused before anything is written, so a full file stays as it was.
    if (m_dataBytes + bytes > kMaxDataBytes)
        return false;
    std::vector<unsigned char> le(static_cast<size_t>(bytes));
    for (size_t i = 0; i < samples.size(); ++i)
        put16(le.data() + 2 * i, quint16(samples[i]));
    // The audio first, then the sizes that cover it: a kill in between leaves the old sizes.
    if (!writeAll(m_fd, le.data(), le.size(), off_t(kHeaderBytes + m_dataBytes)))
        return false;
    m_dataBytes += bytes;
    return writeSizes();
}

void StreamingWav::close()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

} // namespace platform::line
