/*
 * Plays one PCM sound at a time through PulseAudio, split between the UI thread and the threaded
 * main loop. playPcm ends the previous sound, sets up a stream and returns; the loop's thread then
 * calls onStreamWrite for data and onDrained at the end, sharing the stream fields under the
 * loop's lock. The end travels back through postFinished to finished() on the UI thread, which
 * runs the completion. A generation number, raised whenever a sound ends, tells late reports from
 * current ones, and clock tasks end the sound when no stream starts or no drain is reported.
 */
#include "platform/sound/PulseSoundOutput.h"

#include "platform/sound/NullSoundOutput.h"
#include "platform/WavFile.h"

#include <QMetaObject>

#include <pulse/pulseaudio.h>

namespace platform {

namespace {

pa_sample_format_t paFormat(PcmFormat::Sample sample)
{
    using S = PcmFormat::Sample;
    switch (sample) {
    case S::U8:
        return PA_SAMPLE_U8;
    case S::S16:
        return PA_SAMPLE_S16LE;
    case S::S24:
        return PA_SAMPLE_S24LE;
    case S::S32:
        return PA_SAMPLE_S32LE;
    case S::Float32:
        return PA_SAMPLE_FLOAT32LE;
    case S::ALaw:
        return PA_SAMPLE_ALAW;
    case S::ULaw:
        return PA_SAMPLE_ULAW;
    }
    return PA_SAMPLE_S16LE;
}

// Longer than any sound can take to play out once it has been handed over.
constexpr qint64 kWatchdogSlackMs = 3000;

} // namespace

PulseSoundOutput::PulseSoundOutput(Clock& clock, QString streamName) : m_clock(clock), m_streamName(std::move(streamName)) {}

std::unique_ptr<PulseSoundOutput> PulseSoundOutput::connect(Clock& clock, const QString& streamName)
{
    // The constructor is private, so make_unique cannot reach it. Each early return below leaves
    // the cleanup to the destructor.
    std::unique_ptr<PulseSoundOutput> out(new PulseSoundOutput(clock, streamName));
    out->m_loop = pa_threaded_mainloop_new();
    if (!out->m_loop || pa_threaded_mainloop_start(out->m_loop) < 0)
        return nullptr;
    pa_threaded_mainloop_lock(out->m_loop);
    const bool ready = out->ensureContext();
    pa_threaded_mainloop_unlock(out->m_loop);
    if (!ready)
        return nullptr;
    return out;
}

PulseSoundOutput::~PulseSoundOutput()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    endCurrentLocked();
    if (m_context) {
        // Detached first, or the disconnect would change the state and call back into an object
        // being destroyed.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_unlock(m_loop);
    // Stopping waits for the loop's thread to end, and that thread needs the lock to get there, so
    // the lock must be released before this.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    if (m_watchdog)
        m_clock.cancel(m_watchdog);
    if (m_fallbackTask)
        m_clock.cancel(m_fallbackTask);
}

// Reuses a ready context; one that failed earlier or lost its server is dropped and a new one
// connected. The caller must hold the loop's lock, and no stream may be in use, since it would
// belong to the dropped context.
bool PulseSoundOutput::ensureContext()
{
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return true;
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Orvanto");
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "Orvanto", props);
    pa_proplist_free(props);
    if (!m_context)
        return false;
    pa_context_set_state_callback(m_context, &PulseSoundOutput::onContextState, this);
    // With NOAUTOSPAWN the client library does not launch a server of its own when none is
    // running.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(state))
            return false;
        // The wait gives up the lock while it sleeps, so the loop's thread can advance the
        // connection; onContextState wakes it, and the state is read again because a wake-up may
        // be for an intermediate step.
        pa_threaded_mainloop_wait(m_loop);
    }
}

// Frees the stream and its data only; the completion, the clock tasks and the generation are left
// to endCurrent(). The callbacks go first so that the disconnect does not report this stream as
// terminated.
void PulseSoundOutput::endCurrentLocked()
{
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    m_data.clear();
    m_written = 0;
    m_draining = false;
}

void PulseSoundOutput::reportDone(Done done)
{
    if (done)
        m_clock.schedule(0, std::move(done));
}

PulseSoundOutput::Done PulseSoundOutput::endCurrent()
{
    pa_threaded_mainloop_lock(m_loop);
    endCurrentLocked();
    // Raised under the lock because the callbacks read it on the loop's thread. Any report already
    // queued for the old number is now ignored by finished().
    ++m_generation;
    pa_threaded_mainloop_unlock(m_loop);
    if (m_watchdog)
        m_clock.cancel(m_watchdog);
    if (m_fallbackTask)
        m_clock.cancel(m_fallbackTask);
    m_watchdog = m_fallbackTask = 0;
    Done done = std::move(m_onDone);
    m_onDone = {};
    return done;
}

void PulseSoundOutput::stop()
{
    reportDone(endCurrent());
}

void PulseSoundOutput::playWav(const QString& path)
{
    stop();
    if (const auto sound = WavFile::read(path))
        playPcm(sound->data, sound->format);
}

void PulseSoundOutput::playPcm(const QByteArray& data, const PcmFormat& format, Done onDone)
{
    stop();
    // Read after stop(), which has just raised it, so this number belongs to the new sound.
    const quint64 generation = m_generation;
    m_onDone = std::move(onDone);
    const qint64 durationMs = format.durationMs(data.size());
    if (data.isEmpty())
        return finished(generation);

    // Held until the stream is fully set up, so no callback can run while m_stream, m_data and
    // m_written are half filled.
    pa_threaded_mainloop_lock(m_loop);
    pa_sample_spec spec;
    spec.format = paFormat(format.sample);
    spec.rate = quint32(format.rate);
    spec.channels = quint8(format.channels);
    bool started = false;
    if (pa_sample_spec_valid(&spec) && ensureContext()) {
        m_stream = pa_stream_new(m_context, m_streamName.toUtf8().constData(), &spec, nullptr);
        if (m_stream) {
            m_data = data;
            m_written = 0;
            m_draining = false;
            pa_stream_set_state_callback(m_stream, &PulseSoundOutput::onStreamState, this);
            pa_stream_set_write_callback(m_stream, &PulseSoundOutput::onStreamWrite, this);
            started = pa_stream_connect_playback(m_stream, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr, nullptr) >= 0;
            if (!started)
                endCurrentLocked();
        }
    }
    pa_threaded_mainloop_unlock(m_loop);

    if (!started) {
        // The server went away: nothing is heard, but the sound still takes its time.
        m_fallbackTask = m_clock.schedule(durationMs, [this, generation] {
            m_fallbackTask = 0;
            finished(generation);
        });
        return;
    }
    // Normally the drain ends the sound and cancels this task. For 22050 bytes of 16-bit mono at
    // 22050 Hz the duration is 500 ms, so the watchdog fires at 3500 ms.
    m_watchdog = m_clock.schedule(durationMs + kWatchdogSlackMs, [this, generation] {
        m_watchdog = 0;
        finished(generation);
    });
}

// Called on the loop's thread, so it only queues the report to this object's own thread. Qt
// discards the queued call if the object is destroyed first.
void PulseSoundOutput::postFinished(quint64 generation)
{
    QMetaObject::invokeMethod(this, [this, generation] { finished(generation); }, Qt::QueuedConnection);
}

void PulseSoundOutput::finished(quint64 generation)
{
    // If sound 5 drains just as sound 6 replaces it, the queued finished(5) arrives with
    // m_generation at 6 and must not cut the new sound off.
    if (generation != m_generation)
        return;
    // endCurrent() has cleared everything before the completion runs, so the completion may itself
    // start the next sound.
    if (Done done = endCurrent())
        done();
}

void PulseSoundOutput::onContextState(pa_context*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseSoundOutput*>(self)->m_loop, 0);
}

void PulseSoundOutput::onStreamState(pa_stream* stream, void* self)
{
    auto* out = static_cast<PulseSoundOutput*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (stream == out->m_stream && (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED))
        out->postFinished(out->m_generation);
}

// Runs on the loop's thread with the lock held, each time the server has room for more. With 10000
// bytes of data and requests of 4096 it writes 4096, 4096 and 1808, and the last call also starts
// the drain.
void PulseSoundOutput::onStreamWrite(pa_stream* stream, size_t bytes, void* self)
{
    auto* out = static_cast<PulseSoundOutput*>(self);
    if (stream != out->m_stream || out->m_draining)
        return;
    const qint64 left = out->m_data.size() - out->m_written;
    const qint64 n = std::min<qint64>(qint64(bytes), left);
    if (n > 0) {
        // With no free callback given, PulseAudio copies the bytes, so m_data may be cleared later
        // without regard to what is still buffered.
        pa_stream_write(stream, out->m_data.constData() + out->m_written, size_t(n), nullptr, 0, PA_SEEK_RELATIVE);
        out->m_written += n;
    }
    if (out->m_written >= out->m_data.size()) {
        // All data is handed over but not yet heard; the drain reports once the server has played
        // it. If no drain can be started, the sound is ended at once.
        out->m_draining = true;
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        if (pa_operation* op = pa_stream_drain(stream, &PulseSoundOutput::onDrained, self))
            pa_operation_unref(op);
        else
            out->postFinished(out->m_generation);
    }
}

void PulseSoundOutput::onDrained(pa_stream* stream, int, void* self)
{
    auto* out = static_cast<PulseSoundOutput*>(self);
    if (stream == out->m_stream)
        out->postFinished(out->m_generation);
}

// The choice is made once: a NullSoundOutput does not look for a server later, whereas a
// PulseSoundOutput tries to reconnect at the next play.
std::unique_ptr<SoundOutput> makeSoundOutput(Clock& clock, const QString& streamName)
{
    if (auto pulse = PulseSoundOutput::connect(clock, streamName))
        return pulse;
    return std::make_unique<NullSoundOutput>(clock);
}

} // namespace platform
