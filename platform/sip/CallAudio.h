#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::sip {

// The sound of the call between the SIP stack's media thread and the line: the caller hears what is
// played here (else silence), and what the caller says is kept here while it is captured. The media
// thread calls fill(), heard() and heardTick(), the line's thread all the rest. The media side never
// waits for more than a short copy and never allocates.
// Sound is 8 kHz 16-bit mono, as the call carries it.
class CallAudio {
public:
    using Sound = std::shared_ptr<const std::vector<int16_t>>;

    static constexpr int kRate = 8000;
    // What the caller said that the line has not collected yet; beyond it the newest is dropped.
    static constexpr size_t kCaptureCapacity = size_t(kRate) * 8;
    // The caller's sound may come late by this much (the jitter buffer); missing for longer, the
    // capture takes the time as silence, so a recording lasts as long as the caller spoke.
    static constexpr long kLateAllowance = kRate / 5;

    // Plays sound from its start in place of whatever played; repeat plays it again and again with no
    // gap. An empty sound ends at once.
    void play(Sound sound, bool repeat);
    // Repeating off: the sound ends at the end of the pass that plays.
    void setRepeat(bool repeat);
    // Silence from the next frame on.
    void stop();
    // True once for each sound that played to its end.
    bool takeEnd();

    void startCapture();
    void stopCapture();
    bool capturing() const;
    // Appends what was captured since the last call to out.
    void takeCaptured(std::vector<int16_t>& out);
    // Samples lost because the line did not collect them in time.
    size_t droppedSamples() const;

    // Media thread: the next n samples the caller hears.
    void fill(int16_t* out, size_t n);
    // Media thread: n samples the caller said.
    void heard(const int16_t* in, size_t n);
    // Media thread: a tick of the call's clock, in which due samples of the caller were due.
    void heardTick(size_t due);

private:
    void keep(const int16_t* in, size_t n); // with the lock held; in == nullptr keeps silence

    mutable std::mutex m_lock;
    Sound m_sound;
    size_t m_position = 0;
    bool m_repeat = false;
    bool m_finished = true;
    bool m_ended = false;

    std::vector<int16_t> m_ring;
    size_t m_ringStart = 0;
    size_t m_ringSize = 0;
    long m_owed = 0; // caller's samples due but not yet come
    size_t m_dropped = 0;
    bool m_capturing = false;
};

} // namespace platform::sip
