// Measures how long the calls list takes to fill from a calls.txt of N lines (50,000 unless told):
// at start-up, and after every logged call.
#include "platform/RealClock.h"
#include "platform/doubles/FakeSoundOutput.h"
#include "platform/doubles/ScriptedDialogs.h"
#include "records/CallLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
struct SilentSayer final : character::Sayer {
    void say(const QString&) override {}
};
} // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable while QApplication is constructed, so it must be set before that. A
    // platform the user has already chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number gives 0 from atoi and is raised to 1.
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    QTemporaryDir folder;
    QFile log(folder.filePath(QStringLiteral("calls.txt")));
    if (!log.open(QIODevice::WriteOnly))
        return 1;
    // Number and time both follow from i: 61 gives 01234500061 at 5:01:02 PM.
    for (int i = 0; i < lines; ++i)
        log.write(QStringLiteral("0%1, on Saturday, 19 December 2026, at 5:%2:%3 PM\r\n")
                      .arg(1234500000 + i)
                      .arg(i % 60, 2, 10, QLatin1Char('0'))
                      .arg(i % 59, 2, 10, QLatin1Char('0'))
                      .toUtf8());
    // Closing flushes the buffered lines to disk before the log is read back.
    log.close();

    platform::RealClock clock;
    platform::ScriptedDialogs dialogs(clock);
    SilentSayer sayer;
    QPlainTextEdit list;
    records::CallLog callLog(clock, dialogs, sayer, folder.path(), &list, nullptr);
    QElapsedTimer whole;
    whole.start();
    callLog.fill(records::CallLog::Form::List); // as at start-up: the whole log
    const double wholeMs = double(whole.nsecsElapsed()) / 1e6;
    std::vector<double> ms;
    // Each run makes the file one line longer, and only the refill is timed, not the append.
    for (int run = 0; run < 5; ++run) {
        callLog.appendKeyedLine(QStringLiteral("0123456789"));
        QElapsedTimer t;
        t.start();
        callLog.fill(records::CallLog::Form::Refresh); // as after every logged call
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // One text block per line is the least expected, so 50,000 lines need 50,005 blocks after the
    // five appends.
    const bool whole_ok = list.document()->blockCount() >= lines + 5;
    std::printf("calls list: %d lines filled at start in %.1f ms; refilled after a logged call in %.2f ms "
                "(median of 5, worst %.2f ms)%s\n",
                lines, wholeMs, ms[2], ms[4], whole_ok ? "" : " -- the list lost lines");
    if (!whole_ok)
        return 1;
    // Only the median refill decides the exit status; the start-up time is printed but not judged.
    return ms[2] < 50.0 ? 0 : 1;
}
