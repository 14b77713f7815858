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
    auto& line = ctl().line;
    line.onOffering = [this] { etLine_Offering(); };
    line.onRing = [this](int n, int u) { etLine_Ring(n, u); };
    line.onCallerID = [this] { etLine_CallerID(); };
    line.onConnected = [this] { etLine_Connected(); };
    line.onDigitReceived = [this](int code, int u) { etLine_DigitReceived(code, u); };
}

CallRoad::~CallRoad()
{
    auto& line = ctl().line;
    line.onOffering = nullptr;
    line.onRing = nullptr;
    line.onCallerID = nullptr;
    line.onConnected = nullptr;
    line.onDigitReceived = nullptr;
    endMessageHold();
    delete m_pickup.data();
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
    if (ctl().play.DeviceActive())
        ctl().play.setDeviceActive(false);
}

bool CallRoad::loadList(const QStringList& list)
{
    ctl().play.setSourceList(list);
    return ctl().play.Load();
}

bool CallRoad::waitForPrompt(int seconds)
{
    CallState& s = st();
    auto& play = ctl().play;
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

void CallRoad::etLine_Offering()
{
    CallState& s = st();
    if (!s.incall) {
        // Each call starts from a clean caller ID: an earlier call that was never answered leaves
        // nothing behind for the answer rule, the dialogue or the message name.
        s.calleridseen = false;
        s.anonymouscaller = true;
        s.callernumber.clear();
    }
    ctl().line.setCallOwner(true);
}

void CallRoad::etLine_Ring(int RingCount, int)
{
    if (m_hooks.showAndAlert)
        m_hooks.showAndAlert();
    CallState& s = st();
    s.callwatchdog = CallState::kWatchdogSeconds;
    if (s.incall)
        return;
    ctl().line.setCallOwner(true);
    if (m_hooks.shake)
        m_hooks.shake();
    if (RingCount == 1) {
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
    if (numeric && RingCount >= rings && (answerAll || (s.calleridseen && s.anonymouscaller)))
        ctl().line.Answer();
}

void CallRoad::etLine_CallerID()
{
    if (m_hooks.showCharacter)
        m_hooks.showCharacter();
    CallState& s = st();
    s.callwatchdog = CallState::kWatchdogSeconds;
    if (s.incall)
        return;
    s.callabandoned = false;

    auto& line = ctl().line;
    const QString number = line.CallCallerIDNumber();
    const QString pictureKey = QString(number).remove(QLatin1Char('-'));
    QString picture;
    if (!line.CallCallerIDWithheld() && !line.CallCallerIDUnavailable())
        picture = m_records.picturePath(pictureKey);
    else
        picture = inFolder(QStringLiteral("default.gif"));
    if (line.CallCallerIDWithheld())
        picture = inFolder(QStringLiteral("withheld.gif"));
    if (line.CallCallerIDUnavailable())
        picture = inFolder(QStringLiteral("default.gif"));

    if (line.CallCallerIDWithheld() || line.CallCallerIDUnavailable()) {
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
        return;
    }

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

void CallRoad::etLine_DigitReceived(int charCode, int)
{
    if (QChar(charCode) == QLatin1Char('*')) {
        st().callabandoned = true;
        standby();
        return;
    }
    digitpressed(charCode);
}

// ---- the answered call ----

void CallRoad::connected()
{
    auto& line = ctl().line;
    auto& play = ctl().play;
    CallState& s = st();
    const QString owner = line.CallOwnerApplication();
    if (owner.toLower() != kOurOwnName) {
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
        return;
    }
    s.callstage = 1;
    s.incall = true;
    s.playdone = false;

    const int hour = m_clock.now().time().hour();
    const keys::AudioKey& greeting = hour < 12 ? keys::morning : hour < 18 ? keys::afternoon : keys::evening;
    stopPlayer();
    play.setSourceList({m_settings.getAudio(greeting, m_folder)});
    play.setDeviceLoop(false);
    if (!play.Load())
        return promptFailed(QString::fromLatin1(greeting.defaultFile) + QStringLiteral(" file"));
    if (s.callabandoned)
        return;

    const QString cn = s.callernumber.toLower();
    const bool interrogate = isOn(keys::ansall) || (isOn(keys::noid) && cn.isEmpty()) ||
                             (isOn(keys::answithheld) && cn == QLatin1String("withheld")) ||
                             (isOn(keys::ansunavailable) && cn == QLatin1String("unavailable"));
    if (interrogate) {
        s.callernumber.clear();
        s.entrydone = false;
        line.setCallMonitorDigitsActive(true);
        stopPlayer();
        s.playdone = false;
        play.setDeviceLoop(false);
        if (!loadList(play.SourceList() << m_settings.getAudio(keys::number, m_folder)))
            return promptFailed(QStringLiteral("askfornumber.wav file"));
        play.setDeviceActive(true);
        s.countdown = 25;
        while (s.callernumber.isEmpty() && !s.playdone && s.countdown != 0)
            m_clock.waitPass();
        stopPlayer();
        if (s.callabandoned)
            return;
        if (s.callernumber.isEmpty()) {
            s.countdown = 10;
            while (s.callernumber.isEmpty() && s.countdown != 0)
                m_clock.waitPass();
            if (s.callabandoned)
                return;
            if (s.callernumber.isEmpty())
                return standby();
        }
        for (;;) {
            if (!line.CallActive() || s.entrydone)
                return;
            // Five seconds without a key count as "#".
            if (line.CallActive() && s.countdown == 0 && !s.entrydone && !s.callernumber.isEmpty())
                digitpressed('#');
            if (s.countdown == 0 && !s.entrydone) {
                s.entrydone = true;
                s.callabandoned = true;
                standby();
            }
            m_clock.waitPass();
        }
    }

    // Read the caller-ID number back.
    if (s.callabandoned)
        return;
    line.setCallMonitorDigitsActive(true);
    stopPlayer();
    play.setDeviceLoop(false);
    if (!loadList(play.SourceList() << inFolder(QStringLiteral("from.wav"))))
        return promptFailed(QStringLiteral("from.wav file"));
    s.callernumber.remove(QLatin1Char('-'));
    play.setSourceList(appendDigits(play.SourceList(), s.callernumber));
    if (s.callabandoned)
        return;
    s.playdone = false;
    if (!play.Load())
        return promptFailed(QStringLiteral("callers digits back to them,"));
    play.setDeviceActive(true);
    const bool readBack = waitForPrompt(20);
    if (s.callabandoned)
        return;
    if (!readBack)
        return standby();
    s.countdown = 0;
    stopPlayer();
    if (isOn(keys::ansa))
        leavemessage();
    else
        transfer();
}

void CallRoad::digitpressed(int charCode)
{
    CallState& s = st();
    const QChar c(charCode);
    // A key the transfer does not act on stops the please-wait prompt, which then resumes: the
    // transfer's count goes on as if the key had not come.
    const bool inTransfer = s.callstage == 2 && c != QLatin1Char('1');
    const int transferLeft = s.countdown;
    if (c == QLatin1Char('1') && s.callstage == 2) {
        stopPlayer();
        leavemessage();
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
        endOfEntry();
    else
        s.callernumber += c;
    if (inTransfer && s.callstage == 2 && !s.callabandoned)
        s.countdown = transferLeft;
}

void CallRoad::endOfEntry()
{
    CallState& s = st();
    auto& play = ctl().play;
    if (ctl().record.DeviceActive())
        ctl().record.setDeviceActive(false);
    s.entrydone = true;
    if (s.calllogged)
        return;
    s.calllogged = true;

    m_records.logKeyed(s.callernumber);
    if (const auto contact = m_records.contactName(s.callernumber))
        m_sayer.say(*contact);
    else
        m_sayer.say(QStringLiteral(", ") + character::asWords(spelled(s.callernumber)));
    const QString key = QString(s.callernumber).remove(QLatin1Char('-'));
    m_records.showPopup(m_records.picturePath(key), key);

    play.setDeviceLoop(false);
    if (!loadList({inFolder(QStringLiteral("from.wav"))}))
        return promptFailed(QStringLiteral("from.wav file"));
    if (s.callabandoned)
        return;
    if (!loadList(appendDigits(play.SourceList(), s.callernumber)))
        return promptFailed(QStringLiteral("callers digits back to them,"));
    play.setDeviceActive(true);
    if (s.callabandoned)
        return;
    s.playdone = false;
    const bool readBack = waitForPrompt(20);
    if (s.callabandoned)
        return;
    if (!readBack)
        return standby();
    s.countdown = 0;
    transfer();
}

// ---- the transfer ----

void CallRoad::showPickup()
{
    m_records.closePopup();
    if (!m_pickup) {
        m_pickup = new CallerWaitingWindow(inFolder(QStringLiteral("skin/orvanto.png")), [this] { pickupClicked(); });
        m_pickup->show();
    }
}

void CallRoad::closePickup()
{
    if (!m_pickup)
        return;
    CallerWaitingWindow* window = m_pickup.data();
    m_pickup = nullptr;
    window->hide();
    // It may be closing from inside its own click.
    window->deleteLater();
}

// The user picks the call up: the line hands the caller over where it can (a SIP line transfers
// them to the user's own phone), then the modem side lets go.
void CallRoad::pickupClicked()
{
    ctl().line.HandOver();
    standby();
    // unloadme
    standby();
    closePickup();
}

void CallRoad::transfer()
{
    CallState& s = st();
    auto& play = ctl().play;
    s.callstage = 2;
    if (s.callabandoned)
        return;
    stopPlayer();
    if (ctl().record.DeviceActive())
        ctl().record.setDeviceActive(false);
    showPickup();
    if (m_pickup)
        m_pickup->numberLabel->setText(s.callernumber);
    const QStringList pleaseWait{m_settings.getAudio(keys::connect, m_folder)};
    if (!loadList(pleaseWait)) {
        promptFailed(QStringLiteral("pleasewait.wav file"));
        return;
    }
    play.setDeviceLoop(true);
    play.setDeviceActive(true);
    if (s.callabandoned)
        return;
    bool numeric = false;
    const int seconds = m_settings.get(keys::transfer).trimmed().toInt(&numeric);
    if (numeric && seconds >= 0 && seconds <= 32767)
        s.countdown = seconds;
    // Each pass waits for the next event (at the latest the one-second tick): the beep and the
    // caption follow the countdown without keeping the processor busy.
    while (s.countdown != 0 && !s.callabandoned) {
        if (m_hooks.beep)
            m_hooks.beep();
        if (m_pickup)
            m_pickup->numberLabel->setText(s.callernumber + QStringLiteral(" - ") + QString::number(s.countdown));
        if (!play.DeviceActive()) {
            // A key stopped the prompt and did not lead the call on: the caller keeps waiting.
            if (s.callabandoned || s.callstage != 2)
                return;
            play.setDeviceLoop(true);
            if (!loadList(pleaseWait))
                return promptFailed(QStringLiteral("pleasewait.wav file"));
            play.setDeviceActive(true);
        }
        m_clock.waitPass();
    }
    if (s.callabandoned)
        return;
    stopPlayer();
    stopPlayer();
    if (s.callabandoned)
        return;
    leavemessage();
}

// ---- the message stage ----

// One prompt of the message stage, waited for up to 15 seconds; false when it could not be played
// (the call has then been ended).
bool CallRoad::playMessagePrompt(const QString& path, const QString& fileText)
{
    CallState& s = st();
    auto& play = ctl().play;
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

void CallRoad::leavemessage()
{
    CallState& s = st();
    auto& record = ctl().record;
    m_records.closePopup();
    closePickup();
    s.callstage = 3;
    if (s.callabandoned)
        return;
    ctl().line.setCallMonitorDigitsActive(true);
    s.calllogged = true;
    s.entrydone = false;
    s.playdone = false;
    if (!playMessagePrompt(m_settings.getAudio(keys::nobody, m_folder), QStringLiteral("nobodyavailable.wav file")))
        return;
    if (s.callabandoned)
        return;

    s.countdown = 10;
    while (!s.wantmessage && s.countdown != 0)
        m_clock.waitPass();
    if (s.callabandoned)
        return;
    if (s.countdown == 0 && !s.wantmessage)
        return standby();
    s.countdown = 0;

    s.playdone = false;
    s.entrydone = false;
    if (!playMessagePrompt(m_settings.getAudio(keys::leavemessage, m_folder), QStringLiteral("leavemessage.wav file")))
        return;
    if (s.callabandoned)
        return;
    if (s.countdown == 0)
        return standby();

    const QString file = m_records.reserveNewMessage(s.callernumber);
    if (file.isEmpty()) {
        standby();
        m_sayer.say(QStringLiteral("No more room left for messages!"));
        m_dialogs.messageBox(QStringLiteral("No more room for messages, sorry!"), MsgIcon::Critical, MsgButtons::Ok,
                             QStringLiteral("Orvanto"));
        s.callabandoned = true;
        standby();
        return;
    }
    m_heldMessage = file;
    if (s.callabandoned)
        return endMessageHold();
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
    m_records.checkmessages();
    if (!s.callabandoned) {
        if (m_hooks.showMainWindow)
            m_hooks.showMainWindow();
        standby();
    }
}

} // namespace calls
