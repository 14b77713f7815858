#pragma once

#include <QList>
#include <QString>

namespace platform::modem {

// One voice modem the user set up in modem.ini, or one the probe found.
struct ModemPort {
    QString port;        // device path
    QString name;        // shown in the modem list
    QString init;        // extra AT commands after the reset
    int speed = 57600;
};

// ~/.config/orvanto/modem.ini: sections [modem1], [modem2], ... in number order; keys port
// (required), name, init, speed.
class ModemSettingsFile {
public:
    explicit ModemSettingsFile(QString path) : m_path(std::move(path)) {}
    static QString defaultPath();
    QList<ModemPort> ports() const;

private:
    QString m_path;
};

} // namespace platform::modem
