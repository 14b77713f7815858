/*
 * Moves captured call sound into a WAV file through one reused buffer, with the open writer as the
 * sign of a running recording: start() opens it, while collect() and stop() do nothing without it.
 */
#include "platform/sip/CallRecorder.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace platform::sip {

bool CallRecorder::start(const QString& path)
{
    stop();
    // Created private before anything of the call goes into it.
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    if (!m_writer.open(path, CallAudio::kRate, 1)) {
        ::unlink(name.constData());
        return false;
    }
    m_audio->startCapture();
    return true;
}

void CallRecorder::collect()
{
    if (!m_writer.isOpen())
        return;
    m_buffer.clear();
    m_audio->takeCaptured(m_buffer);
    if (!m_buffer.empty())
        m_writer.append(m_buffer.data(), qint64(m_buffer.size()));
}

void CallRecorder::stop()
{
    if (!m_writer.isOpen())
        return;
    // Ending the capture first lets the collect() below fetch the remainder, which needs the
    // writer still open.
    m_audio->stopCapture();
    collect();
    m_writer.close();
}

} // namespace platform::sip
