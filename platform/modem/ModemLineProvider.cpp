/*
 * Builds the list of modem lines once, in the constructor, and afterwards hands out pointers by
 * index; the provider keeps ownership of the devices. Configured ports are added before probed
 * ones, so what the probe finds never shifts their indexes.
 */
#include "platform/modem/ModemLineProvider.h"

#include "platform/modem/ModemLineDevice.h"
#include "platform/modem/ModemProbe.h"

#include <QFileInfo>

namespace platform::modem {

ModemLineProvider::ModemLineProvider(Clock& clock, const QString& settingsPath, std::optional<QStringList> probePorts)
{
    const QList<ModemPort> configured =
        ModemSettingsFile(settingsPath.isEmpty() ? ModemSettingsFile::defaultPath() : settingsPath).ports();
    QStringList known;
    for (const ModemPort& p : configured) {
        m_devices.push_back(std::make_unique<ModemLineDevice>(clock, p));
        // Canonical paths let a configured symbolic link match the device node it points to, so
        // one modem is not listed twice.
        known << QFileInfo(p.port).canonicalFilePath();
    }
    QStringList ports;
    for (const QString& p : probePorts ? *probePorts : ModemProbe::candidatePorts())
        if (!known.contains(QFileInfo(p).canonicalFilePath()))
            ports << p;
    for (const ModemPort& p : ModemProbe::voiceModems(ports))
        m_devices.push_back(std::make_unique<ModemLineDevice>(clock, p));
}

ModemLineProvider::~ModemLineProvider() = default;

int ModemLineProvider::deviceCount() const { return int(m_devices.size()); }

line::LineDevice* ModemLineProvider::device(int index)
{
    return index >= 0 && index < deviceCount() ? m_devices[size_t(index)].get() : nullptr;
}

} // namespace platform::modem
