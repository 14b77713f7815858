// The caller ID derived from what an INVITE carries: five fields, each up to a NUL in the input.
#include "platform/sip/CallerId.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> parts =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    auto field = [&parts](int i) { return i < parts.size() ? QString::fromUtf8(parts[i]) : QString(); };
    platform::sip::SipCaller caller;
    caller.fromUser = field(0);
    caller.fromDisplayName = field(1);
    caller.assertedUser = field(2);
    caller.assertedDisplayName = field(3);
    caller.privacy = field(4);
    const platform::sip::CallerIdentity id = platform::sip::callerIdentityOf(caller);
    // A number is reported only when it is one, and a withheld caller reports none.
    if (!id.number.isEmpty() && !platform::sip::isDialableNumber(id.number))
        std::abort();
    if (id.withheld && !id.number.isEmpty())
        std::abort();
    return 0;
}
