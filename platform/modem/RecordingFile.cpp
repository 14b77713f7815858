/*
 * Writes call audio to a scratch file that takes the target's name only in finish(), which start()
 * and the destructor also call, so a recording still open is closed and put in place first.
 */
#include "platform/modem/RecordingFile.h"

#include <QFile>

namespace platform::modem {

namespace {
constexpr qint64 kFlushEverySamples = 8000; // a crash loses at most the last second
}

bool RecordingFile::start(const QString& path)
{
    finish();
    if (path.isEmpty())
        return false;
    m_target = path;
    m_scratch = path + QStringLiteral(".recording");
    m_sinceFlush = 0;
    if (!m_writer.open(m_scratch, 8000, 1))
        return false;
    m_writer.flush();
    return true;
}

void RecordingFile::append(const std::vector<int16_t>& samples)
{
    if (!m_writer.isOpen() || samples.empty())
        return;
    m_writer.append(samples.data(), qint64(samples.size()));
    m_sinceFlush += qint64(samples.size());
    if (m_sinceFlush >= kFlushEverySamples) {
        m_writer.flush();
        m_sinceFlush = 0;
    }
}

bool RecordingFile::finish()
{
    if (!m_writer.isOpen())
        return false;
    m_writer.close();
    // QFile::rename does not replace an existing file, so an older recording has to go first.
    QFile::remove(m_target);
    return QFile::rename(m_scratch, m_target);
}

} // namespace platform::modem
