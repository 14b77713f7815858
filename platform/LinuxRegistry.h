#pragma once

#include "platform/Registry.h"

namespace platform {

// The machine's Run key maps to the user's XDG autostart entries (one .desktop file per value;
// empty data keeps the entry but switches it off). Every other key lives in an INI file.
class LinuxRegistry final : public Registry {
public:
    LinuxRegistry(QString iniPath, QString autostartFolder);
    // The user's config folder: <config>/orvanto/registry.ini and <config>/autostart.
    static LinuxRegistry forCurrentUser();

    bool keyExists(RegRoot root, const QString& subkey) override;
    bool createKey(RegRoot root, const QString& subkey) override;
    std::optional<RegValue> queryValue(RegRoot root, const QString& subkey, const QString& name) override;
    bool setValue(RegRoot root, const QString& subkey, const QString& name, const RegValue& value) override;

private:
    static bool isRunKey(RegRoot root, const QString& subkey);
    QString autostartFile(const QString& name) const;
    QString iniGroup(RegRoot root, const QString& subkey) const;

    QString m_iniPath;
    QString m_autostartFolder;
};

} // namespace platform
