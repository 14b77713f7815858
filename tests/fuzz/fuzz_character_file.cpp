// The character file format: characters come from anywhere.
#include "platform/character/CharacterFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto character = platform::CharacterFile::parse(bytes);
    if (!character)
        return 0;
    for (const auto& [name, animation] : character->animations)
        (void)character->animation(name);
    // A character we read we can write, and it reads back with the same shape.
    const auto back = platform::CharacterFile::parse(character->encode());
    if (!back || back->images.size() != character->images.size()
        || back->animations.size() != character->animations.size())
        std::abort();
    return 0;
}
