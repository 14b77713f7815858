// The WAV layer on bytes from anywhere: a prompt the user chose, a message left by a crashed run.
#include "platform/WavFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto sound = platform::WavFile::parse(bytes)) {
        const auto line = platform::WavFile::toLineSound(*sound);
        (void)platform::WavFile::encode(line);
    }
    return 0;
}
