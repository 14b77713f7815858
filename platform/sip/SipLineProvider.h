#pragma once

#include "platform/Clock.h"
#include "platform/line/LineDevice.h"

#include <QString>

#include <memory>

namespace platform::sip {

class SipLineDevice;

// The SIP lines of the device list: the direct-call line, then each account of the user's SIP
// settings file, in a stable order. Add it after the simulated line's provider.
class SipLineProvider final : public line::LineProvider {
public:
    // settingsPath: the SIP settings file; empty means the user's (see SipSettingsFile).
    explicit SipLineProvider(Clock& clock, const QString& settingsPath = {});
    ~SipLineProvider() override;

    int deviceCount() const override;
    line::LineDevice* device(int index) override;

private:
    std::vector<std::unique_ptr<SipLineDevice>> m_devices;
};

} // namespace platform::sip
