// The desktop character composed with a plain window standing in for the main window, for the
// character's end-to-end tests: start-up's character part, "Welcome to Orvanto!", then optional
// sentences, and the program ends after a set time.
// Usage: orvanto-character-host [--say TEXT]... [--run-ms N] [--settings INI] [--set key=value]...
#include "character/CharacterSubsystem.h"
#include "platform/LinuxRegistry.h"
#include "platform/LinuxSystemInfo.h"
#include "platform/QtDialogs.h"
#include "platform/RealClock.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanto"));
    QStringList sentences;
    qint64 runMs = 8000;
    QString ini;
    QStringList assignments;
    const QStringList args = app.arguments();
    // Arguments go in pairs, so a lone option at the end is ignored and an unknown one is skipped
    // with its value. --say and --set add up when repeated, while a later --run-ms or --settings
    // replaces the earlier one.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--say"))
            sentences << args[i + 1];
        else if (args[i] == QLatin1String("--run-ms"))
            runMs = args[i + 1].toLongLong();
        else if (args[i] == QLatin1String("--settings"))
            ini = args[i + 1];
        else if (args[i] == QLatin1String("--set"))
            assignments << args[i + 1];
    }

    platform::RealClock clock;
    settings::SettingsStore settings(ini);
    // Only the first = divides, so a=b=c writes b=c under a, and an entry without = writes an
    // empty value. This has to come before the boxes are filled and the start-up step runs, or
    // they would work from the old settings.
    for (const QString& a : assignments) // key=value of section "data"
        settings.write(QLatin1String(settings::keys::kApp), QLatin1String(settings::keys::kData), a.section(QLatin1Char('='), 0, 0),
                       a.section(QLatin1Char('='), 1));
    platform::LinuxSystemInfo system;
    // Both paths start from the home directory, so the HOME a run is given decides which registry
    // it works on.
    platform::LinuxRegistry registry(QDir::homePath() + QStringLiteral("/.config/orvanto/registry.ini"),
                                     QDir::homePath() + QStringLiteral("/.config/autostart"));
    settings::SystemUtilities systemUtilities(clock, system, registry);
    platform::QtDialogs dialogs;

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Orvanto"));
    window.setStyleSheet(QStringLiteral("background: rgb(128,128,128);"));
    // Adding the controls to this layout makes window their parent, so the bare new calls need no
    // delete. subsystem is declared later and so destroyed first, while the controls it was given
    // still exist.
    auto* grid = new QGridLayout(&window);
    character::AgentTabControls controls;
    controls.noCharacterCheck = new QCheckBox;
    controls.balloonCheck = new QCheckBox;
    controls.soundEffectsCheck = new QCheckBox;
    controls.hideCharacterCheck = new QCheckBox;
    controls.volumeBox = new QLineEdit;
    controls.quieterButton = new QPushButton;
    controls.louderButton = new QPushButton;
    controls.characterFileList = new QListWidget;
    controls.loadCharacterButton = new QPushButton;
    grid->addWidget(controls.noCharacterCheck, 0, 0);
    grid->addWidget(controls.balloonCheck, 1, 0);
    grid->addWidget(controls.soundEffectsCheck, 2, 0);
    grid->addWidget(controls.hideCharacterCheck, 3, 0);
    grid->addWidget(controls.quieterButton, 0, 1);
    grid->addWidget(controls.volumeBox, 0, 2);
    grid->addWidget(controls.louderButton, 0, 3);
    grid->addWidget(controls.characterFileList, 1, 1, 3, 2);
    grid->addWidget(controls.loadCharacterButton, 1, 3);
    // At 15 twips to the pixel this is 3000, 3000 and 6150 by 2610, the window of the placement
    // tests: a 128-pixel character goes to 617,246 if the screen has room on the right.
    window.setGeometry(200, 200, 410, 174);
    window.show();

    character::CharacterSubsystem subsystem({clock, settings, systemUtilities, dialogs, &window, controls,
                                             qEnvironmentVariable("ORVANTO_PROGRAM_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")),
                                             [&app] { app.quit(); }});
    subsystem.options().applyTexts();
    // As the main window's start-up: the first gesture, then the Agent tab's switches and volume.
    subsystem.state().gestureCount = 1;
    for (auto [box, key] : {std::pair{controls.noCharacterCheck, &settings::keys::noagent},
                            std::pair{controls.hideCharacterCheck, &settings::keys::charhide},
                            std::pair{controls.balloonCheck, &settings::keys::balloon}}) {
        if (settings.isTrue(*key))
            box->setChecked(true);
    }
    controls.volumeBox->setText(settings.get(settings::keys::vol));
    // Only the start-up step is timed; filling the boxes and the welcome stay outside.
    const qint64 started = clock.elapsedMs();
    subsystem.startupCharacterStep();
    std::printf("startup character step took %lld ms\n", clock.elapsedMs() - started);
    subsystem.say(QStringLiteral("Welcome to Orvanto!"));
    std::printf("said: Welcome to Orvanto!\n");
    std::fflush(stdout);
    // say sends Stop ahead of Speak, so without the wait a sentence would cut off the one before.
    // live() is asked anew on each pass: with no character, or one that goes away meanwhile, the
    // wait ends and the sentence is still printed.
    for (const QString& s : sentences) {
        // The next sentence once the one before has been heard, as a user would hear them.
        while (subsystem.state().live() && subsystem.state().live()->busy())
            clock.waitPass();
        subsystem.say(s);
        std::printf("said: %s\n", qPrintable(s));
        std::fflush(stdout);
    }
    // The time counts from here, when the last sentence has been handed over but not waited for,
    // so --run-ms has to cover hearing it. Text that is no number reads as 0 and ends the run
    // almost at once.
    clock.schedule(runMs, [&app] { app.quit(); });
    return app.exec();
}
