#pragma once

#include "platform/Clock.h"
#include "platform/character/Agent.h"

#include <QPoint>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace platform {

class FakeAgent;

// A character of the fake engine: requests run one after another on the clock for set times
// and are recorded, so tests see what was said, played and where the character went.
class FakeCharacter final : public AgentCharacter {
public:
    FakeCharacter(FakeAgent& agent, QString name, QString description, int width, int height);
    ~FakeCharacter() override;

    quint64 Show() override;
    quint64 Hide() override;
    quint64 Play(const QString& animation) override;
    quint64 Speak(const QString& text) override;
    quint64 MoveTo(int x, int y) override;
    void Stop() override;
    bool busy() const override { return m_running.has_value() || !m_queue.empty(); }
    bool visible() const override { return m_visible; }

    void setBalloonStyle(quint32 style) override;
    quint32 balloonStyle() const override { return m_balloonStyle; }
    void addCommand(const QString& name, const QString& caption, const QString& voice, bool enabled, bool visible) override;
    QString Description() const override { return m_description; }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void setSoundEffectsOn(bool on) override;
    bool soundEffectsOn() const override { return m_effects; }

    struct Command {
        QString name, caption, voice;
        bool enabled, visible;
    };
    const std::vector<Command>& commands() const { return m_commands; }
    QString name() const { return m_name; }
    QPoint position() const { return m_position; }
    bool alive() const { return !m_dead; }
    void kill();

private:
    enum class Kind { Show, Hide, Play, Speak, Move };
    struct Request {
        quint64 id;
        Kind kind;
        QString text;
        QPoint to;
    };
    quint64 enqueue(Kind kind, const QString& log, const QString& text = {}, QPoint to = {});
    void startNext();
    qint64 durationOf(const Request& r) const;

    FakeAgent& m_agent;
    QString m_name, m_description;
    int m_width, m_height;
    std::deque<Request> m_queue;
    std::optional<Request> m_running;
    TaskId m_task = 0;
    quint32 m_balloonStyle = kBalloonOn;
    bool m_effects = true;
    bool m_visible = false;
    bool m_dead = false;
    QPoint m_position;
    std::vector<Command> m_commands;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The character engine for tests. Characters it can load are planted by file name; every call is logged in
// order ("Load Zarly Zarly.acs", "Zarly: Speak \Vol=65535\Hello", "Zarly: Play Alert", ...).
class FakeAgent final : public Agent {
public:
    explicit FakeAgent(Clock& clock) : m_clock(clock) {}

    // A file the fake can load; file names compare without regard to case.
    void plantFile(const QString& file, const QString& description = QStringLiteral("A test character"),
                   int width = 128, int height = 128);
    // Off: requests never complete (a broken engine).
    void setCompletes(bool completes) { m_completes = completes; }
    // Virtual milliseconds a request takes: Show, Hide, Play, Speak (per character of text), MoveTo.
    struct Durations {
        qint64 show = 600, hide = 400, play = 1000, speakPerChar = 60, move = 300;
    };
    const Durations& durations() const { return m_durations; }

    bool load(const QString& name, const QString& file) override;
    std::shared_ptr<AgentCharacter> character(const QString& name) override;
    void unload(const QString& name) override;
    void setPropertySheetVisible(bool visible) override;
    bool propertySheetVisible() const override { return m_sheet; }

    // Chooses a command in the character's menu, as the user's click would.
    void chooseCommand(const QString& name);

    std::shared_ptr<FakeCharacter> fake(const QString& name) const;
    const QStringList& log() const { return m_log; }
    // Entries of the log that start with prefix, e.g. "Zarly: Speak".
    QStringList logged(const QString& prefix) const;

private:
    friend class FakeCharacter;
    void record(const QString& entry) { m_log << entry; }
    void raiseComplete(const AgentRequest& r);

    Clock& m_clock;
    struct Planted {
        QString description;
        int width, height;
    };
    std::map<QString, Planted> m_files; // lower-case file name
    std::map<QString, std::shared_ptr<FakeCharacter>> m_characters; // lower-case name
    QStringList m_log;
    Durations m_durations;
    bool m_completes = true;
    bool m_sheet = false;
    quint64 m_nextId = 1;
};

} // namespace platform
