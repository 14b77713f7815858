/*
 * Reduces the raw caller fields of an INVITE to one of three results: withheld, a number with a
 * name, or unavailable. callerIdentityOf() first flattens the texts to plain lines, then tests for
 * privacy, then tries the user parts in order with isDialableNumber(). The functions keep no
 * state.
 */
#include "platform/sip/CallerId.h"

#include <QRegularExpression>
#include <QStringList>

namespace platform::sip {

namespace {

// Caller text reaches logs, captions and file names: keep it to one plain line.
QString plainLine(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Each control or format character becomes one space, so a line break inside a name still
    // separates its words.
    for (const QChar c : text)
        out += (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) ? QChar(' ') : c;
    return out.trimmed();
}

bool asksForIdPrivacy(const QString& privacy)
{
    // RFC 3323/3325: "id" hides the asserted identity, "user" the user-level identity; "header" alone
    // only hides routing headers. "none" is the explicit opposite.
    const QStringList values = privacy.toLower().split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts);
    for (const QString& v : values)
        if (v == QLatin1String("id") || v == QLatin1String("user"))
            return true;
    return false;
}

bool isAnonymous(const QString& user) { return user.compare(QLatin1String("anonymous"), Qt::CaseInsensitive) == 0; }

} // namespace

bool isDialableNumber(const QString& text)
{
    int digits = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Digits of other scripts also pass isDigit(); the limit of 128 keeps to ASCII 0 to 9.
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (c == QLatin1Char('+') && i == 0)
            continue;
        else if (c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char(' ') || c == QLatin1Char('(')
                 || c == QLatin1Char(')') || c == QLatin1Char('*') || c == QLatin1Char('#'))
            continue;
        else
            return false;
    }
    // "+49 (30) 12" passes with six digits, "12+3" fails at the plus, and "*#" fails here for want
    // of a digit.
    return digits > 0;
}

CallerIdentity callerIdentityOf(const SipCaller& caller)
{
    CallerIdentity id;
    const QString fromUser = plainLine(caller.fromUser);
    const QString assertedUser = plainLine(caller.assertedUser);
    // Returns before any number or name is filled in, so an asserted number does not leak past a
    // privacy request.
    if (isAnonymous(fromUser) || asksForIdPrivacy(caller.privacy)) {
        id.withheld = true;
        return id;
    }
    if (isDialableNumber(fromUser)) {
        id.number = fromUser;
        id.name = plainLine(caller.fromDisplayName);
    } else if (isDialableNumber(assertedUser)) {
        id.number = assertedUser;
        id.name = plainLine(caller.assertedDisplayName.isEmpty() ? caller.fromDisplayName : caller.assertedDisplayName);
    } else {
        id.unavailable = true;
        id.name = plainLine(caller.fromDisplayName);
    }
    return id;
}

} // namespace platform::sip
