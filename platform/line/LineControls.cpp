/*
 * Puts property-style controls for a line, a player and a recorder over a shared list of devices.
 * Each control stores only a device index and looks the device up again when it needs it. Settings
 * stay in the control and go to the device when it opens, loads or starts, some of them also at
 * once. Events travel the other way: a Router for each device index passes them to the control
 * that has that index selected.
 */
#include "platform/line/LineControls.h"

namespace platform::line {

// ---- LineControl ----

int LineControl::DeviceCount() const { return m_devices.count(); }

QString LineControl::DeviceNames(int index) const
{
    auto* d = m_devices.at(index);
    return d ? d->name() : QString();
}

QStringList LineControl::DeviceNames() const { return m_devices.names(); }

void LineControl::setDeviceID(int id)
{
    // While the line is open even its own index is refused, so it has to be closed before the
    // selection can move.
    if (!m_devices.at(id) || DeviceActive()) {
        result(kLineErrFailed);
        return;
    }
    m_deviceId = id;
    result(kLineOk);
}

QString LineControl::DeviceName() const
{
    auto* d = device();
    return d ? d->name() : QString();
}

bool LineControl::DeviceActive() const
{
    auto* d = device();
    return d && d->isOpen();
}

void LineControl::setDeviceActive(bool active)
{
    auto* d = device();
    if (!d) {
        result(kLineErrFailed);
        return;
    }
    // Closing goes to the device even when it reads closed: a line in a fault state may still hold its port.
    if (active && d->isOpen()) {
        result(kLineOk);
        return;
    }
    result(active ? d->open(m_request) : d->close());
    // Asked again because open may have failed. The results of the monitoring calls are dropped,
    // so LastError keeps the result of open.
    if (active && d->isOpen()) {
        // The monitoring switches carry over to a reopened line.
        d->setDigitMonitoring(m_monitorDigits);
        if (m_monitorMediaModesActive)
            d->setMediaModeMonitoring(m_monitorMediaModes, true);
    }
}

long LineControl::DeviceLastError() const
{
    auto* d = device();
    return d ? d->lastError() : kLineOk;
}

bool LineControl::PrivilegeOwner() const
{
    auto* d = device();
    // A requested privilege reads False only while the line is open without it. Setting one
    // changes m_request alone, which is next used when the line is opened.
    return m_request.privileges.owner && !(d && d->isOpen() && !d->privileges().owner);
}

bool LineControl::PrivilegeMonitor() const
{
    auto* d = device();
    return m_request.privileges.monitor && !(d && d->isOpen() && !d->privileges().monitor);
}

void LineControl::setCallMonitorMediaModesActive(bool active)
{
    // Stored even for a closed line, for setDeviceActive to apply on opening. New modes reach a
    // line that is already open only through this call, since setCallMonitorMediaModesMediaModes
    // just stores them.
    m_monitorMediaModesActive = active;
    if (auto* d = device(); d && d->isOpen())
        result(d->setMediaModeMonitoring(m_monitorMediaModes, active));
}

void LineControl::setCallMonitorDigitsActive(bool active)
{
    m_monitorDigits = active;
    if (auto* d = device(); d && d->isOpen())
        result(d->setDigitMonitoring(active));
}

bool LineControl::PhoneDeviceAvailable() const
{
    auto* d = device();
    return d && d->isOpen() && d->associatedDevices().phone;
}

bool LineControl::WavePlayDeviceAvailable() const
{
    auto* d = device();
    return d && d->isOpen() && d->associatedDevices().wavePlay;
}

bool LineControl::WaveRecordDeviceAvailable() const
{
    auto* d = device();
    return d && d->isOpen() && d->associatedDevices().waveRecord;
}

QString LineControl::DeviceProviderInfo() const
{
    auto* d = device();
    return d ? d->providerInfo() : QString();
}

void LineControl::setCallOwner(bool owner)
{
    // False is ignored and leaves LastError as it was.
    if (!owner)
        return;
    auto* d = device();
    result(d ? d->requestOwnership() : kLineErrFailed);
}

QString LineControl::CallOwnerApplication() const
{
    auto* d = device();
    return d && d->callActive() ? d->callOwnerApplication() : QString();
}

void LineControl::Answer()
{
    auto* d = device();
    result(d ? d->answer() : kLineErrFailed);
}

bool LineControl::CallActive() const
{
    auto* d = device();
    return d && d->callActive();
}

void LineControl::setCallActive(bool active)
{
    if (active)
        return; // a call is made active only by answering it
    auto* d = device();
    result(d ? d->hangUp() : kLineErrFailed);
}

void LineControl::ReleaseCall()
{
    auto* d = device();
    result(d ? d->releaseCall() : kLineErrFailed);
}

QString LineControl::CallCallerIDNumber() const
{
    auto* d = device();
    return d ? d->callerId().number : QString();
}

QString LineControl::CallCallerIDName() const
{
    auto* d = device();
    return d ? d->callerId().name : QString();
}

bool LineControl::CallCallerIDWithheld() const
{
    auto* d = device();
    return d && d->callerId().withheld;
}

bool LineControl::CallCallerIDUnavailable() const
{
    auto* d = device();
    return d && d->callerId().unavailable;
}

void LineControl::HandOver()
{
    auto* d = device();
    result(d ? d->handOver() : kLineErrFailed);
}

// ---- LinePlayer ----

void LinePlayer::setVolumeEnabled(bool on)
{
    m_volumeEnabled = on;
    if (auto* d = device())
        d->playSetVolumeEnabled(on);
}

void LinePlayer::setSourceFiles(const QString& list)
{
    m_sourceFiles = list;
    // The text a.wav,,b.wav gives two files, while SourceFiles still returns both commas.
    m_files = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void LinePlayer::setSourceList(const QStringList& files)
{
    // A path with a comma stays one entry here, where splitting the joined text would break it in
    // two. Empty entries leave the play list but not the text.
    m_files = files;
    m_files.removeAll(QString());
    m_sourceFiles = files.join(QLatin1Char(','));
}

bool LinePlayer::Load()
{
    auto* d = device();
    if (!d || m_files.isEmpty())
        return false;
    // Sent again because setDeviceID only stores an index: the device selected now may not have
    // been told these settings.
    d->playSetLoop(m_loop);
    d->playSetVolumeEnabled(m_volumeEnabled);
    return d->playLoad(m_files);
}

void LinePlayer::setDeviceLoop(bool loop)
{
    m_loop = loop;
    if (auto* d = device())
        d->playSetLoop(loop);
}

bool LinePlayer::DeviceActive() const
{
    auto* d = device();
    return d && d->isPlaying();
}

void LinePlayer::setDeviceActive(bool active)
{
    auto* d = device();
    if (!d)
        return;
    if (active) {
        d->playSetLoop(m_loop);
        // Starts what the device already holds; a changed play list reaches it only through Load.
        d->playStart();
    } else {
        d->playStop();
    }
}

// ---- LineRecorder ----

bool LineRecorder::DeviceActive() const
{
    auto* d = device();
    return d && d->isRecording();
}

void LineRecorder::setDeviceActive(bool active)
{
    auto* d = device();
    if (!d)
        return;
    // The file name is handed over only here, so one set during a recording counts from the next
    // start.
    if (active)
        d->recordStart(m_fileName);
    else
        d->recordStop();
}

// ---- LineControls ----

class LineControls::Router final : public LineEvents {
public:
    // Bound to one index for life. The index is compared with the selection at the moment of each
    // event, so moving DeviceID redirects events without registering again.
    Router(LineControls& controls, int index) : m_c(controls), m_index(index) {}

    void offering() override
    {
        if (mine() && m_c.line.onOffering)
            m_c.line.onOffering();
    }
    void ring(int ringCount) override
    {
        if (mine() && m_c.line.onRing)
            m_c.line.onRing(ringCount, 0);
    }
    void callerIdArrived() override
    {
        if (mine() && m_c.line.onCallerID)
            m_c.line.onCallerID();
    }
    void connected() override
    {
        if (mine() && m_c.line.onConnected)
            m_c.line.onConnected();
    }
    void digitReceived(int charCode) override
    {
        // Digits the device still reports are dropped while the control's own switch is off.
        if (mine() && m_c.line.CallMonitorDigitsActive() && m_c.line.onDigitReceived)
            m_c.line.onDigitReceived(charCode, 0);
    }
    void disconnected() override
    {
        if (mine() && m_c.line.onDisconnected)
            m_c.line.onDisconnected();
    }
    void callMediaModeChange(int mediaMode) override
    {
        if (mine() && m_c.line.onCallMediaModeChange)
            m_c.line.onCallMediaModeChange(mediaMode);
    }
    void playDone() override
    {
        // Compared with the player's selection, not the line's: with the line on 0 and the player
        // on 1, router 1 passes Done but no ring.
        if (m_c.play.DeviceID() == m_index && m_c.play.onDone)
            m_c.play.onDone();
    }

private:
    bool mine() const { return m_c.line.DeviceID() == m_index; }
    LineControls& m_c;
    int m_index;
};

LineControls::LineControls(LineDevices& devices)
    : line(devices), play(devices), record(devices), m_devices(devices)
{
    line.m_request.privileges = {true, true};
    line.m_request.mediaModes = 20;
    for (int i = 0, n = devices.count(); i < n; ++i) {
        // Made even where the list gives no device, so that positions in m_routers match device
        // indexes.
        m_routers.push_back(std::make_unique<Router>(*this, i));
        if (auto* d = devices.at(i))
            d->setEvents(m_routers.back().get());
    }
}

LineControls::~LineControls()
{
    // The routers die with this object, so each device must drop its pointer first, and the device
    // list has to outlive the controls. Counting routers limits the loop to the indexes present at
    // construction.
    for (int i = 0, n = int(m_routers.size()); i < n; ++i)
        if (auto* d = m_devices.at(i))
            d->setEvents(nullptr);
}

} // namespace platform::line
