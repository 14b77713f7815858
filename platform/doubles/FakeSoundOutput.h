/*
 * Stands in for the sound device by recording each sound and timing PCM on the clock. Both play
 * calls first stop the current sound. A nonzero m_task means PCM is playing; its callback runs
 * when the time is up or, after stop, through a zero-delay task.
 */
#pragma once

#include "platform/Clock.h"
#include "platform/sound/SoundOutput.h"

#include <QStringList>

#include <cmath>
#include <vector>

namespace platform {

// The sound device for tests: nothing is heard; each sound lasts its real duration on the clock,
// and what was played is recorded (file, duration, loudness of 16-bit PCM).
class FakeSoundOutput final : public SoundOutput {
public:
    struct Played {
        QString wavPath; // empty for PCM
        qint64 durationMs = 0;
        double rms = 0;  // of 16-bit PCM, 0 to 32767
        bool stopped = false;
    };

    explicit FakeSoundOutput(Clock& clock) : m_clock(clock) {}
    ~FakeSoundOutput() override
    {
        if (m_task)
            m_clock.cancel(m_task);
    }

    void playWav(const QString& path) override
    {
        stop();
        // No task is scheduled for a file, so isPlaying() stays false and the duration stays 0.
        m_played.push_back({path, 0, 0, false});
    }
    void playPcm(const QByteArray& data, const PcmFormat& format, Done onDone = {}) override
    {
        stop();
        Played p;
        p.durationMs = format.durationMs(data.size());
        if (format.sample == PcmFormat::Sample::S16 && data.size() >= 2) {
            const auto* s = reinterpret_cast<const qint16*>(data.constData());
            const qsizetype n = data.size() / 2;
            double sum = 0;
            for (qsizetype i = 0; i < n; ++i)
                sum += double(s[i]) * s[i];
            // Root mean square: samples 1000 and -1000 give 1000, where a plain mean would give 0.
            p.rms = std::sqrt(sum / double(n));
        }
        m_played.push_back(p);
        m_onDone = std::move(onDone);
        m_task = m_clock.schedule(p.durationMs, [this] {
            m_task = 0;
            if (auto done = std::move(m_onDone)) {
                // A moved-from std::function has no specified state, hence the explicit reset. It
                // comes before the call so that a callback starting another sound keeps its new
                // handler.
                m_onDone = {};
                done();
            }
        });
    }
    void stop() override
    {
        if (m_task) {
            m_clock.cancel(m_task);
            m_task = 0;
            // The list can be empty if clear() was called during playback.
            if (!m_played.empty())
                m_played.back().stopped = true;
        }
        if (auto done = std::move(m_onDone)) {
            m_onDone = {};
            m_clock.schedule(0, std::move(done));
        }
    }
    bool isPlaying() const override { return m_task != 0; }

    const std::vector<Played>& played() const { return m_played; }
    void clear() { m_played.clear(); }

private:
    Clock& m_clock;
    TaskId m_task = 0;
    Done m_onDone;
    std::vector<Played> m_played;
};

} // namespace platform
