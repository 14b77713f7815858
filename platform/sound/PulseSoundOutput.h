#pragma once

#include "platform/Clock.h"
#include "platform/sound/SoundOutput.h"

#include <QObject>

#include <memory>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace platform {

// Sound on the default output of the PulseAudio (or PipeWire) server. The server's own thread
// feeds the stream; the end of a sound is reported back on the UI thread.
class PulseSoundOutput final : public QObject, public SoundOutput {
public:
    // Null when no sound server answers.
    static std::unique_ptr<PulseSoundOutput> connect(Clock& clock, const QString& streamName);
    ~PulseSoundOutput() override;

    void playWav(const QString& path) override;
    void playPcm(const QByteArray& data, const PcmFormat& format, Done onDone = {}) override;
    void stop() override;
    bool isPlaying() const override { return m_stream != nullptr || m_fallbackTask != 0; }

private:
    PulseSoundOutput(Clock& clock, QString streamName);
    bool ensureContext();    // with the loop locked
    void endCurrentLocked(); // with the loop locked; posts the ended sound's report
    void postFinished(quint64 generation);
    void finished(quint64 generation);
    // Ends the sound now playing and hands back its completion, which the caller runs or posts.
    Done endCurrent();
    void reportDone(Done done);

    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onStreamWrite(pa_stream* stream, size_t bytes, void* self);
    static void onDrained(pa_stream* stream, int success, void* self);

    Clock& m_clock;
    QString m_streamName;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;

    // The sound playing now (guarded by the loop's lock while the stream exists).
    pa_stream* m_stream = nullptr;
    QByteArray m_data;
    qint64 m_written = 0;
    bool m_draining = false;
    quint64 m_generation = 0;
    Done m_onDone;
    TaskId m_watchdog = 0;
    TaskId m_fallbackTask = 0;
};

// The sound output of this machine: the server's default output, or silence when there is none.
std::unique_ptr<SoundOutput> makeSoundOutput(Clock& clock, const QString& streamName);

} // namespace platform
