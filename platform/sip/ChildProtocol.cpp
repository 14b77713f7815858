/*
 * Converts messages to and from their length-prefixed bytes, with the same bounds checked on both
 * sides. encode() answers a broken bound with an empty array, decode() with an empty optional.
 * bounded() shortens text beforehand, since encode() refuses a field that is too long instead of
 * cutting it.
 */
#include "platform/sip/ChildProtocol.h"

namespace platform::sip::protocol {

namespace {

// High byte first: 300 bytes give 0x01 0x2c. Callers check the size beforehand, so it fits the two
// bytes.
void put(QByteArray& out, const QByteArray& field)
{
    out.append(char((field.size() >> 8) & 0xff));
    out.append(char(field.size() & 0xff));
    out.append(field);
}

} // namespace

QByteArray encode(const ChildMessage& m)
{
    if (m.verb.isEmpty() || m.verb.size() > kMaxVerb || m.fields.size() > kMaxFields)
        return {};
    QByteArray out;
    put(out, m.verb);
    out.append(char((m.fields.size() >> 8) & 0xff));
    out.append(char(m.fields.size() & 0xff));
    for (const QByteArray& f : m.fields) {
        if (f.size() > kMaxField)
            return {};
        put(out, f);
    }
    // Needed besides the field checks: 72 fields of 4096 bytes would each pass, yet far exceed
    // 65536 together.
    return out.size() <= kMaxMessage ? out : QByteArray();
}

std::optional<ChildMessage> decode(const QByteArray& d)
{
    if (d.size() > kMaxMessage)
        return std::nullopt;
    qsizetype pos = 0;
    auto length = [&]() -> int {
        if (d.size() - pos < 2)
            return -1;
        // Without the uchar casts a byte above 0x7f could turn negative and spoil the sum.
        const int n = (uchar(d[pos]) << 8) | uchar(d[pos + 1]);
        pos += 2;
        return n;
    };
    auto field = [&](QByteArray* out) {
        const int n = length();
        if (n < 0 || n > kMaxField || d.size() - pos < n)
            return false;
        *out = d.mid(pos, n);
        pos += n;
        return true;
    };
    ChildMessage m;
    if (!field(&m.verb) || m.verb.isEmpty() || m.verb.size() > kMaxVerb)
        return std::nullopt;
    const int count = length();
    if (count < 0 || count > kMaxFields)
        return std::nullopt;
    m.fields.resize(count);
    for (QByteArray& f : m.fields)
        if (!field(&f))
            return std::nullopt;
    if (pos != d.size())
        return std::nullopt; // bytes after the last field
    return m;
}

QByteArray bounded(const QString& text, int max)
{
    QByteArray out = text.toUtf8();
    if (out.size() <= max)
        return out;
    // out[cut] is the first byte dropped. For "aé" (61 c3 a9) and max 2 it is a9, so cut falls to
    // 1 and "a" remains.
    qsizetype cut = max;
    while (cut > 0 && (uchar(out[cut]) & 0xc0) == 0x80)
        --cut; // a continuation byte: the character starts earlier
    out.truncate(cut);
    return out;
}

} // namespace platform::sip::protocol
