#pragma once

#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"

#include <QString>

namespace settings {

// Small services every subsystem needs: online test, system folder, whole-second wait, registry string values.
// It keeps no state of its own between calls.
class SystemUtilities {
public:
    SystemUtilities(platform::Clock& clock, platform::SystemInfo& system, platform::Registry& registry)
        : m_clock(clock), m_system(system), m_registry(registry)
    {
    }

    bool isOnline();
    // The system folder's path, or the empty text when it does not fit in 144 characters.
    QString systemFolder();
    // Returns after n whole seconds (0 to 255) while events run; 0 returns at once.
    void waitSeconds(int n);
    QString readRegistryString(platform::RegRoot root, const QString& subkey, const QString& valueName, const QString& defaultText);
    void writeRegistryString(platform::RegRoot root, const QString& subkey, const QString& valueName, const QString& data);

    static constexpr int kSystemFolderBuffer = 145;

private:
    platform::Clock& m_clock;
    platform::SystemInfo& m_system;
    platform::Registry& m_registry;
};

} // namespace settings
