#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace platform::modem {

// A WAV file (PCM 8,000 Hz, 16-bit, mono) written as the audio comes, under a scratch name beside
// the target, and renamed into place with correct sizes when it is finished.
class RecordingFile {
public:
    ~RecordingFile() { finish(); }
    bool start(const QString& path);
    void append(const std::vector<int16_t>& samples);
    // Writes the sizes, closes and renames; false when the file could not be put in place.
    bool finish();
    bool isOpen() const { return m_file.isOpen(); }
    qint64 samples() const { return m_samples; }

private:
    void writeHeader();

    QFile m_file;
    QString m_target;
    qint64 m_samples = 0;
};

} // namespace platform::modem
