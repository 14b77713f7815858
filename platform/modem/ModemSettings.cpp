/*
 * Reads the modem list from an INI file: ports() collects the sections named modem plus a number,
 * sorts them by that number and turns each one that names a port into a ModemPort.
 */
#include "platform/modem/ModemSettings.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace platform::modem {

QString ModemSettingsFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/orvanto/modem.ini");
}

QList<ModemPort> ModemSettingsFile::ports() const
{
    QSettings ini(m_path, QSettings::IniFormat);
    // Numbers run from 1 to 9999 without a leading zero, so toInt cannot fail and modem01 is
    // ignored.
    static const QRegularExpression section(QStringLiteral("^modem([1-9][0-9]{0,3})$"));
    QList<std::pair<int, QString>> numbered;
    for (const QString& group : ini.childGroups()) {
        const auto m = section.match(group);
        if (m.hasMatch())
            numbered.append({m.captured(1).toInt(), group});
    }
    // By number, as text order would put modem10 before modem2.
    std::sort(numbered.begin(), numbered.end());
    QList<ModemPort> out;
    for (const auto& [number, group] : numbered) {
        ini.beginGroup(group);
        ModemPort p;
        p.port = ini.value(QStringLiteral("port")).toString().trimmed();
        p.name = ini.value(QStringLiteral("name")).toString().trimmed();
        // QSettings splits a value with commas into a list.
        const QVariant init = ini.value(QStringLiteral("init"));
        p.init = (init.typeId() == QMetaType::QStringList ? init.toStringList().join(QLatin1Char(',')) : init.toString())
                     .trimmed();
        bool ok = false;
        const int speed = ini.value(QStringLiteral("speed")).toInt(&ok);
        // A missing, non-numeric or non-positive speed leaves the default of 57600.
        if (ok && speed > 0)
            p.speed = speed;
        ini.endGroup();
        // Skipped only after endGroup(), or the next beginGroup() would nest inside this section.
        if (p.port.isEmpty())
            continue;
        if (p.name.isEmpty())
            p.name = QStringLiteral("Voice modem on ") + p.port;
        out.append(p);
    }
    return out;
}

} // namespace platform::modem
