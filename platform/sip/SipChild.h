#pragma once

#include "platform/Clock.h"
#include "platform/sip/ChildProtocol.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace platform::sip {

// The SIP stack's own process, as the program sees it: messages go in and come out, and it can end.
class SipChild {
public:
    virtual ~SipChild() = default;
    // False when the process could not be started.
    virtual bool start() = 0;
    // Ends it at once (a hung child); onGone follows from the event loop.
    virtual void kill() = 0;
    virtual bool send(const ChildMessage& message) = 0;
    // Sends message and waits up to timeoutMs for the answer of verb reply; what else arrives
    // meanwhile is handed to onMessage afterwards, in order. Empty on a time-out or when it ended.
    virtual std::optional<ChildMessage> request(const ChildMessage& message, const QByteArray& reply,
                                                int timeoutMs) = 0;

    // Both from the event loop, never from inside one of the methods above.
    std::function<void(const ChildMessage&)> onMessage;
    std::function<void(const QString& how)> onGone; // how it ended: "exit status 1", "signal 11 (...)"
};

// The real one: the program folder's orvanto-sip, on a socket pair.
class SipChildProcess final : public SipChild {
public:
    explicit SipChildProcess(Clock& clock, QString program);
    ~SipChildProcess() override;

    bool start() override;
    void kill() override;
    bool send(const ChildMessage& message) override;
    std::optional<ChildMessage> request(const ChildMessage& message, const QByteArray& reply, int timeoutMs) override;

    // Where the child program is: beside this executable, or in the build's program folder.
    static QString defaultProgram();

private:
    void readable();
    bool readOne(bool* gone);
    void queue(ChildMessage message);
    void ended();

    Clock& m_clock;
    QString m_program;
    int m_fd = -1;
    int m_pid = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_goneTold = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform::sip
