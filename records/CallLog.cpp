#include "records/CallLog.h"

#include "platform/Files.h"
#include "records/RecordFiles.h"

#include <QFile>
#include <QLocale>

namespace records {

CallLog::CallLog(platform::Clock& clock, platform::Dialogs& dialogs, character::Sayer& sayer, QString programFolder,
                 QPlainTextEdit* txt_reccalls, QPushButton* Command4)
    : m_clock(clock), m_dialogs(dialogs), m_sayer(sayer), m_folder(std::move(programFolder)), m_list(txt_reccalls)
{
    if (Command4)
        QObject::connect(Command4, &QPushButton::clicked, Command4, [this] { reset(); });
}

QString CallLog::path() const { return fileIn(m_folder, QStringLiteral("calls.txt")); }

QString CallLog::stamp() const
{
    const QDateTime now = m_clock.now();
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(now.date(), QLocale::LongFormat);
    const QString time = locale.toString(now.time(), QStringLiteral("h:mm:ss AP"));
    return QStringLiteral(", on ") + date + QStringLiteral(", at ") + time;
}

void CallLog::append(const QStringList& lines)
{
    QStringList single;
    for (const QString& l : lines)
        single << platform::Files::singleLine(l);
    platform::Files::appendLines(path(), single);
}

void CallLog::appendCallerLines(const QStringList& callerTexts)
{
    QStringList lines;
    const QString when = stamp();
    for (const QString& text : callerTexts)
        lines << text + when;
    append(lines);
}

void CallLog::appendKeyedLine(const QString& keyedNumber)
{
    append({QStringLiteral(" keyed - ") + keyedNumber + stamp()});
}

void CallLog::fill(Form form)
{
    if (!m_list)
        return;
    m_list->setPlainText({});
    const auto existing = platform::Files::findExisting(path());
    if (!existing) {
        if (form == Form::List)
            m_list->setPlainText(QStringLiteral("No call data"));
        return;
    }
    const QStringList lines = platform::Files::readLines(*existing);
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        text += *it + QStringLiteral("\r\n");
    m_list->setPlainText(text);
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
