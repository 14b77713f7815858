/*
 * Finds voice modems in two passes, blocking the caller meanwhile. The first sends AT to each
 * usable port and waits for the replies together under one time-out. The second takes the ports
 * that replied OK, one after another, and asks for their service classes. A port that offers class
 * 8 is returned with a display name.
 */
#include "platform/modem/ModemProbe.h"

#include "platform/modem/CallerIdReport.h"
#include "platform/modem/SerialPort.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include <linux/serial.h>
#include <poll.h>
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
        // Waits only for the time left, so bytes that trickle in do not restart the time-out.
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
        // LF is looked for first and trimmed() drops the CR, so "8\r\nOK\r\n" gives "8", then
        // "OK". A CR ends a line only while no LF is buffered; an LF arriving later makes an empty
        // line, which is skipped.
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
        // Device nodes are not regular files, so QDir lists them only with the System flag.
        QStringList names = dev.entryList({QString::fromLatin1(pattern)}, QDir::System | QDir::Files, QDir::Name);
        // Shorter names go first, which puts ttyS2 before ttyS10; plain text order would reverse
        // them.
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
    // First every port at once, so ports with nothing behind them cost one time-out in all.
    std::vector<std::unique_ptr<SerialPort>> open;
    std::vector<QString> paths;
    for (const QString& path : ports) {
        auto port = std::make_unique<SerialPort>();
        if (port->open(path, 57600) != SerialPort::Status::Ok || !hasHardware(port->fd()))
            continue; // missing, held by another program, not ours to use, or no UART
        port->write("AT\r", 3);
        open.push_back(std::move(port));
        paths.push_back(path);
    }
    // Both vectors share the index of open and paths.
    std::vector<QByteArray> heard(open.size());
    std::vector<bool> answered(open.size(), false);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs && std::count(answered.begin(), answered.end(), false) > 0) {
        std::vector<pollfd> fds;
        for (size_t i = 0; i < open.size(); ++i)
            fds.push_back({answered[i] ? -1 : open[i]->fd(), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), int(timeoutMs - t.elapsed())) <= 0)
            break;
        for (size_t i = 0; i < open.size(); ++i) {
            if (answered[i] || !(fds[i].revents & POLLIN))
                continue;
            char buf[256];
            const long n = open[i]->read(buf, sizeof buf);
            if (n < 0) {
                answered[i] = true; // gone: stays unanswered below
                heard[i].clear();
                continue;
            }
            heard[i].append(buf, n);
            // Searches the whole buffer because the reply may follow an echo, as in
            // "AT\r\r\nOK\r\n", or arrive in pieces. The size limit stops waiting on a port that
            // only sends noise.
            if (heard[i].size() > 1024 || heard[i].contains("OK") || heard[i].contains("ERROR"))
                answered[i] = true;
        }
    }

    QList<ModemPort> found;
    for (size_t i = 0; i < open.size(); ++i) {
        SerialPort& port = *open[i];
        // ERROR ends the wait too, but only OK qualifies a port.
        if (!heard[i].contains("OK"))
            continue;
        QList<QByteArray> lines;
        // The result may be ignored: ask() skips echoed lines, which start with AT.
        ask(port, "ATE0\r", timeoutMs, lines);
        if (!ask(port, "AT+FCLASS=?\r", timeoutMs, lines))
            continue;
        // "+FCLASS: (0,1,8.0)" turns into " ,0,1,8.0,", and the part "8.0" matches; "80" would
        // not. The copy is needed because replace() edits in place.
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
        p.port = paths[i];
        p.name = (identity.isEmpty() ? QStringLiteral("Voice modem") : identity) + QStringLiteral(" on ") + paths[i];
        found.append(p);
    }
    return found;
}

} // namespace platform::modem
