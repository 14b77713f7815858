/*
 * Plays silence by the clock: playPcm schedules a task for the sound's duration and finish() runs
 * the completion when it fires, while stop() cancels the task and posts the completion instead.
 */
#include "platform/sound/NullSoundOutput.h"

#include "platform/sound/WavFile.h"

namespace platform {

NullSoundOutput::~NullSoundOutput()
{
    if (m_task)
        m_clock.cancel(m_task);
}

void NullSoundOutput::playWav(const QString& path)
{
    stop();
    if (const auto sound = WavFile::read(path))
        playPcm(sound->data, sound->format);
}

void NullSoundOutput::playPcm(const QByteArray& data, const PcmFormat& format, Done onDone)
{
    stop();
    m_onDone = std::move(onDone);
    m_task = m_clock.schedule(format.durationMs(data.size()), [this] {
        // Zeroed first, so that a completion that starts a new sound does not make its stop()
        // cancel the task now running.
        m_task = 0;
        finish();
    });
}

void NullSoundOutput::stop()
{
    if (!m_task && !m_onDone)
        return;
    if (m_task)
        m_clock.cancel(m_task);
    m_task = 0;
    // The ended sound still reports, from the event loop as always.
    if (auto done = std::move(m_onDone)) {
        m_onDone = {};
        m_clock.schedule(0, std::move(done));
    }
}

void NullSoundOutput::finish()
{
    if (auto done = std::move(m_onDone)) {
        m_onDone = {};
        done();
    }
}

} // namespace platform
