/*
 * Appends call entries to a text file and shows that file, newest entry first, in a list box. The
 * append methods write only the file; the box changes when fill() reads the file back. After each
 * refill remember() keeps the length and the last bytes of what was shown, and prependGrowth()
 * uses them to decide whether a later refresh may insert just the new lines or must set the whole
 * text again.
 */
#include "records/CallLog.h"

#include "platform/Files.h"
#include "records/RecordFiles.h"

#include <QFile>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>

namespace records {

CallLog::CallLog(platform::Clock& clock, platform::Dialogs& dialogs, character::Sayer& sayer, QString programFolder,
                 QPlainTextEdit* recentCallsBox, QPushButton* resetCallsButton)
    : m_clock(clock), m_dialogs(dialogs), m_sayer(sayer), m_folder(std::move(programFolder)), m_list(recentCallsBox)
{
    // The lambda holds this, so the log has to outlive the button's clicks.
    if (resetCallsButton)
        QObject::connect(resetCallsButton, &QPushButton::clicked, resetCallsButton, [this] { reset(); });
}

QString CallLog::path() const { return fileIn(m_folder, QStringLiteral("calls.txt")); }

QString CallLog::stamp() const
{
    // Date and time come from one reading of the clock, so an entry made at midnight cannot pair
    // the old date with the new time.
    const QDateTime now = m_clock.now();
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(now.date(), QLocale::LongFormat);
    const QString time = locale.toString(now.time(), QStringLiteral("h:mm:ss AP"));
    return QStringLiteral(", on ") + date + QStringLiteral(", at ") + time;
}

void CallLog::append(const QStringList& lines)
{
    // An entry has to stay on one line: newestFirst() splits at line feeds and would show the
    // parts of a broken entry in reverse order.
    QStringList single;
    for (const QString& l : lines)
        single << platform::Files::singleLine(l);
    platform::Files::appendLines(path(), single);
}

void CallLog::appendCallerLines(const QStringList& callerTexts)
{
    QStringList lines;
    // Taken once, so that all texts of one call carry the same time.
    const QString when = stamp();
    for (const QString& text : callerTexts)
        lines << text + when;
    append(lines);
}

void CallLog::appendKeyedLine(const QString& keyedNumber)
{
    append({QStringLiteral(" keyed - ") + keyedNumber + stamp()});
}

namespace {
// Lines newest first, each followed by CR LF, as the list shows them.
QString newestFirst(const QByteArray& bytes)
{
    // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty part; the empty part is dropped and the
    // result is "b\r\na\r\n".
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    qsizetype size = 0;
    for (QString& l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        size += l.size() + 2;
    }
    QString text;
    text.reserve(size);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        text += *it + QStringLiteral("\r\n");
    return text;
}

constexpr qint64 kTailBytes = 256;
} // namespace

void CallLog::remember(QFile& file, qint64 size)
{
    m_shownBytes = size;
    // A log of 1000 bytes keeps bytes 744 to 999 as its tail; one of 256 bytes or fewer is kept
    // whole.
    const qint64 from = qMax<qint64>(0, size - kTailBytes);
    m_shownTail = file.seek(from) ? file.read(size - from) : QByteArray();
    if (m_shownTail.size() != size - from)
        forget();
    m_list->document()->setModified(false);
}

bool CallLog::prependGrowth(QFile& file, qint64 size)
{
    // Minus one means no usable refill is remembered. An edited box no longer matches the file, so
    // new lines cannot simply go on top.
    if (m_shownBytes < 0 || size < m_shownBytes || m_list->document()->isModified())
        return false;
    // If the shown part stopped in the middle of a line, the new bytes would continue that line
    // instead of starting another.
    if (m_shownBytes > 0 && !m_shownTail.endsWith('\n'))
        return false;
    const qint64 from = m_shownBytes - m_shownTail.size();
    if (!file.seek(from) || file.read(m_shownTail.size()) != m_shownTail)
        return false;
    // The tail comparison has left the file position at m_shownBytes, so this reads just the new
    // bytes. An unchanged log gives none and still counts as success.
    const QByteArray grown = file.read(size - m_shownBytes);
    if (grown.size() != size - m_shownBytes)
        return false;
    QTextDocument* doc = m_list->document();
    // No undo steps for what the program wrote, as for a whole refill.
    doc->setUndoRedoEnabled(false);
    QTextCursor(doc).insertText(newestFirst(grown));
    doc->setUndoRedoEnabled(true);
    return true;
}

void CallLog::fill(Form form)
{
    if (!m_list)
        return;
    const auto existing = platform::Files::findExisting(path());
    QFile file(existing.value_or(QString()));
    if (!existing || !file.open(QIODevice::ReadOnly)) {
        forget();
        m_list->setPlainText(!existing && form == Form::List ? QStringLiteral("No call data") : QString());
        return;
    }
    // A refill after an append adds only the new lines; the text is the same as a whole refill's.
    const qint64 size = file.size();
    if (form == Form::Refresh && prependGrowth(file, size)) {
        remember(file, size);
        return;
    }
    // A failed prependGrowth() may have moved the read position.
    file.seek(0);
    const QByteArray all = file.read(size);
    m_list->setPlainText(newestFirst(all));
    remember(file, all.size());
}

void CallLog::reset()
{
    m_sayer.say(QStringLiteral("Are you sure about this?"));
    const auto answer = m_dialogs.messageBox(QStringLiteral("Are you sure you want to delete this information?"),
                                             platform::MsgIcon::None, platform::MsgButtons::YesNo,
                                             QStringLiteral("Warning!"));
    if (answer == platform::MsgResult::Yes)
        QFile::remove(path());
    fill(Form::List);
}

} // namespace records
