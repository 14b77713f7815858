/*
 * Answers whether the machine has a default route and supplies a per-user folder that stands in
 * for the system folder. isOnline reads the routing tables afresh on each call and sends nothing
 * over the network. systemFolder builds its folder tree on the first call, using desktopFolder for
 * the target of a link inside it, and later calls only return the path.
 */
#include "platform/LinuxSystemInfo.h"

#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

LinuxSystemInfo::LinuxSystemInfo(QString dataFolder, QString ipv4Routes, QString ipv6Routes)
    : m_dataFolder(std::move(dataFolder)), m_ipv4Routes(std::move(ipv4Routes)), m_ipv6Routes(std::move(ipv6Routes))
{
    if (m_dataFolder.isEmpty())
        m_dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool LinuxSystemInfo::isOnline()
{
    // IPv4: "Iface Destination Gateway ..." with destination 00000000 is a default route.
    const QStringList v4 = Files::readLines(m_ipv4Routes);
    // Row 0 holds the column titles.
    for (int i = 1; i < v4.size(); ++i) {
        const QStringList f = v4[i].split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (f.size() > 2 && f[1] == QLatin1String("00000000") && f[0].trimmed() != QLatin1String("lo"))
            return true;
    }
    // IPv6: destination ::/0 on an interface other than lo.
    for (const QString& line : Files::readLines(m_ipv6Routes)) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // An IPv6 row has ten fields: the destination as 32 hex digits comes first, its prefix
        // length second and the interface last.
        if (f.size() >= 10 && f[0] == QString(32, QLatin1Char('0')) && f[1] == QLatin1String("00") && f[9] != QLatin1String("lo"))
            return true;
    }
    return false;
}

QString LinuxSystemInfo::desktopFolder()
{
    const QString home = QDir::homePath();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString& line : Files::readLines(config + QStringLiteral("/user-dirs.dirs"))) {
        if (!line.startsWith(QLatin1String("XDG_DESKTOP_DIR=")))
            continue;
        // 16 is the length of "XDG_DESKTOP_DIR=".
        QString value = line.mid(16).trimmed();
        if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')) && value.size() >= 2)
            value = value.mid(1, value.size() - 2);
        value.replace(QLatin1String("$HOME"), home);
        // A value that is not absolute after $HOME is filled in is passed over, and the search
        // goes on.
        if (value.startsWith(QLatin1Char('/')))
            return value;
    }
    return home + QStringLiteral("/Desktop");
}

QString LinuxSystemInfo::systemFolder()
{
    const QString folder = m_dataFolder + QStringLiteral("/orvanto/windows");
    if (!m_prepared) {
        m_prepared = true;
        QDir().mkpath(folder + QStringLiteral("/msagent/chars"));
        const QString link = folder + QStringLiteral("/desktop");
        // exists follows the link and is false when its target is gone; the isSymLink test then
        // leaves the dangling link alone.
        if (!QFileInfo(link).exists() && !QFileInfo(link).isSymLink()) {
            const QString desktop = desktopFolder();
            QDir().mkpath(desktop);
            QFile::link(desktop, link);
        }
    }
    return folder;
}

} // namespace platform
