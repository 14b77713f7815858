#pragma once

#include "character/Say.h"

#include <QPixmap>
#include <QString>

// What the shell needs from its neighbours. Each port does nothing by default, so the program runs
// before the real piece is plugged in; the integrator hands a subclass to the main window.
namespace shell {

// The line control LineControl, as start-up and shut-down use it.
class LinePort {
public:
    virtual ~LinePort() = default;
    virtual void setDeviceId(int /*id*/) {}
    virtual int deviceCount() { return 0; }
    virtual QString deviceName(int /*index*/) { return {}; }
    virtual void setTranslatePhoneNumber(bool /*on*/) {}
    virtual void setCallerIdMaskNumber(const QString& /*mask*/) {}
    // START: run by a click of the hidden button startButton (the main window connects the two).
    virtual void start() {}
    // DeviceActive = False at exit.
    virtual void close() {}
};

// The call state and standby.
class CallPort {
public:
    virtual ~CallPort() = default;
    virtual void standby() {}
    virtual void setAnonymousCaller(bool) {}
    virtual void setCallerNumber(const QString&) {}
    virtual void setCallLogged(bool) {}
    virtual void setCallAbandoned(bool) {}
    virtual void setNewCallCount(int) {}
};

// Call log, contacts and message counters.
class RecordsPort {
public:
    virtual ~RecordsPort() = default;
    // Puts right what an earlier run left of the new messages (a recording left open, a gap).
    virtual void tidyMessages() {}
    virtual void checkMessages() {}
    // Fills recentCallsBox from calls.txt (start-up clears the box first).
    virtual void fillCallsList() {}
    virtual void loadContacts() {}
};

// The desktop character, as start-up, the window and the option pages use it.
class CharacterPort {
public:
    virtual ~CharacterPort() = default;
    virtual void setGestureCount(int) {}
    // Start-up's character step: unless switched off, choose, load, show and place the character,
    // let it play "Alert", and wait for it after each (waits that end even when nothing loads).
    virtual void startupCharacterStep() {}
    virtual void placeCharacter() {}
    virtual void stop() {}
};

// The notification-area component m_frmSysTray.
class TrayPort {
public:
    virtual ~TrayPort() = default;
    virtual void create() {}
    virtual void addMenuItem(const QString& /*caption*/, const QString& /*key*/, bool /*isDefault*/) {}
    virtual void setToolTip(const QString&) {}
    virtual void setIcon(const QPixmap&) {}
    virtual void showMenu() {}
    virtual void unload() {}
    // Whether the icon sits in a notification area the user can reach; without one, hiding the window
    // would leave no way back to it.
    virtual bool areaAvailable() { return false; }
};

// The update check and download.
class UpdatePort {
public:
    virtual ~UpdatePort() = default;
    virtual bool downloading() { return false; }
    // Run by every tick of hideTimer, after the hidden state has been applied.
    virtual void checkForUpdate() {}
};

// say before a character exists: nothing is heard.
class SilentSayer final : public character::Sayer {
public:
    void say(const QString&) override {}
};

// The neighbours the main window is given. Any left null gets its do-nothing default.
struct Ports {
    LinePort* line = nullptr;
    CallPort* call = nullptr;
    RecordsPort* records = nullptr;
    CharacterPort* character = nullptr;
    TrayPort* tray = nullptr;
    UpdatePort* update = nullptr;
    character::Sayer* sayer = nullptr;
};

} // namespace shell
