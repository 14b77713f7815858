#pragma once

#include <QString>

namespace character {

// Everything the character says goes through say; it does nothing while the character is switched off.
class Sayer {
public:
    virtual ~Sayer() = default;
    virtual void say(const QString& text) = 0;
};

} // namespace character
