#include "platform/modem/RecordingFile.h"

#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace platform::modem {

namespace {
void put32(char* p, quint32 v) { qToLittleEndian(v, p); }
void put16(char* p, quint16 v) { qToLittleEndian(v, p); }
} // namespace

bool RecordingFile::start(const QString& path)
{
    finish();
    if (path.isEmpty())
        return false;
    m_target = path;
    m_samples = 0;
    m_file.setFileName(path + QStringLiteral(".recording"));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    writeHeader();
    return true;
}

void RecordingFile::writeHeader()
{
    char h[44];
    const quint32 data = quint32(m_samples * 2);
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, 1);
    put32(h + 24, 8000);
    put32(h + 28, 16000);
    put16(h + 32, 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data);
    m_file.seek(0);
    m_file.write(h, 44);
    m_file.seek(44 + m_samples * 2);
}

void RecordingFile::append(const std::vector<int16_t>& samples)
{
    if (!m_file.isOpen() || samples.empty())
        return;
    QByteArray bytes(qsizetype(samples.size() * 2), Qt::Uninitialized);
    for (size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian(quint16(samples[i]), bytes.data() + i * 2);
    m_file.write(bytes);
    m_samples += qint64(samples.size());
}

bool RecordingFile::finish()
{
    if (!m_file.isOpen())
        return false;
    writeHeader();
    m_file.close();
    QFile::remove(m_target);
    return QFile::rename(m_file.fileName(), m_target);
}

} // namespace platform::modem
