/*
 * Plays message 1 of the new or the old store, then moves it on: a new message goes to the old
 * store, an old one is deleted or put on the desktop. Both paths refuse to start while busy, set
 * the busy flag, play the copy temp.wav, deal with the original, and close the store up only if
 * the original has left it. Each ends in finish, whether or not the move worked.
 */
#include "records/Playback.h"

#include "platform/Files.h"
#include "records/MessageStore.h"
#include "records/RecordFiles.h"

#include <QFile>
#include <QFileInfo>

namespace records {

// playFile is called unchecked and must be set; the other callbacks are tested before use and may
// be empty.
Playback::Playback(Deps deps) : m_d(std::move(deps)) {}

bool Playback::copyToTemp(const QString& message) const
{
    const QString temp = fileIn(m_d.programFolder, QStringLiteral("temp.wav"));
    // QFile::copy does not overwrite, so the previous temp.wav has to go first.
    QFile::remove(temp);
    return QFile::copy(message, temp);
}

QString Playback::desktopFolder() const
{
    return platform::Files::resolve(platform::Files::join(m_d.systemFolder ? m_d.systemFolder() : QString(),
                                                          QStringLiteral("desktop")));
}

int Playback::keptMessageNumber() const
{
    const QString desktop = desktopFolder();
    for (int k = 1; k <= 1000; ++k) {
        if (!platform::Files::exists(platform::Files::join(desktop, QStringLiteral("message%1.wav").arg(k))))
            return k;
    }
    // The number 1001 is not itself looked up, so playOldMessage still checks that its target is
    // free.
    return 1001;
}

// Must follow each setBusy(true), or the flag stays set and later clicks return at once. The
// recount comes after the files have moved, so the counters show the new state.
void Playback::finish()
{
    m_d.counters.checkMessages();
    if (m_d.setBusy)
        m_d.setBusy(false);
    if (m_d.resetNewCallCount)
        m_d.resetNewCallCount();
    m_d.counters.showNewCalls(0);
}

void Playback::tellFailure(const QString& spoken, const QString& shown)
{
    m_d.sayer.say(spoken);
    m_d.dialogs.messageBox(shown, platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, {});
}

void Playback::playNewMessage()
{
    if (m_d.isBusy && m_d.isBusy())
        return;
    const MessageStore fresh(m_d.programFolder, 1, m_d.holds);
    const auto message = fresh.playable(1);
    if (!message) {
        m_d.sayer.say(QStringLiteral("You dont have any new messages!"));
        return;
    }
    if (m_d.setBusy)
        m_d.setBusy(true);
    copyToTemp(*message);
    const QString name = QFileInfo(*message).fileName();
    const QString caller = MessageStore::callerField(name);
    m_d.pictures.showCaller(caller, caller);
    m_d.playFile(fileIn(m_d.programFolder, QStringLiteral("temp.wav")));

    const MessageStore old(m_d.programFolder, 2);
    const auto k = old.firstFree();
    // The new number comes from the old store, and the rest of the name is kept: "1-1-5550100.wav"
    // becomes "2-4-5550100.wav" when old 1 to 3 are taken. With all 98 old numbers taken k is
    // empty, and the rename is not tried.
    const bool moved = k && QFile::rename(*message, old.pathFor(*k, MessageStore::rest(name)));
    if (moved)
        fresh.closeUp();
    else
        tellFailure(QStringLiteral("I could not move that message to your old messages, so it stays new."),
                    QStringLiteral("I couldn`t move that message to your old messages, so it stays new."));
    finish();
}

void Playback::playOldMessage()
{
    if (m_d.isBusy && m_d.isBusy())
        return;
    const MessageStore old(m_d.programFolder, 2);
    const auto message = old.message(1);
    if (!message) {
        m_d.sayer.say(QStringLiteral("You dont have any old messages waiting!"));
        return;
    }
    if (m_d.setBusy)
        m_d.setBusy(true);
    copyToTemp(*message);
    m_d.playFile(fileIn(m_d.programFolder, QStringLiteral("temp.wav")));
    const auto answer = m_d.dialogs.messageBox(
        QStringLiteral("Would you like to delete this voice message? Selecting no will place the wave file on to your "
                       "desktop for future listening."),
        platform::MsgIcon::None, platform::MsgButtons::YesNo, QStringLiteral("Delete?"));
    bool gone = false;
    if (answer == platform::MsgResult::Yes) {
        // One sound plays at a time, so starting this one ends the message if it is still playing.
        m_d.playFile(fileIn(m_d.programFolder, QStringLiteral("space.wav")));
        gone = QFile::remove(*message);
        if (!gone)
            tellFailure(QStringLiteral("I could not delete that message, so it stays in your old messages."),
                        QStringLiteral("I couldn`t delete that message, so it stays in your old messages."));
    } else {
        const QString desktop = desktopFolder();
        const QString target =
            platform::Files::join(desktop, QStringLiteral("message%1.wav").arg(keptMessageNumber()));
        // A rename across file systems fails: copy, flush the copy to disk, and only then remove the message.
        if (m_d.systemFolder && !m_d.systemFolder().isEmpty() && QFileInfo(desktop).isDir() && !QFileInfo::exists(target)) {
            gone = QFile::rename(*message, target);
            if (!gone && platform::Files::copyDurably(*message, target)) {
                gone = QFile::remove(*message);
                // If the original cannot be removed, the copy is taken back, so the message does
                // not end up in both places.
                if (!gone)
                    QFile::remove(target);
            }
        }
        if (!gone)
            tellFailure(QStringLiteral("I could not put that message on your desktop, so it stays in your old messages."),
                        QStringLiteral("I couldn`t put that message on your desktop, so it stays in your old messages."));
    }
    // Number 1 is now free; closing up brings the next old message down to it, where the next
    // click looks.
    if (gone)
        old.closeUp();
    finish();
}

} // namespace records
