/*
 * Carries sound both ways between two threads, with m_lock around the shared state. Outward,
 * play() installs a sound, fill() copies it out frame by frame and takeEnd() reports its end.
 * Inward, heard() and heardTick() put speech or silence into the ring through keep(), and
 * takeCaptured() empties it. Nothing is kept before startCapture(); after stopCapture() what was
 * collected can still be taken.
 */
#include "platform/sip/CallAudio.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform::sip {

void CallAudio::play(Sound sound, bool repeat)
{
    Sound old;
    {
        std::lock_guard<std::mutex> g(m_lock);
        old = std::move(m_sound);
        m_sound = std::move(sound);
        m_position = 0;
        m_repeat = repeat;
        // Keeps the rule fill() relies on: m_finished is false only with a sound that has samples.
        m_finished = !m_sound || m_sound->empty();
        m_ended = m_finished;
    }
    // old is let go here, on this thread, never on the media thread
}

void CallAudio::setRepeat(bool repeat)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_repeat = repeat;
}

void CallAudio::stop()
{
    Sound old;
    {
        std::lock_guard<std::mutex> g(m_lock);
        old = std::move(m_sound);
        m_sound.reset();
        m_finished = true;
        // A sound cut off here is not reported as ended.
        m_ended = false;
        m_repeat = false;
    }
}

bool CallAudio::takeEnd()
{
    std::lock_guard<std::mutex> g(m_lock);
    return std::exchange(m_ended, false);
}

void CallAudio::startCapture()
{
    // Made before the lock and, after the swap, freed after it, so the media thread does not wait
    // for the allocator.
    std::vector<int16_t> ring(kCaptureCapacity);
    std::lock_guard<std::mutex> g(m_lock);
    m_ring.swap(ring);
    m_ringStart = m_ringSize = 0;
    m_owed = 0;
    m_dropped = 0;
    m_capturing = true;
}

void CallAudio::stopCapture()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_capturing = false;
}

bool CallAudio::capturing() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_capturing;
}

void CallAudio::takeCaptured(std::vector<int16_t>& out)
{
    std::lock_guard<std::mutex> g(m_lock);
    const size_t first = std::min(m_ringSize, m_ring.size() - m_ringStart);
    out.insert(out.end(), m_ring.begin() + long(m_ringStart), m_ring.begin() + long(m_ringStart + first));
    out.insert(out.end(), m_ring.begin(), m_ring.begin() + long(m_ringSize - first));
    m_ringStart = 0;
    m_ringSize = 0;
}

size_t CallAudio::droppedSamples() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_dropped;
}

void CallAudio::fill(int16_t* out, size_t n)
{
    std::lock_guard<std::mutex> g(m_lock);
    size_t done = 0;
    while (done < n && !m_finished) {
        const size_t take = std::min(n - done, m_sound->size() - m_position);
        std::memcpy(out + done, m_sound->data() + m_position, take * sizeof(int16_t));
        done += take;
        m_position += take;
        // Samples are left, so the frame is full. Otherwise the sound is used up: 100 samples in a
        // frame of 160 give 100 and then either the first 60 again or 60 zeros.
        if (m_position < m_sound->size())
            break;
        if (m_repeat) {
            m_position = 0;
        } else {
            m_finished = true;
            m_ended = true;
        }
    }
    std::fill(out + done, out + n, int16_t(0));
}

void CallAudio::keep(const int16_t* in, size_t n)
{
    const size_t room = m_ring.size() - m_ringSize;
    if (n > room) {
        m_dropped += n - room;
        n = room;
    }
    size_t at = (m_ringStart + m_ringSize) % std::max<size_t>(m_ring.size(), 1);
    for (size_t done = 0; done < n;) {
        const size_t take = std::min(n - done, m_ring.size() - at);
        if (in)
            std::memcpy(m_ring.data() + at, in + done, take * sizeof(int16_t));
        else
            std::fill_n(m_ring.data() + at, take, int16_t(0));
        done += take;
        at = (at + take) % m_ring.size();
    }
    m_ringSize += n;
}

void CallAudio::heard(const int16_t* in, size_t n)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_capturing)
        return;
    keep(in, n);
    // Sound that comes early counts as credit, but at most 1600 samples, so a burst cannot hide a
    // long gap later.
    m_owed = std::max(m_owed - long(n), -kLateAllowance);
}

void CallAudio::heardTick(size_t due)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_capturing)
        return;
    m_owed += long(due);
    // From nothing owed and with 160 samples due per tick, ten silent ticks reach 1600 and are let
    // pass; the eleventh makes 1760, all kept as silence.
    if (m_owed > kLateAllowance) {
        // The caller sends nothing (silence suppression, a stalled network): that time is silence.
        keep(nullptr, size_t(m_owed));
        m_owed = 0;
    }
}

} // namespace platform::sip
