#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace platform::sip {

// Wakes the line's thread when the call's RTP stream brings a key (RFC 4733). The stack hands its key
// events out only from its loop, which in a call turns a few times a second: a key must not wait for
// the next turn.
class KeyWake {
public:
    explicit KeyWake(std::function<void()> onKey);
    ~KeyWake();
    KeyWake(const KeyWake&) = delete;
    KeyWake& operator=(const KeyWake&) = delete;

    // Listens to the keys of one audio session of the stack (an RtpSession); one already listened to
    // is left as it is.
    void watch(void* rtpSession);
    void forget() { m_session = nullptr; }

private:
    std::function<void()> m_onKey;
    std::unique_ptr<QSocketNotifier> m_notifier;
    void* m_session = nullptr;
};

} // namespace platform::sip
