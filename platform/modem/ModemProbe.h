#pragma once

#include "platform/modem/ModemSettings.h"

#include <QList>
#include <QStringList>

namespace platform::modem {

// Finds the voice modems on the machine's serial ports: a port answers the voice class query with
// class 8. A port another program holds is skipped; a probed port is given back as it was.
class ModemProbe {
public:
    // The ports a modem may sit on: USB (ttyACM*, ttyUSB*) and built-in (ttyS*) serial ports.
    static QStringList candidatePorts();
    // The voice modems among ports, named by the port and what the modem calls itself.
    static QList<ModemPort> voiceModems(const QStringList& ports, int timeoutMs = 300);
};

} // namespace platform::modem
