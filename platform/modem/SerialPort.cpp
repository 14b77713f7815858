/*
 * Opens a modem's tty and moves bytes without blocking. open() takes the lock file, opens the
 * device, takes an exclusive flock and saves the line settings before it switches to raw mode;
 * when a step after the lock file fails, close() undoes what the members say was done. write() and
 * read() tell a port that is busy or idle (0) from one that is gone (-1), and waitReadable() does
 * the waiting.
 */
#include "platform/modem/SerialPort.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform::modem {

namespace {
// A speed not listed, such as 14400, falls back to 57600.
speed_t speedOf(int speed)
{
    switch (speed) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B57600;
    }
}
} // namespace

QString SerialPort::lockFileFor(const QString& path, const QString& lockDir)
{
    // /dev/ttyS0 gives LCK..ttyS0, and /dev/serial/by-id/x gives LCK..serial_by-id_x.
    QString name = path;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return lockDir + QStringLiteral("/LCK..") + name;
}

bool SerialPort::takeLockFile(const QString& path)
{
    const QString lock = lockFileFor(path);
    const QByteArray lockPath = QFile::encodeName(lock);
    // The first round may find a stale lock and remove it; the second then tries again to create
    // our own.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(lockPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            char text[16];
            const int n = std::snprintf(text, sizeof text, "%10d\n", int(::getpid()));
            const bool ok = ::write(fd, text, size_t(n)) == n;
            ::close(fd);
            if (ok)
                m_lockFile = lock;
            return true;
        }
        if (errno != EEXIST)
            return true; // no lock folder we may write to: the exclusive lock still guards the port
        // Someone's lock: honour it while its process lives.
        QFile existing(lock);
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        const QByteArray content = existing.read(64).trimmed();
        existing.close();
        bool isNumber = false;
        const int pid = content.toInt(&isNumber);
        // Signal 0 only tests for the process; EPERM means it lives under another user.
        const bool alive = isNumber && pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
        if (alive || (!isNumber && content.size() == 4)) // a binary (old style) lock: keep out
            return false;
        ::unlink(lockPath.constData()); // stale
    }
    return false;
}

SerialPort::Status SerialPort::open(const QString& path, int speed)
{
    close();
    const QByteArray p = QFile::encodeName(path);
    if (::access(p.constData(), F_OK) != 0)
        return Status::Missing;
    if (!takeLockFile(path))
        return Status::InUse;
    const int fd = ::open(p.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Kept because close() makes system calls that may overwrite errno.
        const int e = errno;
        close();
        return e == EACCES || e == EPERM ? Status::PermissionDenied
               : e == EBUSY              ? Status::InUse
               : e == ENOENT || e == ENXIO || e == ENODEV ? Status::Missing
                                                          : Status::Failed;
    }
    m_fd = fd;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close();
        return Status::InUse;
    }
    struct termios t {};
    if (::tcgetattr(fd, &t) != 0) {
        close();
        return Status::NotATerminal;
    }
    // Saved before any change; from here on close() writes these settings back, also when a later
    // step fails.
    m_saved = t;
    m_haveSaved = true;
    ::ioctl(fd, TIOCEXCL);
    cfmakeraw(&t);
    // CLOCAL keeps a dropped carrier from hanging up the port; CREAD turns the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~CRTSCTS;
    t.c_cc[VMIN] = 1; // the port reads as ready at one byte (a read never blocks: O_NONBLOCK)
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speedOf(speed));
    cfsetospeed(&t, speedOf(speed));
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        close();
        return Status::Failed;
    }
    // DTR up: a modem with DTR low ignores commands.
    int bits = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &bits);
    ::tcflush(fd, TCIFLUSH);
    return Status::Ok;
}

// Each part checks its own member, so this works on a half-opened port and a second call does
// nothing. The lock file goes last, once the device is released; m_lockFile is empty unless this
// object wrote the file, so another program's lock stays.
void SerialPort::close()
{
    if (m_fd >= 0) {
        ::ioctl(m_fd, TIOCNXCL);
        if (m_haveSaved)
            ::tcsetattr(m_fd, TCSANOW, &m_saved);
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
    m_haveSaved = false;
    if (!m_lockFile.isEmpty()) {
        ::unlink(QFile::encodeName(m_lockFile).constData());
        m_lockFile.clear();
    }
}

void SerialPort::setHardwareFlow(bool on)
{
    struct termios t {};
    if (m_fd < 0 || ::tcgetattr(m_fd, &t) != 0)
        return;
    if (on)
        t.c_cflag |= CRTSCTS;
    else
        t.c_cflag &= ~CRTSCTS;
    ::tcsetattr(m_fd, TCSANOW, &t);
}

void SerialPort::setReadBatch(int bytes)
{
    struct termios t {};
    if (m_fd < 0 || ::tcgetattr(m_fd, &t) != 0)
        return;
    // cc_t holds one byte: unclamped, 300 would become 44. Linux poll heeds VMIN only while VTIME
    // is 0, and a tail shorter than the batch then does not wake the reader.
    const cc_t min = cc_t(std::clamp(bytes, 1, 255));
    if (t.c_cc[VMIN] == min)
        return;
    t.c_cc[VMIN] = min;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(m_fd, TCSANOW, &t);
}

// May take fewer bytes than size; the caller has to offer the rest again.
long SerialPort::write(const char* data, size_t size)
{
    if (m_fd < 0)
        return -1;
    const ssize_t n = ::write(m_fd, data, size);
    if (n >= 0)
        return long(n);
    return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

long SerialPort::read(char* data, size_t size)
{
    if (m_fd < 0)
        return -1;
    const ssize_t n = ::read(m_fd, data, size);
    if (n > 0)
        return long(n);
    if (n == 0) {
        // A tty reads 0 with nothing there; a hung-up one says so through poll.
        struct pollfd pfd{m_fd, POLLIN, 0};
        return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
    }
    return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

bool SerialPort::waitReadable(int ms) const
{
    if (m_fd < 0)
        return true;
    struct pollfd pfd{m_fd, POLLIN, 0};
    return ::poll(&pfd, 1, ms) > 0;
}

int SerialPort::queuedOutput() const
{
    // 0 also stands for a closed port or a failed query, so it does not prove that all was sent.
    int n = 0;
    if (m_fd < 0 || ::ioctl(m_fd, TIOCOUTQ, &n) != 0)
        return 0;
    return n;
}

} // namespace platform::modem
