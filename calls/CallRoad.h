#pragma once

#include "calls/CallHandling.h"
#include "calls/CallRecords.h"
#include "calls/CallerWaitingWindow.h"

#include <QPointer>

#include <functional>

namespace calls {

// What the call road needs of the main window and the character; empty hooks skip their step.
struct CallRoadHooks {
    std::function<void()> showCharacter; // the character shows itself (caller ID)
    std::function<void()> showAndAlert; // the character shows itself and plays "Alert" (ring)
    std::function<void()> shake; // shake the main window
    std::function<void()> selectCallsTab;
    std::function<void()> lightKeyLamp; // keypressLamp and its caption
    std::function<void()> showMainWindow;
    std::function<void()> beep;
};

// The road of one call from the first ring to the recorded message: the line's events before the
// answer, the answered-call dialogue with number entry and read-back, the transfer to the user
// with its caller-waiting window, and the message stage. It runs on CallHandling's state and
// ends every call with its standby.
class CallRoad {
public:
    struct Deps {
        CallHandling& calls;
        CallRecords& records;
        character::Sayer& sayer;
        settings::SettingsStore& settings;
        platform::Dialogs& dialogs;
        platform::Clock& clock;
        QString programFolder;
    };
    CallRoad(const Deps& deps, CallRoadHooks hooks);
    ~CallRoad();
    CallRoad(const CallRoad&) = delete;
    CallRoad& operator=(const CallRoad&) = delete;

    // Line events.
    void onLineOffering();
    void onLineRing(int ringCount, int unused);
    void onLineCallerId();
    void onLineConnected() { runAnsweredCall(); }
    void onLineDigitReceived(int charCode, int unused);

    // The caller-waiting window while it is up.
    CallerWaitingWindow* callerWaitingWindow() const { return m_callerWaitingWindow.data(); }
    void closeCallerWaitingWindow();

private:
    CallState& state() { return m_calls.state(); }
    platform::line::LineControls& controls() { return m_calls.controls(); }
    void standby() { m_calls.standby(); }
    // The caller ID before the answer.
    QString callerPicture(const QString& pictureKey);
    void announceAnonymousCaller(const QString& picture);
    void announceCaller(const QString& number, const QString& pictureKey, const QString& picture);
    // The answered call's dialogue and its steps.
    void runAnsweredCall();
    bool callIsOurs();
    void beginDialogue();
    bool loadGreeting();
    bool callerMustKeyNumber() const;
    void askForNumber();
    bool playNumberPrompt();
    bool waitForFirstKey();
    void waitForEndOfEntry();
    bool readBackCallerId();
    void handOnAfterReadBack();
    // A key from the caller, or "#" when they paused.
    void takeKey(int charCode);
    void finishNumberEntry();
    void announceKeyedNumber();
    bool readBackKeyedNumber();
    void transferToUser();
    bool startTransfer(const QStringList& pleaseWait);
    bool waitForUserToPickUp(const QStringList& pleaseWait);
    void takeMessage();
    bool offerMessage();
    bool waitForMessageChoice();
    bool playLeaveMessagePrompt();
    QString reserveMessageFile();
    void recordMessage(const QString& file);

    void stopPlayer();
    bool loadList(const QStringList& list);
    // Waits up to seconds for the playing prompt to end; false when the time ran out first.
    bool waitForPrompt(int seconds);
    bool waitForReadBack();
    void endMessageHold();
    void promptFailed(const QString& fileText);
    bool playMessagePrompt(const QString& path, const QString& fileText);
    QString inFolder(const QString& name) const;
    QStringList appendDigits(QStringList list, const QString& number) const;
    void showCallerWaitingWindow();
    void onPickUpClicked();
    bool isOn(const settings::keys::Key& key) const;

    CallHandling& m_calls;
    CallRecords& m_records;
    character::Sayer& m_sayer;
    settings::SettingsStore& m_settings;
    platform::Dialogs& m_dialogs;
    platform::Clock& m_clock;
    QString m_folder;
    CallRoadHooks m_hooks;
    QPointer<CallerWaitingWindow> m_callerWaitingWindow;
    QString m_heldMessage; // the new-message file reserved for the recording under way
};

} // namespace calls
