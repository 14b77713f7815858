// Plays the oldest new message of a program folder on the PC's real sound device, as a click on
// the new-messages Play label does, then lets the sound run. Usage: orvanto-records-host <folder> <run-ms>
#include "platform/RealClock.h"
#include "platform/doubles/ScriptedDialogs.h"
#include "platform/sound/PulseSoundOutput.h"
#include "records/Records.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QLabel>

#include <cstdio>

namespace {
struct PrintingSayer final : character::Sayer {
    void say(const QString& text) override { std::printf("say: %s\n", qPrintable(text)); }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    platform::RealClock clock;
    platform::ScriptedDialogs dialogs(clock);
    PrintingSayer sayer;
    settings::SettingsStore store(folder + QStringLiteral("/settings.ini"));
    auto sound = platform::makeSoundOutput(clock, QStringLiteral("Messages"));
    QLabel images[6];
    records::RecordsWidgets widgets;
    widgets.counters = {&images[0], &images[1], &images[2], &images[3], &images[4], &images[5]};
    records::Records records(records::Records::Deps{clock, dialogs, sayer, store, *sound, folder,
                                                    [folder] { return folder + QStringLiteral("/windows"); },
                                                    {}, {}, {}, {}, {}},
                             widgets);
    records.playNewMessage();
    platform::waitMs(clock, QString::fromLocal8Bit(argv[2]).toLongLong());
    std::printf("playing at the end: %s\n", sound->isPlaying() ? "yes" : "no");
    return 0;
}
