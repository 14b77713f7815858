#include "records/Records.h"

#include "platform/Files.h"
#include "platform/WavFile.h"
#include "records/MessageStore.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace records {

namespace {
// Whether the RIFF size agrees with the file's length, as it does once a writer has closed it.
bool sizesMatch(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray head = file.read(8);
    return head.size() == 8 && qFromLittleEndian<quint32>(head.constData() + 4) == quint64(file.size() - 8);
}
} // namespace

Records::Records(Deps deps, RecordsWidgets w)
    : m_d(std::move(deps)),
      m_log(m_d.clock, m_d.dialogs, m_d.sayer, m_d.programFolder, w.recentCallsBox, w.resetCallsButton),
      m_directory(m_d.dialogs, m_d.sayer, m_d.programFolder, w.contactsList, w.addContactButton, w.deleteContactButton),
      m_popup(m_d.clock),
      m_pictures(m_d.dialogs, m_d.sayer, m_popup, m_d.programFolder, w.pictures, m_d.beep),
      m_counters(m_d.programFolder, w.counters),
      m_greetings(m_d.dialogs, m_d.sayer, m_d.store, m_d.programFolder, w.greetings,
                  [this](const QString& p) { playFile(p); }, m_d.openNotes),
      m_playback(Playback::Deps{m_d.dialogs, m_d.sayer, m_pictures, m_counters,
                                [this](const QString& p) { playFile(p); }, m_d.systemFolder, m_d.isBusy, m_d.setBusy,
                                m_d.resetNewCallCount, m_d.programFolder, &m_holds})
{
    // The counters hold a 0 from the start, until they are first set.
    const CounterImages& i = m_counters.images();
    m_counters.show(i.newMessagesTensPicture, i.newMessagesUnitsPicture, 0);
    m_counters.show(i.oldMessagesTensPicture, i.oldMessagesUnitsPicture, 0);
    m_counters.showNewCalls(0);
}

void Records::logCaller(const QStringList& callerTexts)
{
    m_log.appendCallerLines(callerTexts);
    m_log.fill(CallLog::Form::Refresh);
}

void Records::logKeyedNumber(const QString& keyedNumber)
{
    m_log.appendKeyedLine(keyedNumber);
    m_log.fill(CallLog::Form::Refresh);
}

void Records::checkMessages()
{
    MessageStore(m_d.programFolder, 1, &m_holds).closeUp();
    m_counters.checkMessages();
}

void Records::tidyMessages()
{
    const MessageStore fresh(m_d.programFolder, 1, &m_holds);
    // A line that records to a scratch name and renames it at the end leaves the scratch file when the
    // program dies mid-message: it is the message.
    for (const QString& name : platform::Files::listPattern(m_d.programFolder, QStringLiteral("1-*-*.wav.recording"))) {
        const QString scratch = platform::Files::join(m_d.programFolder, name);
        const QString message = scratch.chopped(int(sizeof(".recording") - 1));
        if (!QFileInfo::exists(message))
            QFile::rename(scratch, message);
    }
    for (const QString& name : platform::Files::listPattern(m_d.programFolder, QStringLiteral("1-*-*.wav"))) {
        const QString path = platform::Files::join(m_d.programFolder, name);
        const qint64 audio = platform::WavFile::audioBytes(path);
        if (audio == 0)
            QFile::remove(path);
        else if (audio > 0 && !sizesMatch(path))
            platform::WavFile::repairSizes(path);
    }
    fresh.closeUp();
}

QString Records::reserveNewMessage(const QString& callerNumber)
{
    const MessageStore fresh(m_d.programFolder, 1, &m_holds);
    fresh.closeUp();
    const auto n = fresh.firstFree();
    if (!n)
        return {};
    const QString file = fresh.pathFor(*n, MessageStore::safeCallerField(callerNumber) + QStringLiteral(".wav"));
    m_holds.hold(*n, file);
    return file;
}

void Records::releaseNewMessage(const QString& file)
{
    m_holds.release(file);
    MessageStore(m_d.programFolder, 1, &m_holds).closeUp();
}

void Records::resetNewCalls()
{
    if (m_d.resetNewCallCount)
        m_d.resetNewCallCount();
    m_counters.showNewCalls(0);
}

void Records::playFile(const QString& path)
{
    // One sound at a time: the output ends the one before; a missing file plays nothing.
    m_d.sound.playWav(path.isEmpty() ? path : platform::Files::resolve(path));
}

} // namespace records
