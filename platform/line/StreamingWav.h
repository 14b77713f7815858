#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace platform::line {

// An 8 kHz 16-bit mono WAV file written as the audio comes: after every append the header's sizes
// are right and the bytes are on the disk, so a process killed at any moment leaves a whole,
// playable file holding everything appended so far.
class StreamingWav {
public:
    StreamingWav() = default;
    ~StreamingWav() { close(); }
    StreamingWav(const StreamingWav&) = delete;
    StreamingWav& operator=(const StreamingWav&) = delete;

    // Creates (or empties) path with a header for no audio; false when it cannot be written.
    bool open(const QString& path);
    // Appends the samples, puts the sizes right and syncs; false when the write failed.
    bool append(const std::vector<int16_t>& samples);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    qint64 sampleCount() const { return m_dataBytes / 2; }

private:
    bool writeSizes();

    int m_fd = -1;
    qint64 m_dataBytes = 0;
};

} // namespace platform::line
