#pragma once

#include "platform/Clock.h"
#include "platform/sip/CallerId.h"
#include "platform/sip/PlayList.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform::sip {

// An account at a SIP provider or a router: calls come through its registrar.
struct SipAccount {
    QString address;   // the line's own SIP address, "sip:5551000@sip.example.net"
    QString registrar; // "sip:sip.example.net"; empty means the address's domain
    QString user;      // the authentication user; empty means the address's user part
    QString realm;     // empty means the registrar's domain
    QString ha1;       // MD5(user:realm:password), kept in place of the password
};

struct EngineSettings {
    QString workFolder; // an existing scratch folder of the stack (its databases)
    int port = 0;       // local SIP port (UDP and TCP); 0 lets the stack choose
    std::optional<SipAccount> account;
    bool watchNetwork = true; // off only in an isolated test network, where the stack would see no network
};

// Why the engine stopped or could not start; the line reports it as LastError.
enum class EngineError {
    None = 0,
    StackFailed = 1,       // the SIP stack would not start
    PortInUse = 2,         // another program holds the SIP port
    RegistrarRefused = 3,  // the registrar answered with an error (wrong password, unknown user)
    RegistrarUnreachable = 4,
    NetworkGone = 5,
};

// One SIP user agent on the UI thread: the SIP stack is iterated from a 20 ms timer of the clock and
// every event it raises is handed on from the event loop, never from inside the stack.
// It takes one call at a time; further calls are turned away busy.
class SipEngine {
public:
    struct Events {
        std::function<void(const SipCaller&)> incoming;
        std::function<void()> audioRunning;       // the answered call's audio flows: the player can play
        std::function<void()> callEnded;          // the caller hung up or the call failed
        std::function<void(int code)> digit;      // character code of a key (RFC 4733 or SIP INFO)
        std::function<void(bool registered)> registration;
        std::function<void(EngineError)> failed;  // a fault: the engine stopped itself, or lost the network
        std::function<void()> networkBack;
        std::function<void(bool ok)> transferred; // result of a hand-over
    };

    SipEngine(Clock& clock, Events events);
    ~SipEngine();
    SipEngine(const SipEngine&) = delete;
    SipEngine& operator=(const SipEngine&) = delete;

    EngineError start(const EngineSettings& settings);
    void stop();
    bool running() const;
    bool registered() const;

    bool hasCall() const;
    // Answers the offered call.
    bool answer();
    void hangUp();
    // Sends the caller on to target (blind transfer); the call ends once the caller has taken it.
    bool transfer(const QString& target);
    bool transferPending() const;
    // Drops every connection and what the stack holds of each peer (a half-read message included), as
    // when the network comes back; no call may be up.
    void resetTransports();

    // The call's player while its audio flows, else nullptr.
    InCallPlayer* player();
    // Records what the caller says into path (8 kHz 16-bit mono WAV, 0600); whole once stopped.
    bool startRecording(const QString& path);
    void stopRecording();

    // Sets the stack's process-wide log level low, so nothing of an account reaches the log.
    static void quietStackLog();

private:
    class Impl;
    std::shared_ptr<Impl> m_impl;
};

} // namespace platform::sip
