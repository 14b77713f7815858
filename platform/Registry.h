#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine, Users };
enum class RegType { String, ExpandString, Binary, Dword, MultiString };

struct RegValue {
    RegType type = RegType::String;
    QByteArray data; // as stored; a string carries its terminating NUL when the writer gave one
};

// The registry of the original platform, reduced to what the program uses: keys holding typed values.
class Registry {
public:
    virtual ~Registry() = default;
    virtual bool keyExists(RegRoot root, const QString& subkey) = 0;
    virtual bool createKey(RegRoot root, const QString& subkey) = 0;
    virtual std::optional<RegValue> queryValue(RegRoot root, const QString& subkey, const QString& name) = 0;
    virtual bool setValue(RegRoot root, const QString& subkey, const QString& name, const RegValue& value) = 0;

    static QString runKey() { return QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"); }
};

} // namespace platform
