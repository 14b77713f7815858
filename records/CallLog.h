#pragma once

#include "character/Say.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QPlainTextEdit>
#include <QFile>
#include <QPushButton>
#include <QString>
#include <QStringList>

namespace records {

// calls.txt, appended and never rewritten, and the calls list recentCallsBox that shows it newest first.
class CallLog {
public:
    CallLog(platform::Clock& clock, platform::Dialogs& dialogs, character::Sayer& sayer, QString programFolder,
            QPlainTextEdit* recentCallsBox, QPushButton* resetCallsButton);

    // One caller-ID line per caller text, all in one opening of the file ("Withheld", "Unavailable",
    // a lower-cased number or name, as the caller decides).
    void appendCallerLines(const QStringList& callerTexts);
    // " keyed - " and the keyed number (possibly empty).
    void appendKeyedLine(const QString& keyedNumber);

    enum class Form { List, Refresh };
    // List form shows "No call data" for a missing log; refresh form leaves the list empty.
    void fill(Form form);

    // resetCallsButton: deletes the log after asking, then refills the list.
    void reset();

    // ", on <long date>, at h:mm:ss AMPM", the date read first.
    QString stamp() const;

private:
    QString path() const;
    void append(const QStringList& lines);
    // After a refill the list shows the log's first m_shownBytes bytes, ending in m_shownTail.
    void remember(QFile& file, qint64 size);
    void forget() { m_shownBytes = -1; }
    // Puts the lines the log gained since the last refill at the top of the list, when the list
    // still shows that refill and the log only grew by whole lines; false when it cannot.
    bool prependGrowth(QFile& file, qint64 size);

    platform::Clock& m_clock;
    platform::Dialogs& m_dialogs;
    character::Sayer& m_sayer;
    QString m_folder;
    QPlainTextEdit* m_list;
    qint64 m_shownBytes = -1;
    QByteArray m_shownTail;
};

} // namespace records
