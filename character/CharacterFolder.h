#pragma once

#include <QString>

namespace character {

// The character folder: the system folder's msagent/chars, seeded with the characters that ship
// in the program folder's "characters" folder.
class CharacterFolder {
public:
    // Empty when the system folder is unknown.
    static QString path(const QString& systemFolder);
    // Copies every shipped *.acs that the character folder lacks (whatever its case); returns how many.
    static int seed(const QString& programFolder, const QString& characterFolder);
};

} // namespace character
