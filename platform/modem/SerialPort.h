#pragma once

#include <QByteArray>
#include <QString>

#include <termios.h>

namespace platform::modem {

// A serial port opened for a modem: raw 8N1 at a given speed, held against other programs by a
// UUCP lock file and an exclusive lock, and given back with its settings as they were.
class SerialPort {
public:
    enum class Status { Ok, Missing, PermissionDenied, InUse, NotATerminal, Failed };

    SerialPort() = default;
    ~SerialPort() { close(); }
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    Status open(const QString& path, int speed);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // Hardware flow control (RTS/CTS) on or off.
    void setHardwareFlow(bool on);
    // The port reads as ready only once this many bytes (1 to 255) wait: fewer wake-ups for a stream.
    void setReadBatch(int bytes);
    // Non-blocking: bytes written, 0 when the port takes nothing now, -1 when it is gone.
    long write(const char* data, size_t size);
    // Non-blocking: bytes read, 0 when nothing waits, -1 when the port is gone.
    long read(char* data, size_t size);
    // Waits up to ms for bytes to read; false on time-out. A port that is gone reads as ready.
    bool waitReadable(int ms) const;
    // Bytes written but not yet sent by the driver.
    int queuedOutput() const;

    // The lock file name of a port: the path below /dev with '/' as '_'.
    static QString lockFileFor(const QString& path, const QString& lockDir = QStringLiteral("/var/lock"));

private:
    bool takeLockFile(const QString& path);

    int m_fd = -1;
    bool m_haveSaved = false;
    struct termios m_saved {};
    QString m_lockFile;
};

} // namespace platform::modem
