#pragma once

#include "platform/line/LineDevices.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform::line {

class LineControls;

// The line control: one line of the device list, selected by DeviceID, with its call.
// Member names are those the call handling code uses.
class LineControl {
public:
    int DeviceCount() const;
    QString DeviceNames(int index) const;
    QStringList DeviceNames() const;

    // An index the list does not have is refused (LastError set, DeviceID unchanged); so is a
    // change while the line is open.
    void setDeviceID(int id);
    int DeviceID() const { return m_deviceId; }
    QString DeviceName() const;

    bool DeviceActive() const;
    void setDeviceActive(bool active);
    long LastError() const { return m_lastError; }
    // Why the selected device cannot work now (its own LastError, see LineDevice), or 0.
    long DeviceLastError() const;

    // The privileges the line opens with; while open they read False once the line lost them.
    bool PrivilegeOwner() const;
    void setPrivilegeOwner(bool on) { m_request.privileges.owner = on; }
    bool PrivilegeMonitor() const;
    void setPrivilegeMonitor(bool on) { m_request.privileges.monitor = on; }
    int DeviceMediaModesActive() const { return m_request.mediaModes; }

    void setCallMonitorMediaModesMediaModes(int modes) { m_monitorMediaModes = modes; }
    int CallMonitorMediaModesMediaModes() const { return m_monitorMediaModes; }
    void setCallMonitorMediaModesActive(bool active);
    bool CallMonitorMediaModesActive() const { return m_monitorMediaModesActive; }
    void setCallMonitorDigitsActive(bool active);
    bool CallMonitorDigitsActive() const { return m_monitorDigits; }
    // Devices deliver numbers unformatted; both are kept as set.
    void setCallCallerIDMaskNumber(const QString& mask) { m_callerIdMask = mask; }
    QString CallCallerIDMaskNumber() const { return m_callerIdMask; }
    void setDeviceTranslatePhoneNumber(bool on) { m_translate = on; }
    bool DeviceTranslatePhoneNumber() const { return m_translate; }
    int TAPIReplyTimeout() const { return 60000; }

    // The open line's associated devices; their IDs are the line's index.
    bool PhoneDeviceAvailable() const;
    int PhoneDeviceID() const { return m_deviceId; }
    bool WavePlayDeviceAvailable() const;
    int WavePlayDeviceID() const { return m_deviceId; }
    bool WaveRecordDeviceAvailable() const;
    int WaveRecordDeviceID() const { return m_deviceId; }
    QString DeviceProviderInfo() const;

    void setCallOwner(bool owner);
    QString CallOwnerApplication() const;
    void Answer();
    bool CallActive() const;
    void setCallActive(bool active); // False hangs up
    void ReleaseCall();
    QString CallCallerIDNumber() const;
    QString CallCallerIDName() const;
    bool CallCallerIDWithheld() const;
    bool CallCallerIDUnavailable() const;
    // Hands the caller to the user's own telephone where the device can.
    void HandOver();

    // Events.
    std::function<void()> onOffering;
    std::function<void(int ringCount, int unused)> onRing;
    std::function<void()> onCallerID;
    std::function<void()> onConnected;
    std::function<void(int charCode, int unused)> onDigitReceived;
    std::function<void()> onDisconnected;
    std::function<void(int mediaMode)> onCallMediaModeChange;

private:
    friend class LineControls;
    explicit LineControl(LineDevices& devices) : m_devices(devices) {}
    LineDevice* device() const { return m_devices.at(m_deviceId); }
    void result(LineResult r) { m_lastError = r; }

    LineDevices& m_devices;
    int m_deviceId = 0;
    long m_lastError = 0;
    OpenRequest m_request;
    int m_monitorMediaModes = 0;
    bool m_monitorMediaModesActive = false;
    bool m_monitorDigits = false;
    QString m_callerIdMask;
    bool m_translate = false;
};

// The player: plays its play list on the wave device DeviceID.
class LinePlayer {
public:
    void setDeviceID(int id) { m_deviceId = id; }
    int DeviceID() const { return m_deviceId; }
    void setVolumeEnabled(bool on);
    bool VolumeEnabled() const { return m_volumeEnabled; }
    // Full paths joined by ","; read back as set. A path that holds "," cannot be told apart in
    // this text form: the call road sets and extends the list by its paths instead.
    void setSourceFiles(const QString& list);
    QString SourceFiles() const { return m_sourceFiles; }
    // The play list as paths; SourceFiles then reads them joined by ",".
    void setSourceList(const QStringList& files);
    QStringList SourceList() const { return m_files; }
    // False when the list is empty or a file is missing or unreadable.
    bool Load();
    void setDeviceLoop(bool loop);
    bool DeviceLoop() const { return m_loop; }
    bool DeviceActive() const;
    void setDeviceActive(bool active);

    // The list has played to its end (a stop raises nothing).
    std::function<void()> onDone;

private:
    friend class LineControls;
    explicit LinePlayer(LineDevices& devices) : m_devices(devices) {}
    LineDevice* device() const { return m_devices.at(m_deviceId); }

    LineDevices& m_devices;
    int m_deviceId = 0;
    bool m_volumeEnabled = true;
    bool m_loop = false;
    QString m_sourceFiles;
    QStringList m_files;
};

// The recorder: records the caller to SourceFileName as PCM 8,000 Hz, 16-bit, mono.
class LineRecorder {
public:
    void setDeviceID(int id) { m_deviceId = id; }
    int DeviceID() const { return m_deviceId; }
    static QString SourceFormatID() { return QStringLiteral("wfPCM08000M16"); }
    void setSourceFileName(const QString& path) { m_fileName = path; }
    QString SourceFileName() const { return m_fileName; }
    bool DeviceActive() const;
    void setDeviceActive(bool active);

private:
    friend class LineControls;
    explicit LineRecorder(LineDevices& devices) : m_devices(devices) {}
    LineDevice* device() const { return m_devices.at(m_deviceId); }

    LineDevices& m_devices;
    int m_deviceId = 0;
    QString m_fileName;
};

// The phone control: only its device is chosen.
class PhoneControl {
public:
    void setDeviceID(int id) { m_deviceId = id; }
    int DeviceID() const { return m_deviceId; }

private:
    friend class LineControls;
    PhoneControl() = default;
    int m_deviceId = 0;
};

// The four controls over one device list, as they sit on the main window. Events of a device
// reach LineControl only from the device it has selected, and Done reaches LinePlayer only from its own.
class LineControls {
public:
    explicit LineControls(LineDevices& devices);
    ~LineControls();
    LineControls(const LineControls&) = delete;
    LineControls& operator=(const LineControls&) = delete;

    LineControl line;
    LinePlayer play;
    LineRecorder record;
    PhoneControl phone;

private:
    class Router;
    std::vector<std::unique_ptr<Router>> m_routers;
    LineDevices& m_devices;
};

} // namespace platform::line
