#pragma once

#include <QString>
#include <QStringList>

namespace platform::line {

// What a line reports about the caller. The number arrives unformatted (digits as dialled,
// "-" kept if the network sends it); withheld and unavailable may both be set.
struct CallerId {
    QString number;
    QString name;
    bool withheld = false;
    bool unavailable = false;
};

// Privileges a line is opened with, or holds while open. Either one reading false makes the
// program reopen the line.
struct Privileges {
    bool owner = true;
    bool monitor = true;
};

// What the program asks for when it opens a line.
struct OpenRequest {
    Privileges privileges;
    int mediaModes = 20; // interactive voice 4 + data modem 16
};

// Which companion devices an open line has. Their device IDs are the line's own index in the
// device list (see LineDevices), so a player or recorder set to that ID plays on this line.
struct AssociatedDevices {
    bool phone = false;
    bool wavePlay = false;
    bool waveRecord = false;
};

// Result of a line operation: 0 is success, anything else the device's error code.
using LineResult = long;
inline constexpr LineResult kLineOk = 0;
inline constexpr LineResult kLineErrFailed = 1;       // the operation failed for a reason of the device
inline constexpr LineResult kLineErrNotOpen = 2;      // needs an open line
inline constexpr LineResult kLineErrNoCall = 3;       // needs a call
inline constexpr LineResult kLineErrIncompatible = 4; // the device cannot do voice calls

// The owner name a line reports for a call that this program owns.
inline constexpr const char* kThisApplication = "ettt35.ocx";

// Events of a line device. A device delivers every event from the event loop (a Clock task, a
// socket or library callback on the UI thread), never from inside one of its own methods,
// because the handlers wait and let further events run.
//
// What every line device keeps to, so that a call scenario on one line says what the others do:
//
// The caller hangs up (or the call is lost), at any moment from offering on:
//  1. The device stops its player at once, without playDone; isPlaying() reads false.
//  2. It stops its recorder and closes the file as a whole WAV holding the caller's audio up to
//     the hang-up (its sizes right); isRecording() reads false.
//  3. callActive() reads false, and callerId() still gives the ended call's values.
//  4. Then, from the event loop, it raises disconnected() exactly once. Nothing of that call
//     follows it: no connected(), digitReceived() or playDone().
//  The program's own hangUp() (and close()) ends the call in the same way but raises no
//  disconnected(). A new call's offering() comes only after the old call's disconnected().
//
// A key while the player plays: the device reports the key with digitReceived() and leaves the
// player alone; when the program then stops the player, that stop raises no playDone(). Only a
// list that plays to its end raises playDone(). The program therefore waits for a prompt with
// "until playDone or no longer playing", so a key that stops a read-back lets the call go on.
class LineEvents {
public:
    virtual ~LineEvents() = default;
    virtual void offering() = 0;
    virtual void ring(int ringCount) = 0;
    // The values are read back with callerId().
    virtual void callerIdArrived() = 0;
    // The call this program answered is up and audio flows.
    virtual void connected() = 0;
    // A key of the caller, as its character code ('1' = 49, '#' = 35, '*' = 42); only while
    // digit monitoring is on.
    virtual void digitReceived(int charCode) = 0;
    // The caller hung up or the call was lost (see above for the order and the state after it).
    virtual void disconnected() = 0;
    virtual void callMediaModeChange(int mediaMode) = 0;
    // The play list has played to its end (never raised by playStop() or a hang-up).
    virtual void playDone() = 0;
};

// One telephone line the program can open: the simulated line, a SIP account, ... The controls
// LineControl, LinePlayer, LineRecorder and PhoneControl sit on this; a device knows nothing of them.
class LineDevice {
public:
    virtual ~LineDevice() = default;

    // Where the events go; nullptr stops them. Set by the controls before open().
    virtual void setEvents(LineEvents* events) = 0;

    // Shown in the device list; stable for the life of the process.
    virtual QString name() const = 0;
    // Free text about the provider behind the device.
    virtual QString providerInfo() const = 0;

    // The line.
    virtual LineResult open(const OpenRequest& request) = 0;
    // An error here means the device is not fit for use (the program treats it as an incompatible
    // modem). Closing hangs up any call.
    virtual LineResult close() = 0;
    virtual bool isOpen() const = 0;
    // What the open line holds now; a device may lose one (another program took over). Only
    // meaningful while open.
    virtual Privileges privileges() const = 0;
    virtual AssociatedDevices associatedDevices() const = 0;
    virtual LineResult setMediaModeMonitoring(int mediaModes, bool active) = 0;

    // The call.
    virtual LineResult requestOwnership() = 0;
    // kThisApplication when this program owns the call, else the owning program's file name.
    virtual QString callOwnerApplication() const = 0;
    virtual LineResult answer() = 0;
    // True from offering (or answer) until the call ends: hung up here, by the caller, or lost.
    virtual bool callActive() const = 0;
    virtual LineResult hangUp() = 0;
    virtual LineResult releaseCall() = 0;
    virtual CallerId callerId() const = 0;
    virtual LineResult setDigitMonitoring(bool active) = 0;
    // Hands the caller over to the user's own telephone (a SIP transfer); the simulated line has
    // nothing to hand over to and does nothing.
    virtual LineResult handOver() = 0;

    // The line's wave player: the play list is played in order, each file for its duration.
    virtual bool playLoad(const QStringList& files) = 0; // false: a file is missing or unreadable
    virtual void playSetLoop(bool loop) = 0;
    virtual void playSetVolumeEnabled(bool enabled) = 0;
    virtual bool playStart() = 0; // false when nothing is loaded
    virtual void playStop() = 0;
    virtual bool isPlaying() const = 0;

    // The line's wave recorder: the caller's audio as PCM 8,000 Hz, 16-bit, mono WAV.
    virtual bool recordStart(const QString& wavPath) = 0;
    virtual void recordStop() = 0; // closes the file
    virtual bool isRecording() const = 0;

    // The LastError of the most recent failing operation of the device itself (e.g. a call lost),
    // or 0.
    virtual LineResult lastError() const { return kLineOk; }
};

// A source of line devices (the simulated line, the SIP accounts). It owns its devices and lists
// them in a stable order, so an index stored in the settings names the same device next time.
class LineProvider {
public:
    virtual ~LineProvider() = default;
    virtual int deviceCount() const = 0;
    virtual LineDevice* device(int index) = 0;
};

} // namespace platform::line
