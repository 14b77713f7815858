/*
 * Plays the character engine on a clock, without any window or sound. FakeAgent keeps planted
 * files and loaded characters under lower-case keys, and hands out the request ids and the log
 * that its characters share. A character's enqueue logs a request, numbers it and queues it;
 * startNext takes the front one and schedules its end, which reports back through raiseComplete.
 * Stop and kill both empty the queue, but only Stop reports the requests it ends.
 */
#include "platform/doubles/FakeAgent.h"

namespace platform {

FakeCharacter::FakeCharacter(FakeAgent& agent, QString name, QString description, int width, int height)
    : m_agent(agent), m_name(std::move(name)), m_description(std::move(description)), m_width(width), m_height(height)
{
}

FakeCharacter::~FakeCharacter()
{
    if (m_task)
        m_agent.m_clock.cancel(m_task);
}

quint64 FakeCharacter::Show() { return enqueue(Kind::Show, QStringLiteral("Show")); }
quint64 FakeCharacter::Hide() { return enqueue(Kind::Hide, QStringLiteral("Hide")); }
quint64 FakeCharacter::Play(const QString& animation) { return enqueue(Kind::Play, QStringLiteral("Play ") + animation, animation); }
quint64 FakeCharacter::Speak(const QString& text) { return enqueue(Kind::Speak, QStringLiteral("Speak ") + text, text); }
quint64 FakeCharacter::MoveTo(int x, int y)
{
    return enqueue(Kind::Move, QStringLiteral("MoveTo %1,%2").arg(x).arg(y), {}, QPoint(x, y));
}

void FakeCharacter::setBalloonStyle(quint32 style)
{
    if (m_dead)
        return;
    m_balloonStyle = style;
    // Padded to eight upper-case hex digits, so style 1 is logged as 0x00000001.
    m_agent.record(m_name + QStringLiteral(": Balloon.Style 0x") + QString::number(style, 16).toUpper().rightJustified(8, QLatin1Char('0')));
}

void FakeCharacter::setSoundEffectsOn(bool on)
{
    if (m_dead)
        return;
    m_effects = on;
    m_agent.record(m_name + QStringLiteral(": SoundEffectsOn ") + (on ? QStringLiteral("True") : QStringLiteral("False")));
}

void FakeCharacter::addCommand(const QString& name, const QString& caption, const QString& voice, bool enabled, bool visible)
{
    if (m_dead)
        return;
    m_commands.push_back({name, caption, voice, enabled, visible});
    m_agent.record(m_name + QStringLiteral(": Commands.Add ") + name);
}

quint64 FakeCharacter::enqueue(Kind kind, const QString& log, const QString& text, QPoint to)
{
    // Ids start at 1, so 0 can only mean that the request was refused.
    if (m_dead)
        return 0;
    m_agent.record(m_name + QStringLiteral(": ") + log);
    const quint64 id = m_agent.m_nextId++;
    m_queue.push_back({id, kind, text, to});
    if (!m_running)
        startNext();
    return id;
}

// Showing a visible character or hiding a hidden one takes no time. Speech is timed on the raw
// text, tags included: at 60 ms per character, "Hello" takes 300 ms and "\emp\no" 420 ms.
qint64 FakeCharacter::durationOf(const Request& r) const
{
    const auto& d = m_agent.m_durations;
    switch (r.kind) {
    case Kind::Show:
        return m_visible ? 0 : d.show;
    case Kind::Hide:
        return m_visible ? d.hide : 0;
    case Kind::Play:
        return d.play;
    case Kind::Speak:
        return d.speakPerChar * r.text.size();
    case Kind::Move:
        return d.move;
    }
    return 0;
}

void FakeCharacter::startNext()
{
    if (m_queue.empty() || m_dead)
        return;
    m_running = m_queue.front();
    m_queue.pop_front();
    const qint64 duration = durationOf(*m_running);
    // Show counts from its start, while Hide and Move change the state only on completion. A Hide
    // or Move that is stopped midway thus leaves the character visible or where it was.
    if (m_running->kind == Kind::Show)
        m_visible = true;
    // m_running stays set here, so busy() remains true and later requests pile up until Stop or
    // kill.
    if (!m_agent.m_completes)
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_task = m_agent.m_clock.schedule(duration, [this, alive] {
        if (alive.expired())
            return;
        m_task = 0;
        // Copied and cleared before the report, so a handler that asks busy() no longer counts
        // this request.
        const Request done = *m_running;
        m_running.reset();
        if (done.kind == Kind::Hide)
            m_visible = false;
        if (done.kind == Kind::Move)
            m_position = done.to;
        m_agent.raiseComplete({done.id, RequestStatus::Complete});
        // The handler may have unloaded the character and released its last owner, so the flag is
        // tested again before members are touched.
        if (!alive.expired())
            startNext();
    });
}

void FakeCharacter::Stop()
{
    if (m_dead)
        return;
    m_agent.record(m_name + QStringLiteral(": Stop"));
    if (m_task)
        m_agent.m_clock.cancel(m_task);
    m_task = 0;
    // Ids are gathered before the state is cleared, the running request first and then the queue
    // in order.
    std::vector<quint64> ended;
    if (m_running)
        ended.push_back(m_running->id);
    for (const Request& r : m_queue)
        ended.push_back(r.id);
    m_running.reset();
    m_queue.clear();
    for (quint64 id : ended) {
        std::weak_ptr<bool> alive = m_alive;
        // Reported through the clock, not from inside Stop, so the caller gets control back with
        // the queue already empty.
        m_agent.m_clock.schedule(0, [this, alive, id] {
            if (!alive.expired())
                m_agent.raiseComplete({id, RequestStatus::Interrupted});
        });
    }
}

// Ends everything without completion reports. Afterwards the calls that log or queue return early.
void FakeCharacter::kill()
{
    if (m_task)
        m_agent.m_clock.cancel(m_task);
    m_task = 0;
    m_queue.clear();
    m_running.reset();
    m_visible = false;
    m_dead = true;
}

void FakeAgent::plantFile(const QString& file, const QString& description, int width, int height)
{
    m_files[file.toLower()] = {description, width, height};
}

bool FakeAgent::load(const QString& name, const QString& file)
{
    record(QStringLiteral("Load ") + name + QLatin1Char(' ') + file);
    const auto planted = m_files.find(file.toLower());
    // An unknown file or a name already in use fails, and a character loaded earlier under that
    // name stays as it is. The attempt is in the log either way.
    if (planted == m_files.end() || m_characters.count(name.toLower()))
        return false;
    m_characters[name.toLower()] =
        std::make_shared<FakeCharacter>(*this, name, planted->second.description, planted->second.width, planted->second.height);
    return true;
}

std::shared_ptr<AgentCharacter> FakeAgent::character(const QString& name) { return fake(name); }

std::shared_ptr<FakeCharacter> FakeAgent::fake(const QString& name) const
{
    const auto it = m_characters.find(name.toLower());
    return it == m_characters.end() ? nullptr : it->second;
}

void FakeAgent::unload(const QString& name)
{
    record(QStringLiteral("Unload ") + name);
    const auto it = m_characters.find(name.toLower());
    if (it == m_characters.end())
        return;
    // Others may still hold the shared pointer, so erasing alone would leave them a working
    // character.
    it->second->kill();
    m_characters.erase(it);
}

void FakeAgent::setPropertySheetVisible(bool visible)
{
    m_sheet = visible;
    record(QStringLiteral("PropertySheet.Visible ") + (visible ? QStringLiteral("True") : QStringLiteral("False")));
}

void FakeAgent::chooseCommand(const QString& name)
{
    // The handler is looked up when the task runs, so one set after this call but before then
    // still gets the command.
    m_clock.schedule(0, [this, name] {
        if (onCommand)
            onCommand(name);
    });
}

QStringList FakeAgent::logged(const QString& prefix) const
{
    QStringList out;
    for (const QString& e : m_log)
        if (e.startsWith(prefix))
            out << e;
    return out;
}

void FakeAgent::raiseComplete(const AgentRequest& r)
{
    if (onRequestComplete)
        onRequestComplete(r);
}

} // namespace platform
