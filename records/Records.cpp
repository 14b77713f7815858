#include "records/Records.h"

#include "platform/Files.h"
#include "records/MessageStore.h"

namespace records {

Records::Records(Deps deps, RecordsWidgets w)
    : m_d(std::move(deps)),
      m_log(m_d.clock, m_d.dialogs, m_d.sayer, m_d.programFolder, w.txt_reccalls, w.Command4),
      m_directory(m_d.dialogs, m_d.sayer, m_d.programFolder, w.contacts, w.Command28, w.Command29),
      m_popup(m_d.clock),
      m_pictures(m_d.dialogs, m_d.sayer, m_popup, m_d.programFolder, w.pictures, m_d.beep),
      m_counters(m_d.programFolder, w.counters),
      m_greetings(m_d.dialogs, m_d.sayer, m_d.store, m_d.programFolder, w.greetings,
                  [this](const QString& p) { playfile(p); }, m_d.openNotes),
      m_playback(Playback::Deps{m_d.dialogs, m_d.sayer, m_pictures, m_counters,
                                [this](const QString& p) { playfile(p); }, m_d.windowsdir, m_d.isBusy, m_d.setBusy,
                                m_d.resetNewCallCount, m_d.programFolder})
{
    // The counters hold a 0 from the start, until they are first set.
    const CounterImages& i = m_counters.images();
    m_counters.show(i.new1, i.new2, 0);
    m_counters.show(i.old1, i.old2, 0);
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

std::optional<int> Records::freeNewMessageNumber() const
{
    return MessageStore(m_d.programFolder, 1).firstFree();
}

QString Records::newMessagePath(int n, const QString& callerText) const
{
    return MessageStore(m_d.programFolder, 1).pathFor(n, callerText + QStringLiteral(".wav"));
}

void Records::resetNewCalls()
{
    if (m_d.resetNewCallCount)
        m_d.resetNewCallCount();
    m_counters.showNewCalls(0);
}

void Records::playfile(const QString& path)
{
    // One sound at a time: the output ends the one before; a missing file plays nothing.
    m_d.sound.playWav(path.isEmpty() ? path : platform::Files::resolve(path));
}

} // namespace records
