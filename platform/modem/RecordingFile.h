#pragma once

#include "platform/WavWriter.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace platform::modem {

// A WAV file (PCM 8,000 Hz, 16-bit, mono) written as the audio comes, under a scratch name beside
// the target (whole on disk after every second), and renamed into place when it is finished.
class RecordingFile {
public:
    ~RecordingFile() { finish(); }
    bool start(const QString& path);
    void append(const std::vector<int16_t>& samples);
    // Closes and renames; false when the file could not be put in place.
    bool finish();
    bool isOpen() const { return m_writer.isOpen(); }
    qint64 samples() const { return m_writer.frames(); }

private:
    WavWriter m_writer;
    QString m_target;
    QString m_scratch;
    qint64 m_sinceFlush = 0;
};

} // namespace platform::modem
