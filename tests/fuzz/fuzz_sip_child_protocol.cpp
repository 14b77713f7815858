// A datagram on the socket pair between the program and its SIP process: read, and what is read
// written back byte for byte.
#include "platform/sip/ChildProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto message = platform::sip::protocol::decode(datagram);
    if (message && platform::sip::protocol::encode(*message) != datagram)
        std::abort();
    return 0;
}
