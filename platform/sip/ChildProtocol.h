#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace platform::sip {

// One message between the program and its SIP child process, one datagram of a SOCK_SEQPACKET pair:
// the verb, the number of fields, then the fields; the verb and each field as a 2-byte big-endian
// length and its bytes, the count as 2 bytes, so that a message cut anywhere is refused. Everything that came
// from the network arrives in the program only as such fields, each of a bounded length.
struct ChildMessage {
    QByteArray verb;
    QList<QByteArray> fields;

    ChildMessage() = default;
    ChildMessage(QByteArray v, QList<QByteArray> f = {}) : verb(std::move(v)), fields(std::move(f)) {}

    QByteArray field(int i) const { return i < fields.size() ? fields[i] : QByteArray(); }
    QString text(int i) const { return QString::fromUtf8(field(i)); }
    int number(int i) const { return field(i).toInt(); }
    bool operator==(const ChildMessage&) const = default;
};

namespace protocol {
inline constexpr int kMaxVerb = 16;
inline constexpr int kMaxFields = 72;    // a play list of 64 files and a little more
inline constexpr int kMaxField = 4096;   // a path
inline constexpr int kMaxMessage = 65536;

// Empty when the message breaks a bound (the sender is then at fault and the message is not sent).
QByteArray encode(const ChildMessage& message);
// Empty optional for a message that is truncated, oversized, has trailing bytes or breaks a bound.
std::optional<ChildMessage> decode(const QByteArray& datagram);
// Cuts text from the network to a field: at most max bytes of UTF-8, never inside a character.
QByteArray bounded(const QString& text, int max = 256);
} // namespace protocol

} // namespace platform::sip
