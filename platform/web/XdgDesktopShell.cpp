#include "platform/web/XdgDesktopShell.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace platform::web {

namespace {
QStringList splitExec(const QString& exec)
{
    QStringList out;
    QString current;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c == QLatin1Char('\\') && quoted && i + 1 < exec.size()) {
            current += exec[++i];
        } else if (c.isSpace() && !quoted) {
            if (any || !current.isEmpty())
                out << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        out << current;
    return out;
}
} // namespace

QStringList XdgDesktopShell::execCommand(const QString& desktopEntryPath)
{
    QFile file(desktopEntryPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString exec;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            exec = line.mid(5);
    }
    QStringList command;
    for (const QString& arg : splitExec(exec)) {
        static const QStringList codes{"%u", "%U", "%f", "%F", "%i", "%c", "%k", "%d", "%D", "%n", "%N", "%v", "%m"};
        if (codes.contains(arg))
            continue;
        QString a = arg;
        a.replace(QLatin1String("%%"), QLatin1String("%"));
        command << a;
    }
    return command;
}

int XdgDesktopShell::FindExecutable(const QString& file, QString& program)
{
    if (!QFileInfo::exists(file))
        return 2;
    const QString mime = QMimeDatabase().mimeTypeForFile(file).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
    if (!query.waitForFinished(5000))
        return 31;
    const QString entry = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    if (entry.isEmpty() || entry.contains(QLatin1Char('/')))
        return 31;
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry);
    const QStringList command = path.isEmpty() ? QStringList() : execCommand(path);
    if (command.isEmpty())
        return 31;
    const QString found = QStandardPaths::findExecutable(command.first());
    program = found.isEmpty() ? command.first() : found;
    // The entry's fixed arguments stay with the program: kept after a tab, which no path holds here.
    for (qsizetype i = 1; i < command.size(); ++i)
        program += QLatin1Char('\t') + command[i];
    return 42;
}

int XdgDesktopShell::ShellExecute(const QString&, const QString& program, const QString& parameters)
{
    QStringList parts = program.split(QLatin1Char('\t'));
    const QString executable = parts.takeFirst().trimmed();
    if (executable.isEmpty())
        return 2;
    parts << parameters;
    return QProcess::startDetached(executable, parts) ? 42 : 2;
}

bool XdgDesktopShell::startProgram(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    return QProcess::startDetached(path, {});
}

} // namespace platform::web
