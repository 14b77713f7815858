// The simulated line's request parser: whatever a client of the line socket sends as its request.
#include "platform/line/ScriptedCall.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray line = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString refusal;
    if (auto script = platform::line::parseCallRequest(line, &refusal)) {
        // A request taken is one the companion can send again unchanged.
        const QByteArray again = platform::line::callRequest(*script);
        if (!platform::line::parseCallRequest(again.chopped(1), &refusal))
            __builtin_trap();
    }
    return 0;
}
