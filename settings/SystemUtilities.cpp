#include "settings/SystemUtilities.h"

namespace settings {

bool SystemUtilities::isOnline() { return m_system.isOnline(); }

QString SystemUtilities::systemFolder()
{
    const QString folder = m_system.systemFolder();
    // The system writes nothing when the path and its NUL do not fit the buffer.
    if (folder.toLocal8Bit().size() > kSystemFolderBuffer - 1)
        return {};
    return folder;
}

void SystemUtilities::waitSeconds(int n)
{
    n = qBound(0, n, 255);
    if (n == 0)
        return;
    // Monotonic time: a wait across midnight ends on time like any other.
    platform::waitMs(m_clock, qint64(n) * 1000);
}

QString SystemUtilities::readRegistryString(platform::RegRoot root, const QString& subkey, const QString& valueName, const QString& defaultText)
{
    if (!m_registry.keyExists(root, subkey))
        return defaultText;
    const auto value = m_registry.queryValue(root, subkey, valueName);
    if (!value || value->type != platform::RegType::String)
        return defaultText;
    const qsizetype nul = value->data.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? value->data : value->data.left(nul));
}

void SystemUtilities::writeRegistryString(platform::RegRoot root, const QString& subkey, const QString& valueName, const QString& data)
{
    if (!m_registry.createKey(root, subkey))
        return;
    m_registry.setValue(root, subkey, valueName, {platform::RegType::String, data.toUtf8() + '\0'});
}

} // namespace settings
