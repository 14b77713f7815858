/*
 * Runs one character's requests one at a time. enqueue() stores a request and posts pump(), which
 * moves the front one into m_running and lets start() carry it out through frame tasks, move steps
 * or sound; finish() then reports it and posts the next pump(). Stop() cuts across this and ends
 * the running and queued requests as interrupted, and unload() makes that final through m_dead.
 * Timers go through later(), with a task id of 0 meaning that none is pending. m_generation lets a
 * sound callback see that its request has already ended.
 */
#include "platform/character/EngineCharacter.h"

#include "platform/character/SpeechText.h"

#include <QMenu>

#include <cmath>

namespace platform {

namespace {

constexpr qint64 kIdleAfterMs = 9000;
constexpr qint64 kBalloonLingerMs = 1500;
constexpr int kMoveStepMs = 30;

// A text spoken without a synthesizer still takes about as long as it would to hear.
qint64 silentSpeechMs(const QString& text) { return 400 + 65LL * text.size(); }

QByteArray scaled(QByteArray pcm, int volume)
{
    if (volume >= SpeechText::kFullVolume)
        return pcm;
    // pcm is this function's own copy, so the caller's samples stay as they were. Each sample is
    // widened to 32 bits for the product; at half of full volume 1000 becomes 500.
    auto* s = reinterpret_cast<qint16*>(pcm.data());
    const qsizetype n = pcm.size() / 2;
    for (qsizetype i = 0; i < n; ++i)
        s[i] = qint16((qint32(s[i]) * volume) / SpeechText::kFullVolume);
    return pcm;
}

} // namespace

// The window takes its size from m_file, and members are set up in the order the class declares
// them, so m_file must be declared ahead of m_window.
EngineCharacter::EngineCharacter(Clock& clock, CharacterFile file, SoundOutput& sound, SpeechSynthesizer& synth,
                                 Hooks hooks)
    : m_clock(clock), m_file(std::move(file)), m_sound(sound), m_synth(synth), m_hooks(std::move(hooks)),
      m_window(std::make_unique<CharacterWindow>(QSize(m_file.width, m_file.height))),
      m_balloon(std::make_unique<BalloonWindow>())
{
    m_window->onRightClick = [this](QPoint pos) { showMenu(pos); };
    showRestPose();
}

EngineCharacter::~EngineCharacter()
{
    cancelTasks();
    if (m_idleTask)
        m_clock.cancel(m_idleTask);
    if (m_menu)
        delete m_menu.data();
}

TaskId EngineCharacter::later(qint64 ms, std::function<void()> task)
{
    // The clock may still hold a task when the character is destroyed; the expired token turns it
    // into a no-op. The returned id is what cancels it earlier.
    std::weak_ptr<bool> alive = m_alive;
    return m_clock.schedule(ms, [alive, task = std::move(task)] {
        if (!alive.expired())
            task();
    });
}

QRect EngineCharacter::frame() const { return QRect(m_window->pos(), m_window->size()); }

void EngineCharacter::addCommand(const QString& name, const QString& caption, const QString& voice, bool enabled,
                                 bool visible)
{
    if (m_dead)
        return;
    for (CommandEntry& c : m_commands) {
        // A name already in use, in whatever case, is replaced where it stands, so the command
        // keeps its place in the menu.
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
            c = {name, caption, voice, enabled, visible};
            return;
        }
    }
    m_commands.push_back({name, caption, voice, enabled, visible});
}

quint64 EngineCharacter::enqueue(Kind kind, const QString& text, QPoint to)
{
    if (m_dead)
        return 0;
    const quint64 id = m_hooks.nextRequestId ? m_hooks.nextRequestId() : 0;
    m_queue.push_back({id, kind, text, to});
    // Requests start from the event loop, never inside the call that made them.
    if (!m_running && !m_stepTask)
        m_stepTask = later(0, [this] {
            m_stepTask = 0;
            pump();
        });
    return id;
}

void EngineCharacter::pump()
{
    if (m_dead || m_running || m_queue.empty())
        return;
    m_running = m_queue.front();
    m_queue.pop_front();
    if (m_idleTask) {
        m_clock.cancel(m_idleTask);
        m_idleTask = 0;
    }
    start(*m_running);
}

void EngineCharacter::start(const Request& request)
{
    // request refers to the content of m_running, which finish() resets, so it must not be read
    // after that call.
    switch (request.kind) {
    case Kind::Show: {
        if (m_visible)
            return finish(RequestStatus::Complete);
        m_visible = true;
        // The first frame is set before the window appears, or the rest pose would flash up ahead
        // of the animation.
        const auto* showing = m_file.animation(QLatin1String(CharacterFile::kShowing));
        if (showing)
            m_window->setFrame(m_file.images.at(showing->frames.first().image));
        m_window->show();
        m_window->raise();
        playEffect(showing);
        animate(showing, false, [this] {
            showRestPose();
            finish(RequestStatus::Complete);
        });
        return;
    }
    case Kind::Hide: {
        if (!m_visible)
            return finish(RequestStatus::Complete);
        m_balloon->hide();
        const auto* hiding = m_file.animation(QLatin1String(CharacterFile::kHiding));
        playEffect(hiding);
        animate(hiding, false, [this] {
            m_window->hide();
            // Cleared before finish(), so that scheduleIdle() sees a hidden character and starts
            // no timer. If Stop() cuts the hiding animation short, this is not reached and the
            // character stays visible.
            m_visible = false;
            showRestPose();
            finish(RequestStatus::Complete);
        });
        return;
    }
    case Kind::Play: {
        const auto* animation = m_file.animation(request.text);
        if (!animation)
            return finish(RequestStatus::Failed);
        playEffect(animation);
        animate(animation, false, [this] {
            showRestPose();
            finish(RequestStatus::Complete);
        });
        return;
    }
    case Kind::Speak:
        return startSpeaking(request.text);
    case Kind::Move:
        return startMove(request.to);
    }
}

void EngineCharacter::finish(RequestStatus status)
{
    if (!m_running)
        return;
    const quint64 id = m_running->id;
    m_running.reset();
    // A sound callback that still carries the old number is now ignored.
    ++m_generation;
    complete(id, status);
    if (m_queue.empty())
        scheduleIdle();
    else if (!m_stepTask)
        m_stepTask = later(0, [this] {
            m_stepTask = 0;
            pump();
        });
}

void EngineCharacter::complete(quint64 id, RequestStatus status)
{
    // The id of this task is not kept, so cancelTasks() cannot drop a report that is already on
    // its way.
    later(0, [this, id, status] {
        if (m_hooks.requestComplete)
            m_hooks.requestComplete(AgentRequest{id, status});
    });
}

void EngineCharacter::Stop()
{
    if (m_dead)
        return;
    cancelTasks();
    // Raised before the sound is stopped, so that a completion callback caused by stopping cannot
    // finish a request a second time.
    ++m_generation;
    if (m_speaking) {
        m_speaking = false;
        m_sound.stop();
    }
    m_balloon->hide();
    std::vector<quint64> ended;
    if (m_running)
        ended.push_back(m_running->id);
    for (const Request& r : m_queue)
        ended.push_back(r.id);
    m_running.reset();
    m_queue.clear();
    // Reported with the running request first and then the queue in order, once the queue is
    // empty.
    for (quint64 id : ended)
        complete(id, RequestStatus::Interrupted);
    showRestPose();
    scheduleIdle();
}

void EngineCharacter::cancelTasks()
{
    // The idle timer is left out: it belongs to no request, and Stop() starts it afresh through
    // scheduleIdle().
    for (TaskId* task : {&m_frameTask, &m_stepTask, &m_balloonTask}) {
        if (*task)
            m_clock.cancel(*task);
        *task = 0;
    }
    m_anim = nullptr;
    m_onAnimEnd = {};
}

void EngineCharacter::unload()
{
    if (m_dead)
        return;
    // Stop() returns at once when m_dead is set, so it has to run first. It may also start the
    // idle timer, which is why that is cancelled afterwards.
    Stop();
    m_dead = true;
    if (m_idleTask)
        m_clock.cancel(m_idleTask);
    m_idleTask = 0;
    if (m_menu)
        m_menu->close();
    m_balloon->hide();
    m_window->hide();
    m_visible = false;
}

void EngineCharacter::animate(const CharacterFile::Animation* animation, bool loop, std::function<void()> onEnd)
{
    // Clears the old callback, so an animation that is replaced never reports its end. The new
    // values must be stored after this.
    stopAnimation();
    m_onAnimEnd = std::move(onEnd);
    m_loop = loop;
    m_anim = animation;
    if (!animation) {
        // With no animation the end still comes from the event loop, so callers see the same order
        // of events either way.
        m_frameTask = later(0, [this] {
            m_frameTask = 0;
            if (auto end = std::move(m_onAnimEnd))
                end();
        });
        return;
    }
    showFrame(0);
}

void EngineCharacter::showFrame(int index)
{
    m_frameIndex = index;
    const CharacterFile::Frame& f = m_anim->frames.at(index);
    m_window->setFrame(m_file.images.at(f.image));
    // Frames of 100 and 200 ms end the animation after 300 ms. A looping one returns to frame 0
    // and never calls its end function.
    m_frameTask = later(f.ms, [this] {
        m_frameTask = 0;
        if (!m_anim)
            return;
        if (m_frameIndex + 1 < m_anim->frames.size())
            return showFrame(m_frameIndex + 1);
        if (m_loop)
            return showFrame(0);
        m_anim = nullptr;
        // The callback is moved out before it runs, because it may start another animation that
        // stores its own.
        if (auto end = std::move(m_onAnimEnd))
            end();
    });
}

void EngineCharacter::stopAnimation()
{
    if (m_frameTask)
        m_clock.cancel(m_frameTask);
    m_frameTask = 0;
    m_anim = nullptr;
    m_onAnimEnd = {};
}

void EngineCharacter::showRestPose()
{
    if (const auto* rest = m_file.animation(QLatin1String(CharacterFile::kRestPose)))
        m_window->setFrame(m_file.images.at(rest->frames.first().image));
}

void EngineCharacter::playEffect(const CharacterFile::Animation* animation)
{
    if (m_effects && animation && animation->sound)
        m_sound.playPcm(animation->sound->pcm, PcmFormat{PcmFormat::Sample::S16, animation->sound->rate, 1});
}

void EngineCharacter::startSpeaking(const QString& text)
{
    const SpeechText speech = SpeechText::parse(text);
    // The last speech's balloon may still be waiting to be hidden, and that task would take away
    // the new one.
    if (m_balloonTask) {
        m_clock.cancel(m_balloonTask);
        m_balloonTask = 0;
    }
    if ((m_balloonStyle & kBalloonOn) && m_visible && !speech.display.isEmpty())
        m_balloon->showText(speech.display, frame());
    else
        m_balloon->hide();
    const auto* speaking = m_file.animation(QLatin1String(CharacterFile::kSpeaking));
    if (speaking)
        animate(speaking, true, {});

    const QByteArray pcm = m_synth.synthesize(speech.ssml, m_file.voice);
    const quint64 generation = m_generation;
    if (pcm.isEmpty()) {
        // Without samples a timer stands in for the sound: 20 characters give 400 + 1300 = 1700
        // ms. It is kept in m_stepTask so that Stop() can cancel it.
        m_stepTask = later(silentSpeechMs(speech.display), [this] {
            m_stepTask = 0;
            endSpeaking();
        });
        return;
    }
    // Tells Stop() to silence the output. The agent's characters share that output, so it is left
    // alone when this one is not speaking.
    m_speaking = true;
    std::weak_ptr<bool> alive = m_alive;
    m_sound.playPcm(scaled(pcm, speech.volume), PcmFormat{PcmFormat::Sample::S16, m_synth.sampleRate(), 1},
                    [this, alive, generation] {
                        if (!alive.expired() && generation == m_generation)
                            endSpeaking();
                    });
}

void EngineCharacter::endSpeaking()
{
    m_speaking = false;
    stopAnimation();
    showRestPose();
    // The balloon stays for another 1.5 s while finish() already lets the next request begin.
    m_balloonTask = later(kBalloonLingerMs, [this] {
        m_balloonTask = 0;
        m_balloon->hide();
    });
    finish(RequestStatus::Complete);
}

void EngineCharacter::startMove(QPoint to)
{
    const QPoint from = m_window->pos();
    if (!m_visible || from == to) {
        m_window->move(to);
        return finish(RequestStatus::Complete);
    }
    m_balloon->hide();
    const int distance = (to - from).manhattanLength();
    // One step for each 16 pixels, counting across plus down: 100 pixels take 6 steps or 180 ms.
    // From 320 pixels on it stays at 20 steps, so no move takes more than about 600 ms.
    const int steps = std::clamp(distance / 16, 1, 20);
    m_stepTask = later(kMoveStepMs, [this, from, to, steps] { moveStep(from, to, steps, 1); });
}

// One step of a move; each step schedules the next, so nothing holds itself alive.
void EngineCharacter::moveStep(QPoint from, QPoint to, int steps, int i)
{
    // Each position is worked out from the start point, so rounding does not add up and the last
    // step lands exactly on the target.
    m_window->move(from + (to - from) * i / steps);
    if (i >= steps) {
        // finish() posts the next pump only when this is 0; an old id left here would hold up the
        // queue.
        m_stepTask = 0;
        return finish(RequestStatus::Complete);
    }
    m_stepTask = later(kMoveStepMs, [this, from, to, steps, i] { moveStep(from, to, steps, i + 1); });
}

void EngineCharacter::scheduleIdle()
{
    if (m_idleTask)
        m_clock.cancel(m_idleTask);
    m_idleTask = 0;
    if (m_dead || !m_visible || busy())
        return;
    m_idleTask = later(kIdleAfterMs, [this] {
        m_idleTask = 0;
        // Checked again because things may have changed during the nine seconds.
        if (busy() || !m_visible)
            return;
        animate(m_file.animation(QLatin1String(CharacterFile::kIdle)), false, [this] { showRestPose(); });
        scheduleIdle();
    });
}

void EngineCharacter::showMenu(QPoint globalPos)
{
    if (m_dead)
        return;
    if (m_menu)
        delete m_menu.data();
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const CommandEntry& c : m_commands) {
        if (!c.visible)
            continue;
        QAction* action = menu->addAction(c.caption);
        action->setEnabled(c.enabled);
        // Copied, since addCommand() may change the list while the menu is open.
        const QString name = c.name;
        QObject::connect(action, &QAction::triggered, menu, [this, name] {
            // Posted so that the handler runs after the menu has dealt with the click, and m_dead
            // is tested again because the character may be unloaded in between.
            later(0, [this, name] {
                if (!m_dead && m_hooks.command)
                    m_hooks.command(name);
            });
        });
    }
    // With no visible command there is nothing to pop up. WA_DeleteOnClose does not help a menu
    // that was never shown, so it is deleted by hand.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    m_menu = menu;
    menu->popup(globalPos);
}

} // namespace platform
