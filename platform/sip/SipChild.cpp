/*
 * Starts the SIP program with one end of a socket pair and exchanges encoded messages with it, one
 * per datagram. Incoming data is read either by the notifier through readable() or directly by
 * request() while it waits; both pass messages to queue(), which delivers them from a later clock
 * task. A closed socket leads to ended(), which collects the process, releases the descriptor and
 * reports through onGone. A new start() arms that report again.
 */
#include "platform/sip/SipChild.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::sip {

namespace {

// The child learns this number from the --fd=3 option in start(), so the two must change together.
constexpr int kChildFd = 3;

// Takes the packed status of waitpid, not a plain exit code: on Linux 256 reads as exit status 1,
// and 9 as signal 9.
QString howItEnded(int status)
{
    if (WIFEXITED(status))
        return QStringLiteral("exit status %1").arg(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return QStringLiteral("signal %1 (%2)").arg(WTERMSIG(status)).arg(QString::fromLocal8Bit(::strsignal(WTERMSIG(status))));
    return QStringLiteral("status %1").arg(status);
}

} // namespace

SipChildProcess::SipChildProcess(Clock& clock, QString program) : m_clock(clock), m_program(std::move(program)) {}

SipChildProcess::~SipChildProcess()
{
    *m_alive = false;
    m_notifier.reset();
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

// The first executable candidate wins, with links and ".." resolved. If neither is executable, the
// path beside this executable is returned all the same.
QString SipChildProcess::defaultProgram()
{
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QStringLiteral("/orvanto-sip"), dir + QStringLiteral("/../bin/orvanto-sip")})
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    return dir + QStringLiteral("/orvanto-sip");
}

bool SipChildProcess::start()
{
    int fds[2];
    // SOCK_SEQPACKET keeps message boundaries, so one send is one recv. The parent has to close
    // its copy of fds[1] after the spawn, otherwise recv would not report the end when the child
    // goes.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kChildFd); // dup2 leaves the copy open across exec
    const QByteArray path = QFile::encodeName(m_program);
    char fdOption[] = "--fd=3";
    char* argv[] = {const_cast<char*>(path.constData()), fdOption, nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    m_pid = pid;
    m_fd = fds[0];
    m_goneTold = false;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readable(); });
    return true;
}

void SipChildProcess::kill()
{
    // The check matters: m_pid is -1 without a child, and kill(-1) would signal every process the
    // user may signal.
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
}

bool SipChildProcess::send(const ChildMessage& message)
{
    const QByteArray data = protocol::encode(message);
    if (data.isEmpty() || m_fd < 0)
        return false;
    // A full socket buffer gives false instead of blocking, and a closed peer gives an error
    // instead of SIGPIPE.
    return ::send(m_fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL | MSG_DONTWAIT) == data.size();
}

// Reads one datagram; false when none is waiting. A datagram that breaks the protocol is dropped.
bool SipChildProcess::readOne(bool* gone)
{
    *gone = false;
    QByteArray buf(protocol::kMaxMessage + 1, Qt::Uninitialized);
    // MSG_TRUNC returns the datagram's full length even when it exceeds the buffer, so the size
    // check below catches an oversized message.
    const ssize_t n = ::recv(m_fd, buf.data(), size_t(buf.size()), MSG_DONTWAIT | MSG_TRUNC);
    if (n == 0) {
        *gone = true;
        return false;
    }
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            *gone = true;
        return false;
    }
    if (n <= protocol::kMaxMessage) {
        buf.truncate(n);
        if (auto message = protocol::decode(buf))
            queue(std::move(*message));
    }
    return true;
}

void SipChildProcess::readable()
{
    bool gone = false;
    // At most 64 datagrams a turn, so a busy child cannot hold up the event loop; the notifier
    // fires again for the rest.
    for (int i = 0; i < 64 && readOne(&gone);)
        ++i;
    if (gone)
        ended();
}

void SipChildProcess::queue(ChildMessage message)
{
    // m_alive is released with this object, so an expired pointer tells the task not to touch
    // this.
    std::weak_ptr<bool> alive = m_alive;
    m_clock.schedule(0, [this, alive, message = std::move(message)] {
        if (!alive.expired() && !m_goneTold && onMessage)
            onMessage(message);
    });
}

std::optional<ChildMessage> SipChildProcess::request(const ChildMessage& message, const QByteArray& reply,
                                                     int timeoutMs)
{
    if (!send(message))
        return std::nullopt;
    const qint64 deadline = m_clock.elapsedMs() + timeoutMs;
    for (;;) {
        QByteArray buf(protocol::kMaxMessage + 1, Qt::Uninitialized);
        const ssize_t n = ::recv(m_fd, buf.data(), size_t(buf.size()), MSG_DONTWAIT | MSG_TRUNC);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            std::weak_ptr<bool> alive = m_alive;
            m_clock.schedule(0, [this, alive] {
                if (!alive.expired())
                    ended();
            });
            return std::nullopt;
        }
        if (n > 0 && n <= protocol::kMaxMessage) {
            buf.truncate(n);
            if (auto m = protocol::decode(buf)) {
                if (m->verb == reply)
                    return m;
                queue(std::move(*m));
            }
            continue;
        }
        // Reached only when nothing was waiting, so datagrams already received are looked at
        // before a time-out is declared.
        const qint64 left = deadline - m_clock.elapsedMs();
        if (left <= 0)
            return std::nullopt;
        // Waits in slices of at most 100 ms and then reads the clock again: with 250 ms left,
        // about 100, 100 and 50.
        pollfd p{m_fd, POLLIN, 0};
        ::poll(&p, 1, int(std::min<qint64>(left, 100)));
    }
}

void SipChildProcess::ended()
{
    if (m_goneTold)
        return;
    // Both the notifier and the task posted by request() can get here for the same end; the flag
    // lets just the first one report it.
    m_goneTold = true;
    m_notifier.reset();
    int status = 0;
    QString how = QStringLiteral("ended");
    if (m_pid > 0) {
        // It closed its end: it is on its way out. One that lingers with the socket closed is ended.
        pid_t r = 0;
        // Polls for up to 50 times 2 ms, about 100 ms, before resorting to SIGKILL.
        for (int i = 0; i < 50 && (r = ::waitpid(m_pid, &status, WNOHANG)) == 0; ++i)
            ::usleep(2000);
        if (r == 0) {
            ::kill(m_pid, SIGKILL);
            r = ::waitpid(m_pid, &status, 0);
        }
        if (r == m_pid)
            how = howItEnded(status);
        // Once collected, the pid may be reused by the system, so it must not be signalled again.
        m_pid = -1;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (onGone)
        onGone(how);
}

} // namespace platform::sip
