#pragma once

#include "platform/Clock.h"
#include "platform/sip/ScratchFolder.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace platform::sip {

// The call's own file player, as the SIP stack offers it: one file at a time.
class InCallPlayer {
public:
    virtual ~InCallPlayer() = default;
    virtual bool open(const QString& path) = 0;
    virtual bool start() = 0;
    virtual void close() = 0;
    // The open file lasts this long: a player that learns of its end only by polling can look then.
    virtual void expectEndAfter(qint64 ms) { Q_UNUSED(ms); }
    // Plays the started file again and again with no gap, raising no end of file, until turned off
    // (then it ends after the pass under way). False when this player cannot.
    virtual bool setRepeat(bool repeat)
    {
        Q_UNUSED(repeat);
        return false;
    }
    // Set by the play list: called (on the UI thread) when the open file has played to its end.
    std::function<void()> onEndOfFile;
};

// Plays a list of files into the call in order, once or in a loop, and raises done after the last one
// (not when it is stopped, nor when the call ends under it).
// Between lists it loops a short silence, so the call keeps sending audio and providers keep it up.
class PlayList {
public:
    PlayList(Clock& clock, std::function<void()> onDone);
    ~PlayList();

    // Checks every file of the list and prepares it; files that are not 16-bit PCM are converted to a
    // scratch copy. False, and nothing loaded, when any file is missing or unplayable.
    bool load(const QStringList& files);
    void setLoop(bool loop);

    // The call's player, once the call's audio runs; nullptr when the call is over.
    void attach(InCallPlayer* player);
    void detach();

    bool play();
    void stop();
    bool playing() const { return m_playing; }

    // Millisecond lengths of the loaded files, as their headers give them.
    const QList<qint64>& durations() const { return m_durationsMs; }

private:
    void openCurrent();
    void endOfFile();
    void startSilence();
    QString prepared(const QString& path, bool* ok);
    QStringList joined(const QStringList& files);

    Clock& m_clock;
    std::function<void()> m_onDone;
    InCallPlayer* m_player = nullptr;
    ScratchFolder m_scratch{ScratchFolder::Place::Temporary};
    QString m_silence;
    QStringList m_files;
    QList<qint64> m_durationsMs;
    QList<qint64> m_fileMs; // of what the player opens: the list joined into one file where it can be
    int m_index = 0;
    std::map<QString, QString> m_conversions; // source version -> its 16-bit copy
    std::vector<std::pair<QString, QString>> m_joined; // versions of a list -> the list as one file, oldest first
    int m_joinedCount = 0;
    bool m_loop = false;
    bool m_playing = false;
    bool m_silent = false;
    bool m_repeating = false; // the player repeats the one file of a looped list by itself
    quint64 m_generation = 0; // end-of-file events of an older open are ignored
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform::sip
