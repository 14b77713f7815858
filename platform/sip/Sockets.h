#pragma once

#include <QSocketNotifier>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace platform::sip {

// True when another socket holds the UDP or TCP port on any address. The SIP stack shares its port
// without complaint, so a second program would silently take calls away: probe without sharing first.
bool portInUse(int port);

// Wakes the UI thread when a packet arrives on one of the SIP stack's sockets, which the stack does
// not hand out: they are found by their local ports among the process's descriptors.
class SocketWatch {
public:
    explicit SocketWatch(std::function<void()> onReadable) : m_onReadable(std::move(onReadable)) {}

    // Watches every socket bound to one of ports, and forgets the ones that are gone.
    void update(const std::set<int>& ports);
    void clear() { m_notifiers.clear(); }
    int count() const { return int(m_notifiers.size()); }

private:
    std::function<void()> m_onReadable;
    std::map<int, std::unique_ptr<QSocketNotifier>> m_notifiers;
};

} // namespace platform::sip
