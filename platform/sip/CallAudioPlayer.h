#pragma once

#include "platform/sip/CallAudio.h"
#include "platform/sip/PlayList.h"

#include <QString>

#include <deque>
#include <memory>
#include <utility>

namespace platform::sip {

// The call's player on the line's own sound card: a file is read whole (as the line's sound, 8 kHz
// mono) and handed to the media thread, which plays it into the call. Its end is noticed by poll().
class CallAudioPlayer final : public InCallPlayer {
public:
    explicit CallAudioPlayer(std::shared_ptr<CallAudio> audio) : m_audio(std::move(audio)) {}

    bool open(const QString& path) override;
    bool start() override;
    void close() override;
    bool setRepeat(bool repeat) override;
    void expectEndAfter(qint64 ms) override
    {
        if (m_expectEnd)
            m_expectEnd(ms);
    }

    // The stack's loop asks about when a file ends, so the next one follows at once.
    std::function<void(qint64 ms)> m_expectEnd;
    // From the line's loop: raises onEndOfFile for a file that has played to its end.
    void poll();

private:
    std::shared_ptr<CallAudio> m_audio;
    CallAudio::Sound m_open;
    // The sounds read last, by file version: prompts and the silence come again and again.
    std::deque<std::pair<QString, CallAudio::Sound>> m_recent;
};

} // namespace platform::sip
