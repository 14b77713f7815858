#include "platform/sip/ChildProtocol.h"

namespace platform::sip::protocol {

namespace {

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
    for (const QByteArray& f : m.fields) {
        if (f.size() > kMaxField)
            return {};
        put(out, f);
    }
    return out.size() <= kMaxMessage ? out : QByteArray();
}

std::optional<ChildMessage> decode(const QByteArray& d)
{
    if (d.size() > kMaxMessage)
        return std::nullopt;
    ChildMessage m;
    qsizetype pos = 0;
    bool first = true;
    while (pos < d.size()) {
        if (d.size() - pos < 2)
            return std::nullopt;
        const int length = (uchar(d[pos]) << 8) | uchar(d[pos + 1]);
        pos += 2;
        if (length > kMaxField || d.size() - pos < length)
            return std::nullopt;
        const QByteArray field = d.mid(pos, length);
        pos += length;
        if (first) {
            if (field.isEmpty() || field.size() > kMaxVerb)
                return std::nullopt;
            m.verb = field;
            first = false;
        } else {
            if (m.fields.size() == kMaxFields)
                return std::nullopt;
            m.fields << field;
        }
    }
    if (first)
        return std::nullopt;
    return m;
}

QByteArray bounded(const QString& text, int max)
{
    QByteArray out = text.toUtf8();
    if (out.size() <= max)
        return out;
    qsizetype cut = max;
    while (cut > 0 && (uchar(out[cut]) & 0xc0) == 0x80)
        --cut; // a continuation byte: the character starts earlier
    out.truncate(cut);
    return out;
}

} // namespace platform::sip::protocol
