#pragma once

#include "platform/Registry.h"

#include <map>
#include <set>

namespace platform {

// An in-memory registry; a key or value can be planted with any type, and writes can be refused.
class MemoryRegistry final : public Registry {
public:
    bool keyExists(RegRoot root, const QString& subkey) override { return m_keys.count(keyId(root, subkey)) > 0; }
    bool createKey(RegRoot root, const QString& subkey) override;
    std::optional<RegValue> queryValue(RegRoot root, const QString& subkey, const QString& name) override;
    bool setValue(RegRoot root, const QString& subkey, const QString& name, const RegValue& value) override;

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void plant(RegRoot root, const QString& subkey, const QString& name, const RegValue& value);

private:
    static QString keyId(RegRoot root, const QString& subkey) { return QString::number(int(root)) + QLatin1Char(':') + subkey.toLower(); }
    std::set<QString> m_keys;
    std::map<QString, RegValue> m_values;
    bool m_readOnly = false;
};

} // namespace platform
