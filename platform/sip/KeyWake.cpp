#include "platform/sip/KeyWake.h"

#include <ortp/rtpsession.h>

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::sip {

namespace {

// One for the process, never closed: a session may outlive the line that listened to it, and its
// callback must never reach anything that went.
int wakeFd()
{
    static const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

// On the media thread, at the end of each key.
void onTelephoneEvent(RtpSession*, void*, void*, void*)
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd(), &one, sizeof one);
}

} // namespace

KeyWake::KeyWake(std::function<void()> onKey) : m_onKey(std::move(onKey))
{
    if (wakeFd() < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(wakeFd(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wakeFd(), &count, sizeof count);
        if (m_onKey)
            m_onKey();
    });
}

KeyWake::~KeyWake() = default;

void KeyWake::watch(void* rtpSession)
{
    if (!rtpSession || rtpSession == m_session || wakeFd() < 0)
        return;
    m_session = rtpSession;
    rtp_session_signal_connect(static_cast<RtpSession*>(rtpSession), "telephone-event", onTelephoneEvent, nullptr);
}

} // namespace platform::sip
