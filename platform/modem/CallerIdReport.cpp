/*
 * Turns a modem's caller-ID lines into one CallerId. take() is given the lines one at a time,
 * splits each into key and value and keeps the cleaned number and name; result() then decides
 * between a number, withheld and unavailable. take() returns false for a line with no known key,
 * so it also serves to tell whether a line is part of a report.
 */
#include "platform/modem/CallerIdReport.h"

namespace platform::modem {

namespace {
constexpr int kMaxNumber = 32;
constexpr int kMaxName = 50;

enum class Field { None, Number, Name, Other };

Field fieldOf(const QByteArray& key)
{
    const QByteArray k = key.trimmed().toUpper();
    if (k == "NMBR" || k == "NUMBER" || k == "CALLER NUMBER")
        return Field::Number;
    if (k == "NAME" || k == "CALLER NAME")
        return Field::Name;
    // These keys carry nothing that is kept, but their lines still count as part of the report.
    if (k == "DATE" || k == "TIME" || k == "MESG" || k == "DDN_NMBR")
        return Field::Other;
    return Field::None;
}

bool isPrivate(const QByteArray& v) { return v == "P" || v == "PRIVATE" || v == "WITHHELD" || v == "ANONYMOUS"; }
bool isOutOfArea(const QByteArray& v)
{
    return v == "O" || v == "OUT-OF-AREA" || v == "OUT OF AREA" || v == "UNAVAILABLE" || v == "UNKNOWN";
}
} // namespace

bool CallerIdReport::take(const QByteArray& line)
{
    int sep = line.indexOf('=');
    const int colon = line.indexOf(':');
    // The earlier separator wins, so a value may hold the other one: "TIME=12:30" splits at the
    // "=", "NAME: A=B" at the colon.
    if (sep < 0 || (colon >= 0 && colon < sep))
        sep = colon;
    if (sep <= 0)
        return false;
    const Field field = fieldOf(line.left(sep));
    if (field == Field::None)
        return false;
    m_seen = true;
    const QByteArray value = line.mid(sep + 1).trimmed();
    const QByteArray upper = value.toUpper();
    if (field == Field::Number) {
        if (isPrivate(upper))
            m_private = true;
        else if (isOutOfArea(upper))
            m_outOfArea = true;
        else if (m_number.isEmpty())
            m_number = cleanNumber(value);
    } else if (field == Field::Name) {
        if (isPrivate(upper))
            m_private = true;
        else if (isOutOfArea(upper))
            m_outOfArea = true;
        else if (m_name.isEmpty())
            m_name = cleanName(value);
    }
    return true;
}

line::CallerId CallerIdReport::result() const
{
    line::CallerId id;
    id.name = m_name;
    if (!m_number.isEmpty()) {
        id.number = m_number;
        return id;
    }
    // The name can also mark the call private: "NAME=P" without a number gives withheld.
    if (m_private)
        id.withheld = true;
    else
        id.unavailable = true;
    return id;
}

QString CallerIdReport::cleanNumber(const QByteArray& raw)
{
    QString out;
    bool digit = false;
    for (char c : raw) {
        if (out.size() >= kMaxNumber)
            break;
        if (c >= '0' && c <= '9') {
            out += QLatin1Char(c);
            digit = true;
        } else if (c == '+' || c == '*' || c == '#' || c == '-') {
            out += QLatin1Char(c);
        }
    }
    // Marks without a digit are no number: "+1 (555) 010-0199" gives "+1555010-0199", while "--"
    // gives nothing.
    return digit ? out : QString();
}

QString CallerIdReport::cleanName(const QByteArray& raw)
{
    QString out;
    for (QChar c : QString::fromLatin1(raw)) {
        if (out.size() >= kMaxName)
            break;
        const ushort u = c.unicode();
        // Drops the control characters in both ranges of Latin-1.
        if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            continue;
        out += c;
    }
    return out.trimmed();
}

} // namespace platform::modem
