#pragma once

#include <QString>

#include <cstdint>

namespace platform {

// A 16-bit PCM WAV file written as the sound comes. After flush() the file on disk is whole and playable,
// so a program killed while recording leaves every flushed second behind.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates or truncates path.
    bool open(const QString& path, int sampleRate = 8000, int channels = 1);
    // count samples, channels interleaved; count is a whole number of frames.
    bool append(const int16_t* samples, qint64 count);
    // Puts the header's sizes right and syncs the data to disk.
    bool flush();
    bool close();
    bool isOpen() const { return m_file != nullptr; }
    qint64 frames() const { return m_frames; }

private:
    struct SndFileHandle;
    SndFileHandle* m_file = nullptr;
    int m_channels = 1;
    qint64 m_frames = 0;
};

} // namespace platform
