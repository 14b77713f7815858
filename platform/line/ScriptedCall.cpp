/*
 * Reads and writes a call as JSON and plays it on a SimulatedLine in Clock tasks.
 * parseCallRequest() checks a request against CallRequestLimits before CallScript::fromJson()
 * builds the script from it. start() offers the call and sets off ringStep(), which reschedules
 * itself until the call is answered, ends or runs out of rings. The owner has to pass the line's
 * actions to lineAction(): that is how the script learns of the answer, from which keys, talk and
 * hang-up are timed. Whichever way the call ends, finish() reports it once, and steps still
 * waiting then do nothing.
 */
#include "platform/line/ScriptedCall.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstring>

namespace platform::line {

QString pcmToBase64(const PcmSound& s)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(s.samples.data()), qsizetype(s.samples.size() * 2)).toBase64());
}

PcmSound pcmFromBase64(const QString& text)
{
    const QByteArray raw = QByteArray::fromBase64(text.toLatin1());
    PcmSound s;
    s.samples.resize(size_t(raw.size() / 2));
    if (!s.samples.empty()) // an empty vector's data() may be null, which memcpy must never get
        std::memcpy(s.samples.data(), raw.constData(), s.samples.size() * 2);
    return s;
}

QJsonObject CallScript::toJson() const
{
    QJsonObject o;
    if (sendCallerId) {
        o["callerid"] = QJsonObject{{"number", callerId.number},
                                    {"name", callerId.name},
                                    {"withheld", callerId.withheld},
                                    {"unavailable", callerId.unavailable},
                                    {"beforeFirstRing", callerIdBeforeFirstRing}};
    }
    o["maxRings"] = maxRings;
    o["ringIntervalMs"] = ringIntervalMs;
    QJsonArray k;
    for (const auto& e : keys)
        k.append(QJsonObject{{"atMs", double(e.atMs)}, {"keys", e.keys}});
    o["keys"] = k;
    QJsonArray t;
    for (const auto& e : talk)
        t.append(QJsonObject{{"atMs", double(e.atMs)}, {"pcm", pcmToBase64(e.sound)}});
    o["talk"] = t;
    o["hangUpAtMs"] = double(hangUpAtMs);
    return o;
}

// Fills in defaults and drops unusable keys, but does not bound times, counts or audio;
// parseCallRequest() does that first.
CallScript CallScript::fromJson(const QJsonObject& o)
{
    CallScript s;
    if (o.contains("callerid")) {
        const QJsonObject c = o["callerid"].toObject();
        s.sendCallerId = true;
        s.callerId = {c["number"].toString(), c["name"].toString(), c["withheld"].toBool(), c["unavailable"].toBool()};
        s.callerIdBeforeFirstRing = c["beforeFirstRing"].toBool();
    }
    // A missing value becomes 10 rings, 0 becomes 1. The lower bound on the interval below keeps
    // ringStep() from rescheduling itself without a pause.
    s.maxRings = std::clamp(o["maxRings"].toInt(10), 1, 1000);
    s.ringIntervalMs = std::clamp(o["ringIntervalMs"].toInt(3000), 100, 60'000);
    for (const auto& v : o["keys"].toArray()) {
        const QJsonObject e = v.toObject();
        // Only telephone keys reach the line.
        QString keys = e["keys"].toString();
        // isDigit() also accepts digits of other scripts, hence the test for below 128. "12a#"
        // becomes "12#"; an entry left empty stays in the list and presses nothing.
        keys.removeIf([](QChar ch) { return !(ch.isDigit() && ch.unicode() < 128) && ch != u'*' && ch != u'#'; });
        s.keys.push_back({qint64(e["atMs"].toDouble()), keys});
    }
    for (const auto& v : o["talk"].toArray()) {
        const QJsonObject e = v.toObject();
        s.talk.push_back({qint64(e["atMs"].toDouble()), pcmFromBase64(e["pcm"].toString())});
    }
    s.hangUpAtMs = qint64(o["hangUpAtMs"].toDouble(-1));
    return s;
}

namespace {
bool validTime(const QJsonValue& v, bool allowNone = false)
{
    if (!v.isDouble())
        return false;
    const double ms = v.toDouble();
    return (allowNone && ms == -1) || (ms >= 0 && ms <= double(CallRequestLimits::kMaxAtMs));
}
} // namespace

std::optional<CallScript> parseCallRequest(const QByteArray& line, QString* refusal)
{
    auto refuse = [refusal](const char* why) -> std::optional<CallScript> {
        if (refusal)
            *refusal = QString::fromLatin1(why);
        return std::nullopt;
    };
    if (line.size() > CallRequestLimits::kMaxRequestBytes)
        return refuse("the request is too large");
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value("call").isObject())
        return refuse("not a call");
    const QJsonObject call = doc.object().value("call").toObject();

    const QJsonValue keys = call.value("keys"), talk = call.value("talk");
    if ((!keys.isUndefined() && !keys.isArray()) || (!talk.isUndefined() && !talk.isArray()))
        return refuse("not a call");
    if (keys.toArray().size() > CallRequestLimits::kMaxKeyEntries)
        return refuse("too many key entries");
    qsizetype keyCount = 0;
    for (const QJsonValue& v : keys.toArray()) {
        if (!v.isObject() || !validTime(v.toObject().value("atMs")) || !v.toObject().value("keys").isString())
            return refuse("a key entry needs a time within the hour and keys");
        // Counts the characters as sent, before fromJson() drops those that are not telephone
        // keys: "12a#" counts as 4.
        keyCount += v.toObject().value("keys").toString().size();
    }
    if (keyCount > CallRequestLimits::kMaxKeys)
        return refuse("too many keys");
    if (talk.toArray().size() > CallRequestLimits::kMaxTalkEntries)
        return refuse("too many talk entries");
    qint64 talkBytes = 0;
    for (const QJsonValue& v : talk.toArray()) {
        if (!v.isObject() || !validTime(v.toObject().value("atMs")) || !v.toObject().value("pcm").isString())
            return refuse("a talk entry needs a time within the hour and audio");
        // Sizes the audio without decoding it: four base64 characters stand for three bytes, so 8
        // count as 6, padding included.
        talkBytes += v.toObject().value("pcm").toString().size() / 4 * 3;
    }
    // The sum over all entries counts. 120,000 ms at 8,000 samples a second and 2 bytes each are
    // 1,920,000 bytes.
    if (talkBytes > CallRequestLimits::kMaxTalkMs * PcmSound::kRate / 1000 * 2)
        return refuse("too much audio");
    const QJsonValue hangUp = call.value("hangUpAtMs");
    if (!hangUp.isUndefined() && !validTime(hangUp, true))
        return refuse("the hang-up needs a time within the hour");
    return CallScript::fromJson(call);
}

QByteArray callRequest(const CallScript& script)
{
    // Compact output holds no line break, so the newline added here is the only one and ends the
    // request.
    return QJsonDocument(QJsonObject{{"call", script.toJson()}}).toJson(QJsonDocument::Compact) + '\n';
}

ScriptedCall::ScriptedCall(Clock& clock, SimulatedLine& line, CallScript script,
                           std::function<void(const QString&)> report, std::function<void()> finished)
    : m_clock(clock), m_line(line), m_script(std::move(script)), m_report(std::move(report)),
      m_onFinished(std::move(finished))
{
}

ScriptedCall::~ScriptedCall()
{
    for (TaskId t : m_tasks)
        m_clock.cancel(t);
}

void ScriptedCall::at(qint64 delayMs, std::function<void()> step)
{
    m_tasks.push_back(m_clock.schedule(delayMs, [this, step = std::move(step)] {
        // finish() leaves the waiting tasks scheduled; this test turns them into no-ops.
        if (!m_finished)
            step();
    }));
}

void ScriptedCall::start()
{
    if (!m_line.offerCall()) {
        finish(QStringLiteral("the line is not open or busy"));
        return;
    }
    m_placed = true;
    m_report(QStringLiteral("calling"));
    if (m_script.sendCallerId && m_script.callerIdBeforeFirstRing) {
        m_line.deliverCallerId(m_script.callerId);
        m_callerIdSent = true;
        m_report(QStringLiteral("caller ID sent"));
    }
    at(500, [this] { ringStep(); });
}

void ScriptedCall::ringStep()
{
    // Ends the ring chain without finish(): after an answer or a hang-up, lineAction() carries the
    // script on or ends it.
    if (m_answered || m_line.callState() != SimulatedLine::CallState::Offered)
        return;
    // Tested before ringing, so the last ring gets its full interval: with 2 rings and 3000 ms
    // they come at 500 and 3500 ms, and the caller gives up at 6500.
    if (m_line.ringCount() >= m_script.maxRings) {
        m_line.callerHangsUp();
        finish(QStringLiteral("caller gave up after %1 rings").arg(m_line.ringCount()));
        return;
    }
    m_line.ring();
    m_report(QStringLiteral("ring %1").arg(m_line.ringCount()));
    if (m_script.sendCallerId && !m_callerIdSent) {
        // Set when scheduling, not when sending: the interval may be as short as 100 ms, and a
        // ring within the 500 ms would otherwise send the ID again.
        m_callerIdSent = true;
        at(500, [this] {
            m_line.deliverCallerId(m_script.callerId);
            m_report(QStringLiteral("caller ID sent"));
        });
    }
    at(m_script.ringIntervalMs, [this] { ringStep(); });
}

void ScriptedCall::lineAction(const QString& action)
{
    if (m_finished)
        return;
    // The texts must match those SimulatedLine passes to act(). The m_answered test keeps keys and
    // talk from being scheduled twice.
    if (action == QLatin1String("answered") && !m_answered)
        answered();
    else if (action == QLatin1String("hung up"))
        finish(QStringLiteral("the program hung up"));
}

void ScriptedCall::answered()
{
    m_answered = true;
    for (const auto& k : m_script.keys) {
        // Keys of one group follow each other a quarter second apart, as fingers do.
        for (int i = 0; i < k.keys.size(); ++i) {
            const QChar key = k.keys[i];
            // Times count from answer(), not from connected(), which the line raises 300 ms later.
            // Keys "12" at 2000 are pressed at 2000 and 2250 ms.
            at(k.atMs + 250 * i, [this, key] {
                m_line.pressKey(key);
                m_report(QStringLiteral("key ") + key);
            });
        }
    }
    for (const auto& t : m_script.talk) {
        at(t.atMs, [this, sound = t.sound] {
            m_line.talk(sound);
            m_report(QStringLiteral("caller talks for %1 s").arg(sound.durationMs() / 1000.0));
        });
    }
    if (m_script.hangUpAtMs >= 0)
        at(m_script.hangUpAtMs, [this] {
            m_line.callerHangsUp();
            finish(QStringLiteral("caller hung up"));
        });
}

void ScriptedCall::callerGone()
{
    // After the end the line may already carry another call, which must not be hung up here.
    if (m_finished)
        return;
    m_line.callerHangsUp();
    finish(QStringLiteral("caller hung up"));
}

void ScriptedCall::finish(const QString& why)
{
    if (m_finished)
        return;
    // Set before the report and the handler run, so a call back into this object from either
    // cannot finish it twice.
    m_finished = true;
    m_report(why);
    // Last: the owner may drop this call from its handler (it must not delete it there).
    if (m_onFinished)
        m_onFinished();
}

} // namespace platform::line
