#include "platform/modem/ModemProbe.h"

#include "platform/modem/CallerIdReport.h"
#include "platform/modem/SerialPort.h"

#include <QDir>
#include <QElapsedTimer>

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace platform::modem {

namespace {
// Sends a command and gathers its answer lines up to OK or ERROR; false on ERROR or time-out.
bool ask(SerialPort& port, const QByteArray& command, int timeoutMs, QList<QByteArray>& lines)
{
    lines.clear();
    if (port.write(command.constData(), size_t(command.size())) != command.size())
        return false;
    QElapsedTimer t;
    t.start();
    QByteArray pending;
    while (t.elapsed() < timeoutMs) {
        if (!port.waitReadable(int(timeoutMs - t.elapsed())))
            break;
        char buf[512];
        const long n = port.read(buf, sizeof buf);
        if (n < 0)
            return false;
        pending.append(buf, n);
        if (pending.size() > 4096)
            return false;
        int eol;
        while ((eol = pending.indexOf('\n')) >= 0 || (eol = pending.indexOf('\r')) >= 0) {
            const QByteArray line = pending.left(eol).trimmed();
            pending.remove(0, eol + 1);
            if (line.isEmpty() || line.startsWith("AT"))
                continue;
            if (line == "OK")
                return true;
            if (line == "ERROR")
                return false;
            lines.append(line);
        }
    }
    return false;
}

// A built-in serial port with no UART behind it is listed by the kernel all the same.
bool hasHardware(int fd)
{
    struct serial_struct info {};
    if (::ioctl(fd, TIOCGSERIAL, &info) != 0)
        return true; // USB and other drivers do not say
    return info.type != PORT_UNKNOWN;
}
} // namespace

QStringList ModemProbe::candidatePorts()
{
    QStringList out;
    const QDir dev(QStringLiteral("/dev"));
    for (const char* pattern : {"ttyACM*", "ttyUSB*", "ttyS*"}) {
        QStringList names = dev.entryList({QString::fromLatin1(pattern)}, QDir::System | QDir::Files, QDir::Name);
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const QString& n : names)
            out << dev.filePath(n);
    }
    return out;
}

QList<ModemPort> ModemProbe::voiceModems(const QStringList& ports, int timeoutMs)
{
    QList<ModemPort> found;
    for (const QString& path : ports) {
        SerialPort port;
        if (port.open(path, 57600) != SerialPort::Status::Ok)
            continue; // missing, held by another program, or not ours to use
        if (!hasHardware(port.fd()))
            continue;
        QList<QByteArray> lines;
        if (!ask(port, "AT\r", timeoutMs, lines) && !ask(port, "AT\r", timeoutMs, lines))
            continue;
        ask(port, "ATE0\r", timeoutMs, lines);
        if (!ask(port, "AT+FCLASS=?\r", timeoutMs, lines))
            continue;
        bool voice = false;
        for (const QByteArray& l : lines)
            for (const QByteArray& c : QByteArray(l).replace("+FCLASS:", "").replace('(', ',').replace(')', ',').split(','))
                voice = voice || c.trimmed() == "8" || c.trimmed().startsWith("8.");
        QString identity;
        if (voice && ask(port, "ATI\r", timeoutMs, lines) && !lines.isEmpty())
            identity = CallerIdReport::cleanName(lines.first());
        // Echo back on, as a terminal program expects it; the port settings go back on close.
        ask(port, "ATE1\r", timeoutMs, lines);
        if (!voice)
            continue;
        ModemPort p;
        p.port = path;
        p.name = (identity.isEmpty() ? QStringLiteral("Voice modem") : identity) + QStringLiteral(" on ") + path;
        found.append(p);
    }
    return found;
}

} // namespace platform::modem
