#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace platform {

// The desktop-character control and the characters it loads. Every member may be called at any
// time: on a character that failed to load or was unloaded, a call does nothing.

enum class RequestStatus { Complete, Failed, Interrupted };

struct AgentRequest {
    quint64 id = 0;
    RequestStatus status = RequestStatus::Complete;
};

// Balloon style bit 0: the word balloon shows while speaking.
inline constexpr quint32 kBalloonOn = 0x1;

// A loaded character. Show, Hide, Play, Speak and MoveTo are requests: they run one after another
// in call order, and each raises the control's RequestComplete when done.
class AgentCharacter {
public:
    virtual ~AgentCharacter() = default;

    virtual quint64 Show() = 0;
    virtual quint64 Hide() = 0;
    virtual quint64 Play(const QString& animation) = 0;
    // Speech tags: \Vol=n\ (1000 to 65535) and \emp\ (stress on the next word). The rest is plain text.
    virtual quint64 Speak(const QString& text) = 0;
    // Top-left corner of the frame, in screen pixels; the default speed.
    virtual quint64 MoveTo(int x, int y) = 0;
    // Ends the running request and empties the queue; each ended request completes as interrupted.
    virtual void Stop() = 0;
    // True while a request runs or waits.
    virtual bool busy() const = 0;
    virtual bool visible() const = 0;

    virtual void setBalloonStyle(quint32 style) = 0;
    virtual quint32 balloonStyle() const = 0;
    virtual void addCommand(const QString& name, const QString& caption, const QString& voice, bool enabled,
                            bool visible) = 0;
    virtual QString Description() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void setSoundEffectsOn(bool on) = 0;
    virtual bool soundEffectsOn() const = 0;
};

// The character engine. It finds character files in its character folder.
class Agent {
public:
    virtual ~Agent() = default;

    // Characters.Load: loads file under name. False when it cannot (missing or bad file, name taken).
    virtual bool load(const QString& name, const QString& file) = 0;
    // Characters(name): the loaded character, or null.
    virtual std::shared_ptr<AgentCharacter> character(const QString& name) = 0;
    // Characters.Unload: the character leaves the desktop; a handle kept elsewhere goes dead.
    virtual void unload(const QString& name) = 0;
    // PropertySheet.Visible
    virtual void setPropertySheetVisible(bool visible) = 0;
    virtual bool propertySheetVisible() const = 0;

    // Events, raised on the UI thread from the event loop.
    std::function<void(const AgentRequest&)> onRequestComplete;
    std::function<void(const QString& commandName)> onCommand;
};

} // namespace platform
