#include "calls/CallRoad.h"

#include "platform/Files.h"

#include <QDateTime>

namespace calls {

using platform::Files;
using platform::MsgButtons;
using platform::MsgIcon;
namespace keys = settings::keys;

namespace {
const QString kOurOwnName = QString::fromLatin1(platform::line::kThisApplication);
const QString kError = QStringLiteral("Error!");

QString quitting(const QString& what)
{
    return QStringLiteral("Sorry, there was an error whilst playing the %1 so I`m quitting!").arg(what);
}

QString spelled(const QString& text)
{
    QString out;
    for (const QChar c : text)
        out += c + QLatin1Char(' ');
    return out;
}
} // namespace

CallRoad::CallRoad(const Deps& deps, CallRoadHooks hooks)
    : m_calls(deps.calls), m_records(deps.records), m_sayer(deps.sayer), m_settings(deps.settings),
      m_dialogs(deps.dialogs), m_clock(deps.clock), m_folder(deps.programFolder), m_hooks(std::move(hooks))
{
    auto& line = controls().line;
    line.onOffering = [this] { onLineOffering(); };
    line.onRing = [this](int n, int u) { onLineRing(n, u); };
    line.onCallerID = [this] { onLineCallerId(); };
    line.onConnected = [this] { onLineConnected(); };
    line.onDigitReceived = [this](int code, int u) { onLineDigitReceived(code, u); };
}

CallRoad::~CallRoad()
{
    auto& line = controls().line;
    line.onOffering = nullptr;
    line.onRing = nullptr;
    line.onCallerID = nullptr;
    line.onConnected = nullptr;
    line.onDigitReceived = nullptr;
    endMessageHold();
    delete m_callerWaitingWindow.data();
}

QString CallRoad::inFolder(const QString& name) const
{
    return Files::resolve(Files::join(m_folder, name));
}

bool CallRoad::isOn(const keys::Key& key) const
{
    return m_settings.get(key) == QLatin1String("True");
}

void CallRoad::stopPlayer()
{
    if (controls().play.DeviceActive())
        controls().play.setDeviceActive(false);
}

bool CallRoad::loadList(const QStringList& list)
{
    controls().play.setSourceList(list);
    return controls().play.Load();
}

bool CallRoad::waitForPrompt(int seconds)
{
    CallState& s = state();
    auto& play = controls().play;
    s.countdown = seconds;
    // A key stops the prompt without Done: the prompt is then over as well.
    while (!s.playdone && play.DeviceActive() && s.countdown != 0)
        m_clock.waitPass();
    return s.countdown != 0 || s.playdone;
}

void CallRoad::endMessageHold()
{
    if (m_heldMessage.isEmpty())
        return;
    const QString file = m_heldMessage;
    m_heldMessage.clear();
    m_records.releaseNewMessage(file);
}

// The line is hung up before the box, so the caller is not left waiting on it.
void CallRoad::promptFailed(const QString& fileText)
{
    standby();
    m_dialogs.messageBox(quitting(fileText), MsgIcon::Critical, MsgButtons::Ok, kError);
}

QStringList CallRoad::appendDigits(QStringList list, const QString& number) const
{
    for (const QChar c : number) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            list << inFolder(QString(c) + QStringLiteral(".wav"));
    }
    return list;
}

// ---- before the answer ----

void CallRoad::onLineOffering()
{
    CallState& s = state();
    if (!s.incall) {
        // Each call starts from a clean caller ID: an earlier call that was never answered leaves
        // nothing behind for the answer rule, the dialogue or the message name.
        s.calleridseen = false;
        s.anonymouscaller = true;
        s.callernumber.clear();
    }
    controls().line.setCallOwner(true);
}

void CallRoad::onLineRing(int ringCount, int)
{
    if (m_hooks.showAndAlert)
        m_hooks.showAndAlert();
    CallState& s = state();
    s.callwatchdog = CallState::kWatchdogSeconds;
    if (s.incall)
        return;
    controls().line.setCallOwner(true);
    if (m_hooks.shake)
        m_hooks.shake();
    if (ringCount == 1) {
        if (s.newcallcount < 32767)
            ++s.newcallcount;
        m_records.showNewCallCount(s.newcallcount);
    }
    if (m_hooks.selectCallsTab)
        m_hooks.selectCallsTab();
    s.callabandoned = false;

    bool numeric = false;
    const int rings = m_settings.get(keys::rings).trimmed().toInt(&numeric);
    const bool answerAll = m_settings.get(keys::allcalls) == QLatin1String("True");
    if (numeric && ringCount >= rings && (answerAll || (s.calleridseen && s.anonymouscaller)))
        controls().line.Answer();
}

void CallRoad::onLineCallerId()
{
    if (m_hooks.showCharacter)
        m_hooks.showCharacter();
    CallState& s = state();
    s.callwatchdog = CallState::kWatchdogSeconds;
    if (s.incall)
        return;
    s.callabandoned = false;

    auto& line = controls().line;
    const QString number = line.CallCallerIDNumber();
    const QString pictureKey = QString(number).remove(QLatin1Char('-'));
    const QString picture = callerPicture(pictureKey);
    if (line.CallCallerIDWithheld() || line.CallCallerIDUnavailable())
        announceAnonymousCaller(picture);
    else
        announceCaller(number, pictureKey, picture);
}

// The caller's own picture; the withheld or default picture for a caller without a number.
QString CallRoad::callerPicture(const QString& pictureKey)
{
    auto& line = controls().line;
    QString picture;
    if (!line.CallCallerIDWithheld() && !line.CallCallerIDUnavailable())
        picture = m_records.picturePath(pictureKey);
    else
        picture = inFolder(QStringLiteral("default.gif"));
    if (line.CallCallerIDWithheld())
        picture = inFolder(QStringLiteral("withheld.gif"));
    if (line.CallCallerIDUnavailable())
        picture = inFolder(QStringLiteral("default.gif"));
    return picture;
}

void CallRoad::announceAnonymousCaller(const QString& picture)
{
    CallState& s = state();
    auto& line = controls().line;
    s.anonymouscaller = true;
    QStringList logged;
    if (line.CallCallerIDWithheld()) {
        m_sayer.say(QStringLiteral(", Withheld!"));
        s.callernumber = QStringLiteral("Withheld");
        logged << s.callernumber;
    }
    if (line.CallCallerIDUnavailable()) {
        m_sayer.say(QStringLiteral(", Number Unavailable!"));
        s.callernumber = QStringLiteral("Unavailable");
        logged << s.callernumber;
    }
    m_records.showPopup(picture, s.callernumber);
    s.calleridseen = true;
    m_records.logCallers(logged);
}

// The contact's name, else the caller-ID name, else the number spelled out; the popup and the log
// show the number (or the name when the number is too short to be one).
void CallRoad::announceCaller(const QString& number, const QString& pictureKey, const QString& picture)
{
    CallState& s = state();
    auto& line = controls().line;
    s.anonymouscaller = false;
    if (const auto contact = m_records.contactName(pictureKey)) {
        m_sayer.say(*contact);
    } else {
        const QString name = line.CallCallerIDName();
        if (name.contains(QStringLiteral("private"), Qt::CaseInsensitive) || name.size() < 2)
            m_sayer.say(QStringLiteral(", ") + character::asWords(spelled(number)));
        else
            m_sayer.say(QStringLiteral(", ") + character::asWords(name));
    }
    const QString captionNumber = number.toLower();
    QString caption;
    if (captionNumber.size() > 2) {
        caption = captionNumber;
        s.callernumber = captionNumber;
    } else {
        caption = line.CallCallerIDName().toLower();
    }
    m_records.showPopup(picture, caption);
    m_records.logCallers({caption});
    s.calleridseen = true;
}

void CallRoad::onLineDigitReceived(int charCode, int)
{
    if (QChar(charCode) == QLatin1Char('*')) {
        state().callabandoned = true;
        standby();
        return;
    }
    takeKey(charCode);
}

// ---- the answered call ----

// The dialogue: greet the caller, ask for their number when the caller ID does not answer for
// them, read the number back, then hand the call on to the user or to the message stage. A step
// that ends the call returns false, and the dialogue stops there.
void CallRoad::runAnsweredCall()
{
    if (!callIsOurs())
        return;
    beginDialogue();
    if (!loadGreeting() || state().callabandoned)
        return;
    if (callerMustKeyNumber())
        return askForNumber();
    if (!readBackCallerId())
        return;
    handOnAfterReadBack();
}

// Another program that answered the line owns the call: the user learns it once, and the call is
// left to that program.
bool CallRoad::callIsOurs()
{
    const QString owner = controls().line.CallOwnerApplication();
    if (owner.toLower() == kOurOwnName)
        return true;
    if (m_settings.get(keys::warning1) == QLatin1String("False")) {
        m_dialogs.messageBox(
            QStringLiteral("Because you have some other answer phone software monitoring this line, Orvanto "
                           "can`t take the call for you. Please turn the auto answer or receive setting OFF for "
                           "the other application. Until you do this, I can`t answer the line. The application "
                           "that has control of this call is ") +
                owner + QStringLiteral(". You won`t see this message again!"),
            MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Orvanto"));
    }
    m_settings.set(keys::warning1, QStringLiteral("True"));
    return false;
}

void CallRoad::beginDialogue()
{
    CallState& s = state();
    s.callstage = 1;
    s.incall = true;
    s.playdone = false;
}

// The greeting of the time of day goes first in the play list; it plays with what follows it.
bool CallRoad::loadGreeting()
{
    auto& play = controls().play;
    const int hour = m_clock.now().time().hour();
    const keys::AudioKey& greeting = hour < 12 ? keys::morning : hour < 18 ? keys::afternoon : keys::evening;
    stopPlayer();
    play.setSourceList({m_settings.getAudio(greeting, m_folder)});
    play.setDeviceLoop(false);
    if (!play.Load()) {
        promptFailed(QString::fromLatin1(greeting.defaultFile) + QStringLiteral(" file"));
        return false;
    }
    return true;
}

bool CallRoad::callerMustKeyNumber() const
{
    const QString cn = m_calls.state().callernumber.toLower();
    return isOn(keys::ansall) || (isOn(keys::noid) && cn.isEmpty()) ||
           (isOn(keys::answithheld) && cn == QLatin1String("withheld")) ||
           (isOn(keys::ansunavailable) && cn == QLatin1String("unavailable"));
}

// The caller keys their number after the prompt; "#" or a pause ends it, and the end of the entry
// reads it back and leads the call on.
void CallRoad::askForNumber()
{
    if (!playNumberPrompt() || !waitForFirstKey())
        return;
    waitForEndOfEntry();
}

bool CallRoad::playNumberPrompt()
{
    CallState& s = state();
    auto& play = controls().play;
    s.callernumber.clear();
    s.entrydone = false;
    controls().line.setCallMonitorDigitsActive(true);
    stopPlayer();
    s.playdone = false;
    play.setDeviceLoop(false);
    if (!loadList(play.SourceList() << m_settings.getAudio(keys::number, m_folder))) {
        promptFailed(QStringLiteral("askfornumber.wav file"));
        return false;
    }
    play.setDeviceActive(true);
    return true;
}

// Up to 25 seconds while the prompt plays, then 10 more of silence.
bool CallRoad::waitForFirstKey()
{
    CallState& s = state();
    s.countdown = 25;
    while (s.callernumber.isEmpty() && !s.playdone && s.countdown != 0)
        m_clock.waitPass();
    stopPlayer();
    if (s.callabandoned)
        return false;
    if (!s.callernumber.isEmpty())
        return true;
    s.countdown = 10;
    while (s.callernumber.isEmpty() && s.countdown != 0)
        m_clock.waitPass();
    if (s.callabandoned)
        return false;
    if (s.callernumber.isEmpty()) {
        standby();
        return false;
    }
    return true;
}

void CallRoad::waitForEndOfEntry()
{
    CallState& s = state();
    auto& line = controls().line;
    for (;;) {
        if (!line.CallActive() || s.entrydone)
            return;
        // Five seconds without a key count as "#".
        if (line.CallActive() && s.countdown == 0 && !s.entrydone && !s.callernumber.isEmpty())
            takeKey('#');
        if (s.countdown == 0 && !s.entrydone) {
            s.entrydone = true;
            s.callabandoned = true;
            standby();
        }
        m_clock.waitPass();
    }
}

// "From" and the caller-ID number's digits, after the greeting still in the play list.
bool CallRoad::readBackCallerId()
{
    CallState& s = state();
    auto& play = controls().play;
    if (s.callabandoned)
        return false;
    controls().line.setCallMonitorDigitsActive(true);
    stopPlayer();
    play.setDeviceLoop(false);
    if (!loadList(play.SourceList() << inFolder(QStringLiteral("from.wav")))) {
        promptFailed(QStringLiteral("from.wav file"));
        return false;
    }
    s.callernumber.remove(QLatin1Char('-'));
    play.setSourceList(appendDigits(play.SourceList(), s.callernumber));
    if (s.callabandoned)
        return false;
    s.playdone = false;
    if (!play.Load()) {
        promptFailed(QStringLiteral("callers digits back to them,"));
        return false;
    }
    play.setDeviceActive(true);
    return waitForReadBack();
}

void CallRoad::handOnAfterReadBack()
{
    state().countdown = 0;
    stopPlayer();
    if (isOn(keys::ansa))
        takeMessage();
    else
        transferToUser();
}

void CallRoad::takeKey(int charCode)
{
    CallState& s = state();
    const QChar c(charCode);
    // A key the transfer does not act on stops the please-wait prompt, which then resumes: the
    // transfer's count goes on as if the key had not come.
    const bool inTransfer = s.callstage == 2 && c != QLatin1Char('1');
    const int transferLeft = s.countdown;
    if (c == QLatin1Char('1') && s.callstage == 2) {
        stopPlayer();
        takeMessage();
        s.callstage = 0;
    }
    if (s.callstage == 3) {
        if (c == QLatin1Char('1'))
            s.wantmessage = true;
        s.entrydone = true;
        return;
    }
    if (s.callabandoned)
        return;
    s.countdown = 5;
    stopPlayer();
    if (m_hooks.lightKeyLamp)
        m_hooks.lightKeyLamp();
    if (c == QLatin1Char('#'))
        finishNumberEntry();
    else
        s.callernumber += c;
    if (inTransfer && s.callstage == 2 && !s.callabandoned)
        s.countdown = transferLeft;
}

// The caller's "#" (or pause): the keyed number is logged once, told to the user and read back to
// the caller, who is then transferred.
void CallRoad::finishNumberEntry()
{
    CallState& s = state();
    if (controls().record.DeviceActive())
        controls().record.setDeviceActive(false);
    s.entrydone = true;
    if (s.calllogged)
        return;
    s.calllogged = true;
    announceKeyedNumber();
    if (!readBackKeyedNumber())
        return;
    s.countdown = 0;
    transferToUser();
}

void CallRoad::announceKeyedNumber()
{
    const QString& number = state().callernumber;
    m_records.logKeyed(number);
    if (const auto contact = m_records.contactName(number))
        m_sayer.say(*contact);
    else
        m_sayer.say(QStringLiteral(", ") + character::asWords(spelled(number)));
    const QString key = QString(number).remove(QLatin1Char('-'));
    m_records.showPopup(m_records.picturePath(key), key);
}

// A read-back that never ends puts the line back in standby; a caller who hung up already did.
bool CallRoad::waitForReadBack()
{
    const bool ended = waitForPrompt(20);
    if (state().callabandoned)
        return false;
    if (!ended) {
        standby();
        return false;
    }
    return true;
}

bool CallRoad::readBackKeyedNumber()
{
    CallState& s = state();
    auto& play = controls().play;
    play.setDeviceLoop(false);
    if (!loadList({inFolder(QStringLiteral("from.wav"))})) {
        promptFailed(QStringLiteral("from.wav file"));
        return false;
    }
    if (s.callabandoned)
        return false;
    if (!loadList(appendDigits(play.SourceList(), s.callernumber))) {
        promptFailed(QStringLiteral("callers digits back to them,"));
        return false;
    }
    play.setDeviceActive(true);
    if (s.callabandoned)
        return false;
    s.playdone = false;
    return waitForReadBack();
}

// ---- the transfer ----

void CallRoad::showCallerWaitingWindow()
{
    m_records.closePopup();
    if (!m_callerWaitingWindow) {
        m_callerWaitingWindow = new CallerWaitingWindow(inFolder(QStringLiteral("skin/orvanto.png")), [this] { onPickUpClicked(); });
        m_callerWaitingWindow->show();
    }
}

void CallRoad::closeCallerWaitingWindow()
{
    if (!m_callerWaitingWindow)
        return;
    CallerWaitingWindow* window = m_callerWaitingWindow.data();
    m_callerWaitingWindow = nullptr;
    window->hide();
    // It may be closing from inside its own click.
    window->deleteLater();
}

// The user picks the call up: the line hands the caller over where it can (a SIP line transfers
// them to the user's own phone), then the modem side lets go.
void CallRoad::onPickUpClicked()
{
    controls().line.HandOver();
    standby();
    // Closing the window ends the call once more.
    standby();
    closeCallerWaitingWindow();
}

// The caller hears the please-wait prompt while the caller-waiting window counts down; the user
// may pick the call up, the caller may press 1 to leave a message, and at the end of the count
// the message stage takes the call.
void CallRoad::transferToUser()
{
    const QStringList pleaseWait{m_settings.getAudio(keys::connect, m_folder)};
    if (!startTransfer(pleaseWait) || !waitForUserToPickUp(pleaseWait))
        return;
    stopPlayer();
    stopPlayer();
    if (state().callabandoned)
        return;
    takeMessage();
}

bool CallRoad::startTransfer(const QStringList& pleaseWait)
{
    CallState& s = state();
    auto& play = controls().play;
    s.callstage = 2;
    if (s.callabandoned)
        return false;
    stopPlayer();
    if (controls().record.DeviceActive())
        controls().record.setDeviceActive(false);
    showCallerWaitingWindow();
    if (m_callerWaitingWindow)
        m_callerWaitingWindow->numberLabel->setText(s.callernumber);
    if (!loadList(pleaseWait)) {
        promptFailed(QStringLiteral("pleasewait.wav file"));
        return false;
    }
    play.setDeviceLoop(true);
    play.setDeviceActive(true);
    return !s.callabandoned;
}

// False when the call ended or went on elsewhere during the count.
bool CallRoad::waitForUserToPickUp(const QStringList& pleaseWait)
{
    CallState& s = state();
    auto& play = controls().play;
    bool numeric = false;
    const int seconds = m_settings.get(keys::transfer).trimmed().toInt(&numeric);
    if (numeric && seconds >= 0 && seconds <= 32767)
        s.countdown = seconds;
    // Each pass waits for the next event (at the latest the one-second tick): the beep and the
    // caption follow the countdown without keeping the processor busy.
    while (s.countdown != 0 && !s.callabandoned) {
        if (m_hooks.beep)
            m_hooks.beep();
        if (m_callerWaitingWindow)
            m_callerWaitingWindow->numberLabel->setText(s.callernumber + QStringLiteral(" - ") + QString::number(s.countdown));
        if (!play.DeviceActive()) {
            // A key stopped the prompt and did not lead the call on: the caller keeps waiting.
            if (s.callabandoned || s.callstage != 2)
                return false;
            play.setDeviceLoop(true);
            if (!loadList(pleaseWait)) {
                promptFailed(QStringLiteral("pleasewait.wav file"));
                return false;
            }
            play.setDeviceActive(true);
        }
        m_clock.waitPass();
    }
    return !s.callabandoned;
}

// ---- the message stage ----

// One prompt of the message stage, waited for up to 15 seconds; false when it could not be played
// (the call has then been ended).
bool CallRoad::playMessagePrompt(const QString& path, const QString& fileText)
{
    CallState& s = state();
    auto& play = controls().play;
    stopPlayer();
    play.setDeviceLoop(false);
    if (!loadList({path})) {
        promptFailed(fileText);
        return false;
    }
    play.setDeviceActive(true);
    s.countdown = 15;
    while (s.countdown != 0 && !s.playdone)
        m_clock.waitPass();
    return true;
}

// Nobody is available; the caller presses 1 to leave a message, and records it after the prompt.
void CallRoad::takeMessage()
{
    if (!offerMessage() || !waitForMessageChoice() || !playLeaveMessagePrompt())
        return;
    const QString file = reserveMessageFile();
    if (!file.isEmpty())
        recordMessage(file);
}

bool CallRoad::offerMessage()
{
    CallState& s = state();
    m_records.closePopup();
    closeCallerWaitingWindow();
    s.callstage = 3;
    if (s.callabandoned)
        return false;
    controls().line.setCallMonitorDigitsActive(true);
    s.calllogged = true;
    s.entrydone = false;
    s.playdone = false;
    if (!playMessagePrompt(m_settings.getAudio(keys::nobody, m_folder), QStringLiteral("nobodyavailable.wav file")))
        return false;
    return !s.callabandoned;
}

// Ten seconds for the caller's 1; without it the call ends.
bool CallRoad::waitForMessageChoice()
{
    CallState& s = state();
    s.countdown = 10;
    while (!s.wantmessage && s.countdown != 0)
        m_clock.waitPass();
    if (s.callabandoned)
        return false;
    if (s.countdown == 0 && !s.wantmessage) {
        standby();
        return false;
    }
    s.countdown = 0;
    return true;
}

bool CallRoad::playLeaveMessagePrompt()
{
    CallState& s = state();
    s.playdone = false;
    s.entrydone = false;
    if (!playMessagePrompt(m_settings.getAudio(keys::leavemessage, m_folder), QStringLiteral("leavemessage.wav file")))
        return false;
    if (s.callabandoned)
        return false;
    if (s.countdown == 0) {
        standby();
        return false;
    }
    return true;
}

// The file the recording goes into, its number held; empty when the call ended here.
QString CallRoad::reserveMessageFile()
{
    CallState& s = state();
    const QString file = m_records.reserveNewMessage(s.callernumber);
    if (file.isEmpty()) {
        standby();
        m_sayer.say(QStringLiteral("No more room left for messages!"));
        m_dialogs.messageBox(QStringLiteral("No more room for messages, sorry!"), MsgIcon::Critical, MsgButtons::Ok,
                             QStringLiteral("Orvanto"));
        s.callabandoned = true;
        standby();
        return {};
    }
    m_heldMessage = file;
    if (s.callabandoned) {
        endMessageHold();
        return {};
    }
    return file;
}

// Up to 30 seconds, or until the caller keys or hangs up.
void CallRoad::recordMessage(const QString& file)
{
    CallState& s = state();
    auto& record = controls().record;
    if (m_hooks.showMainWindow)
        m_hooks.showMainWindow();
    if (record.DeviceActive())
        record.setDeviceActive(false);
    record.setSourceFileName(file);
    record.setDeviceActive(true);
    s.entrydone = false;
    s.countdown = 30;
    while (s.countdown != 0 && !s.entrydone)
        m_clock.waitPass();
    s.countdown = 0;
    record.setDeviceActive(false);
    endMessageHold();
    m_records.checkMessages();
    if (!s.callabandoned) {
        if (m_hooks.showMainWindow)
            m_hooks.showMainWindow();
        standby();
    }
}

} // namespace calls
