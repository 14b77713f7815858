#include "platform/sip/SipLineProvider.h"

#include "platform/sip/ScratchFolder.h"
#include "platform/sip/SipLineDevice.h"
#include "platform/sip/SipSettings.h"

namespace platform::sip {

SipLineProvider::SipLineProvider(Clock& clock, const QString& settingsPath)
{
    // Folders of a run that ended without its shut-down: nothing will ever use them again.
    ScratchFolder::removeLeftovers();
    SipSettingsFile file(settingsPath.isEmpty() ? SipSettingsFile::defaultPath() : settingsPath);
    for (const SipLineSettings& settings : file.lines())
        m_devices.push_back(std::make_unique<SipLineDevice>(clock, settings));
}

SipLineProvider::~SipLineProvider() = default;

int SipLineProvider::deviceCount() const { return int(m_devices.size()); }

line::LineDevice* SipLineProvider::device(int index)
{
    return index >= 0 && index < deviceCount() ? m_devices[size_t(index)].get() : nullptr;
}

} // namespace platform::sip
