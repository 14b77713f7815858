#pragma once

#include <QString>

namespace platform::sip {

// What an incoming INVITE tells about its caller, as read from the SIP stack.
struct SipCaller {
    QString fromUser;        // user part of the From address
    QString fromDisplayName; // display name of the From address
    QString assertedUser;    // user part of P-Asserted-Identity, when the network sent one
    QString assertedDisplayName;
    QString privacy;         // the Privacy header as sent ("id", "user; header", ...)
};

// The caller ID the line reports.
struct CallerIdentity {
    QString number;
    QString name;
    bool withheld = false;
    bool unavailable = false;
    bool operator==(const CallerIdentity&) const = default;
};

// Withheld: the caller is "anonymous" or asks for privacy of its identity.
// A number: the first user part that is a dialable number (From, then P-Asserted-Identity).
// Unavailable: no such number came (a name-only address, an empty or "unknown" user part).
CallerIdentity callerIdentityOf(const SipCaller& caller);

// True when text is a telephone number: digits with the usual separators, an optional leading "+".
bool isDialableNumber(const QString& text);

} // namespace platform::sip
