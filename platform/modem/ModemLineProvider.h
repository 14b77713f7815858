#pragma once

#include "platform/Clock.h"
#include "platform/line/LineDevice.h"
#include "platform/modem/ModemSettings.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace platform::modem {

class ModemLineDevice;

// The voice modems of the device list: each port set up in modem.ini (listed even when it does not
// answer), then each voice modem the probe finds on the other serial ports. Add it after the SIP lines.
class ModemLineProvider final : public line::LineProvider {
public:
    // settingsPath empty: the user's modem.ini. probePorts unset: the machine's serial ports.
    explicit ModemLineProvider(Clock& clock, const QString& settingsPath = {},
                               std::optional<QStringList> probePorts = std::nullopt);
    ~ModemLineProvider() override;

    int deviceCount() const override;
    line::LineDevice* device(int index) override;

private:
    std::vector<std::unique_ptr<ModemLineDevice>> m_devices;
};

} // namespace platform::modem
