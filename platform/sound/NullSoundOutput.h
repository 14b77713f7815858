#pragma once

#include "platform/Clock.h"
#include "platform/sound/SoundOutput.h"

namespace platform {

// No sound server: nothing is heard, but a sound still lasts as long as it would have played,
// so whatever waits for it (the character's speech) ends on time.
class NullSoundOutput final : public SoundOutput {
public:
    explicit NullSoundOutput(Clock& clock) : m_clock(clock) {}
    ~NullSoundOutput() override;

    void playWav(const QString& path) override;
    void playPcm(const QByteArray& data, const PcmFormat& format, Done onDone = {}) override;
    void stop() override;
    bool isPlaying() const override { return m_task != 0; }

private:
    void finish();

    Clock& m_clock;
    TaskId m_task = 0;
    Done m_onDone;
};

} // namespace platform
