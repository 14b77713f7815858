/*
 * Gives one animated character the public calls of AgentCharacter and holds the state behind them.
 * Show, Hide, Play, Speak and MoveTo all go through enqueue and differ only in the kind, text and
 * target point they pass. Waiting requests belong in m_queue and the current one in m_running, and
 * busy() reads both. Settings such as the balloon style and the sound effects switch bypass the
 * queue.
 */
#pragma once

#include "platform/Clock.h"
#include "platform/character/Agent.h"
#include "platform/character/CharacterFile.h"
#include "platform/character/CharacterWindow.h"
#include "platform/character/Synthesizer.h"
#include "platform/sound/SoundOutput.h"

#include <QPointer>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

// Declared outside the namespace because QMenu is a global Qt class; inside, this would name a
// different type, platform::QMenu.
class QMenu;

namespace platform {

// One character of our engine: its window, balloon, request queue, animations and speech.
class EngineCharacter final : public AgentCharacter {
public:
    // Supplied by the creator of the character. Because request ids come from a function, several
    // characters can share one numbering when they are given the same one.
    struct Hooks {
        std::function<quint64()> nextRequestId;
        std::function<void(const AgentRequest&)> requestComplete;
        std::function<void(const QString&)> command;
    };

    // The clock, sound output and synthesizer are kept as references, so they must outlive the
    // character. The file and the hooks are held as its own members.
    EngineCharacter(Clock& clock, CharacterFile file, SoundOutput& sound, SpeechSynthesizer& synth, Hooks hooks);
    ~EngineCharacter() override;

    quint64 Show() override { return enqueue(Kind::Show); }
    quint64 Hide() override { return enqueue(Kind::Hide); }
    quint64 Play(const QString& animation) override { return enqueue(Kind::Play, animation); }
    quint64 Speak(const QString& text) override { return enqueue(Kind::Speak, text); }
    quint64 MoveTo(int x, int y) override { return enqueue(Kind::Move, {}, QPoint(x, y)); }
    void Stop() override;
    bool busy() const override { return m_running.has_value() || !m_queue.empty(); }
    bool visible() const override { return m_visible; }

    // Takes effect at once, not in queue order: a style set after a Speak call is already stored
    // while that request may still be waiting.
    void setBalloonStyle(quint32 style) override { m_balloonStyle = style; }
    quint32 balloonStyle() const override { return m_balloonStyle; }
    void addCommand(const QString& name, const QString& caption, const QString& voice, bool enabled, bool visible) override;
    QString Description() const override { return m_file.description; }
    int Width() const override { return m_file.width; }
    int Height() const override { return m_file.height; }
    void setSoundEffectsOn(bool on) override { m_effects = on; }
    bool soundEffectsOn() const override { return m_effects; }

    // Unloaded: leaves the desktop; every later call does nothing.
    void unload();
    bool alive() const { return !m_dead; }
    const CharacterFile& file() const { return m_file; }
    QRect frame() const;

    struct CommandEntry {
        QString name, caption, voice;
        bool enabled = true, visible = true;
    };
    const std::vector<CommandEntry>& commands() const { return m_commands; }

private:
    enum class Kind { Show, Hide, Play, Speak, Move };
    // Which fields count depends on kind: text is the animation name for Play and the words for
    // Speak, to is the target for Move. Show and Hide leave both at their defaults.
    struct Request {
        quint64 id = 0;
        Kind kind = Kind::Show;
        QString text;
        QPoint to;
    };

    quint64 enqueue(Kind kind, const QString& text = {}, QPoint to = {});
    void pump();
    void start(const Request& request);
    void finish(RequestStatus status);
    void complete(quint64 id, RequestStatus status);

    // Frames of one animation, one after another on the clock; loop repeats until stopped.
    void animate(const CharacterFile::Animation* animation, bool loop, std::function<void()> onEnd);
    void showFrame(int index);
    void stopAnimation();
    void endSpeaking();
    void playEffect(const CharacterFile::Animation* animation);
    // Runs task on the clock unless this character is gone by then.
    TaskId later(qint64 ms, std::function<void()> task);
    void showRestPose();
    void startSpeaking(const QString& text);
    void startMove(QPoint to);
    void moveStep(QPoint from, QPoint to, int steps, int i);
    void scheduleIdle();
    void cancelTasks();
    void showMenu(QPoint globalPos);

    Clock& m_clock;
    CharacterFile m_file;
    SoundOutput& m_sound;
    SpeechSynthesizer& m_synth;
    Hooks m_hooks;
    std::unique_ptr<CharacterWindow> m_window;
    std::unique_ptr<BalloonWindow> m_balloon;
    // Becomes null by itself when Qt deletes the menu, so it must be tested before each use.
    QPointer<QMenu> m_menu;

    std::deque<Request> m_queue;
    // Empty means that no request is running.
    std::optional<Request> m_running;
    std::vector<CommandEntry> m_commands;
    quint32 m_balloonStyle = kBalloonOn;
    bool m_effects = true;
    bool m_visible = false;
    bool m_dead = false;
    bool m_speaking = false;

    const CharacterFile::Animation* m_anim = nullptr;
    int m_frameIndex = 0;
    bool m_loop = false;
    std::function<void()> m_onAnimEnd;
    TaskId m_balloonTask = 0;

    TaskId m_frameTask = 0;
    TaskId m_stepTask = 0; // move steps, silent speech, the pump
    TaskId m_idleTask = 0;
    quint64 m_generation = 0; // a sound report of an ended request is ignored
    // A callback that keeps a weak_ptr to this can tell that the character has been destroyed,
    // since the flag goes with its last owner.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform
