/*
 * Finds out whether a port is taken by trying to bind it, and keeps one read notifier for each of
 * the process's own sockets on a given set of ports. The notifiers follow the descriptors only
 * when update() is called, so it has to run again after sockets open or close.
 */
#include "platform/sip/Sockets.h"

#include <QDir>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::sip {

namespace {

bool bindFails(int family, int type, int port)
{
    const int fd = ::socket(family, type, 0);
    if (fd < 0)
        return false;
    int rc;
    if (family == AF_INET6) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(quint16(port));
        a.sin6_addr = in6addr_any;
        // Keeps the IPv6 probe off IPv4, which has probes of its own.
        int v6only = 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // Read before close(), which may change errno. Other failures, such as a missing right to a
    // low port, do not count as in use.
    const bool inUse = rc != 0 && errno == EADDRINUSE;
    ::close(fd);
    return inUse;
}

int boundPort(int fd)
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0)
        return -1;
    if (ss.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    if (ss.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    return -1;
}

} // namespace

bool portInUse(int port)
{
    // Binding port 0 would get some free port and prove nothing.
    if (port <= 0)
        return false;
    return bindFails(AF_INET, SOCK_DGRAM, port) || bindFails(AF_INET, SOCK_STREAM, port)
           || bindFails(AF_INET6, SOCK_DGRAM, port) || bindFails(AF_INET6, SOCK_STREAM, port);
}

void SocketWatch::update(const std::set<int>& ports)
{
    std::set<int> found;
    // The links in this folder lead to sockets, which QDir lists only with the System filter.
    // Descriptors that are no IP socket get -1 from boundPort().
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        bool ok = false;
        const int fd = entry.toInt(&ok);
        if (ok && ports.count(boundPort(fd)))
            found.insert(fd);
    }
    for (auto it = m_notifiers.begin(); it != m_notifiers.end();)
        it = found.count(it->first) ? std::next(it) : m_notifiers.erase(it);
    for (const int fd : found) {
        if (m_notifiers.count(fd))
            continue;
        auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        // The notifier calls back through this, so the watch must stay at one address while it has
        // notifiers.
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
            if (m_onReadable)
                m_onReadable();
        });
        m_notifiers.emplace(fd, std::move(notifier));
    }
}

} // namespace platform::sip
