/*
 * Feeds callerIdentityOf() one table of SIP caller details and compares the whole result for each
 * row, so number, name and both flags are checked together. A printer for the result type makes a
 * failed row readable.
 */
#include "platform/sip/CallerId.h"

#include <gtest/gtest.h>

using platform::sip::CallerIdentity;
using platform::sip::SipCaller;
using platform::sip::callerIdentityOf;

namespace platform::sip {
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CallerIdentity; elsewhere failures would print raw bytes.
void PrintTo(const CallerIdentity& c, std::ostream* os)
{
    *os << "{number \"" << c.number.toStdString() << "\", name \"" << c.name.toStdString() << "\", withheld "
        << c.withheld << ", unavailable " << c.unavailable << "}";
}
} // namespace platform::sip

namespace {
struct Case {
    const char* what;
    SipCaller in;
    CallerIdentity out;
};
} // namespace

// The caller-ID table of the SIP line.
TEST(SipCallerId, MapsWhatTheInviteSaysToTheLineCallerId)
{
    // Input columns are the From user part and display name, the asserted number and name, then
    // the privacy list; the two flags at the end are withheld and unavailable. Withheld blanks
    // both texts, while unavailable may keep a name. Each control character becomes one space, so
    // "\r\n" leaves two.
    const Case cases[] = {
        {"number and display name", {"5551234", "Alice Caller", "", "", ""}, {"5551234", "Alice Caller", false, false}},
        {"international number, dashes kept", {"+44-20-7946-0958", "", "", "", ""}, {"+44-20-7946-0958", "", false, false}},
        {"anonymous user part", {"anonymous", "Anonymous", "", "", ""}, {"", "", true, false}},
        {"anonymous in capitals", {"Anonymous", "", "", "", ""}, {"", "", true, false}},
        {"privacy id", {"5551234", "Alice", "5551234", "", "id"}, {"", "", true, false}},
        {"privacy user among others", {"5551234", "Alice", "", "", "header;user"}, {"", "", true, false}},
        {"privacy header only keeps the number", {"5551234", "Alice", "", "", "header"}, {"5551234", "Alice", false, false}},
        {"privacy none", {"5551234", "", "", "", "none"}, {"5551234", "", false, false}},
        {"a name, no number", {"alice", "Alice Caller", "", "", ""}, {"", "Alice Caller", false, true}},
        {"empty user part", {"", "", "", "", ""}, {"", "", false, true}},
        {"unknown", {"unknown", "", "", "", ""}, {"", "", false, true}},
        {"asserted number when From has none", {"alice", "Alice", "0123456", "Alice Smith", ""}, {"0123456", "Alice Smith", false, false}},
        {"control characters cannot forge a line", {"555\n1234", "Eve\r\nwithheld", "", "", ""}, {"555 1234", "Eve  withheld", false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callerIdentityOf(c.in), c.out) << c.what;
}
