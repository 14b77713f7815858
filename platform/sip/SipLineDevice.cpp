#include "platform/sip/SipLineDevice.h"

namespace platform::sip {

using namespace platform::line;

LineResult lineResultOf(EngineError error)
{
    switch (error) {
    case EngineError::None: return kLineOk;
    case EngineError::StackFailed: return kLineErrFailed;
    case EngineError::PortInUse: return kSipErrPortInUse;
    case EngineError::RegistrarRefused: return kSipErrRegistrarRefused;
    case EngineError::RegistrarUnreachable: return kSipErrRegistrarUnreachable;
    case EngineError::NetworkGone: return kSipErrNetworkGone;
    }
    return kLineErrFailed;
}

SipLineDevice::SipLineDevice(Clock& clock, SipLineSettings settings, SipLineProcess::ChildFactory factory)
    : m_line(clock, std::move(settings), events(), std::move(factory))
{
}

SipLine::Events SipLineDevice::events()
{
    // The line raises all of these from the event loop, never inside one of its own methods.
    SipLine::Events e;
    e.offering = [this] {
        if (m_events)
            m_events->offering();
    };
    e.ring = [this](int count) {
        if (m_events)
            m_events->ring(count);
    };
    e.callerId = [this] {
        if (m_events)
            m_events->callerIdArrived();
    };
    e.connected = [this] {
        if (m_events)
            m_events->connected();
    };
    e.digit = [this](int code) {
        if (m_events && m_digits)
            m_events->digitReceived(code);
    };
    e.disconnected = [this] {
        if (m_events)
            m_events->disconnected();
    };
    e.playDone = [this] {
        if (m_events)
            m_events->playDone();
    };
    return e;
}

QString SipLineDevice::providerInfo() const
{
    return m_line.settings().account ? QStringLiteral("Orvanto SIP line, account at a registrar")
                                     : QStringLiteral("Orvanto SIP line, direct calls");
}

LineResult SipLineDevice::open(const OpenRequest&)
{
    return m_line.open() ? kLineOk : lineResultOf(EngineError(m_line.lastError()));
}

LineResult SipLineDevice::close()
{
    // A SIP line always closes cleanly: an error here would count it as a modem unfit for use.
    m_line.close();
    m_digits = false;
    return kLineOk;
}

LineResult SipLineDevice::requestOwnership() { return m_line.callActive() ? kLineOk : kLineErrNoCall; }

LineResult SipLineDevice::answer()
{
    if (!m_line.isOpen())
        return kLineErrNotOpen;
    if (!m_line.callActive())
        return kLineErrNoCall;
    return m_line.answer() ? kLineOk : kLineErrFailed;
}

LineResult SipLineDevice::hangUp()
{
    if (!m_line.callActive())
        return kLineErrNoCall;
    m_line.hangUp();
    return kLineOk;
}

CallerId SipLineDevice::callerId() const
{
    const CallerIdentity& c = m_line.caller();
    return {c.number, c.name, c.withheld, c.unavailable};
}

LineResult SipLineDevice::setDigitMonitoring(bool active)
{
    m_digits = active;
    return kLineOk;
}

LineResult SipLineDevice::handOver()
{
    if (!m_line.callActive())
        return kLineErrNoCall;
    // Without a telephone of the user's own there is nothing to hand over to: the hang-up that
    // follows ends the call, as on a line without one.
    if (m_line.settings().handOverTo.isEmpty())
        return kLineOk;
    return m_line.handOver() ? kLineOk : kLineErrFailed;
}

} // namespace platform::sip
