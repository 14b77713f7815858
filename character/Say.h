#pragma once

#include <QString>

namespace character {

// Everything the character says goes through say; it does nothing while the character is switched off.
class Sayer {
public:
    virtual ~Sayer() = default;
    virtual void say(const QString& text) = 0;
};

// Text from outside (a caller's name or number, keyed digits), made safe to hand to say: its
// backslashes are doubled, so a speech tag such as \Vol=0\ inside it is spoken, not obeyed.
inline QString asWords(const QString& outsideText)
{
    QString out = outsideText;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return out;
}

} // namespace character
