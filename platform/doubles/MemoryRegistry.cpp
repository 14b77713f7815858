/*
 * Keeps registry keys and values in memory under lowercased ids, so lookups ignore case: value
 * Port of key App under root number 1 is stored as 1:app|port.
 */
#include "platform/doubles/MemoryRegistry.h"

namespace platform {

bool MemoryRegistry::createKey(RegRoot root, const QString& subkey)
{
    if (m_readOnly)
        return false;
    m_keys.insert(keyId(root, subkey));
    return true;
}

std::optional<RegValue> MemoryRegistry::queryValue(RegRoot root, const QString& subkey, const QString& name)
{
    auto it = m_values.find(keyId(root, subkey) + QLatin1Char('|') + name.toLower());
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

bool MemoryRegistry::setValue(RegRoot root, const QString& subkey, const QString& name, const RegValue& value)
{
    // The exact key must exist first; creating a\b does not make a exist.
    if (m_readOnly || !keyExists(root, subkey))
        return false;
    m_values[keyId(root, subkey) + QLatin1Char('|') + name.toLower()] = value;
    return true;
}

// Ignores the read-only switch and adds the key, so a test can set up data while writes are
// refused.
void MemoryRegistry::plant(RegRoot root, const QString& subkey, const QString& name, const RegValue& value)
{
    m_keys.insert(keyId(root, subkey));
    m_values[keyId(root, subkey) + QLatin1Char('|') + name.toLower()] = value;
}

} // namespace platform
