/*
 * Builds a complete shell::Program over test doubles. A test adjusts the members first and then
 * calls start(), which composes the program and runs the main window's load handler. c() follows
 * the program pointer, so it can be used only after start().
 */
#pragma once

// The program as composed, over doubles of the platform, the simulated line and virtual time.
#include "platform/VirtualClock.h"
#include "platform/doubles/FakeAgent.h"
#include "platform/doubles/FakeSystemInfo.h"
#include "platform/doubles/MemoryRegistry.h"
#include "platform/doubles/ScriptedDialogs.h"
#include "platform/line/SimulatedLine.h"
#include "shell/Program.h"
#include "support/TempFolder.h"

#include <memory>

struct ProgramFixture {
    TempFolder folder;
    platform::VirtualClock clock;
    platform::ScriptedDialogs dialogs{clock};
    platform::MemoryRegistry registry;
    platform::FakeSystemInfo system{folder.file("windows")};
    settings::SettingsStore store{folder.file("settings.ini")};
    settings::SystemUtilities systemUtilities{clock, system, registry};
    platform::line::SimulatedLineProvider simulated{clock};
    int ended = 0;
    // Not owned: the factory in start() sets it and hands the object itself over in a unique_ptr,
    // so it is null until the factory has run.
    platform::FakeAgent* agent = nullptr;
    bool plantZarly = true;
    shell::TrayAndWeb web; // empty: no tray and no update check
    // Declared last so that it is destroyed first, while the doubles it was given still exist.
    std::unique_ptr<shell::Program> program;

    void start()
    {
        shell::ShellContext ctx{clock, dialogs, store, systemUtilities, folder.path(), QStringLiteral("orvanto"), [this] { ++ended; }};
        auto makeAgent = [this]() -> std::unique_ptr<platform::Agent> {
            auto fake = std::make_unique<platform::FakeAgent>(clock);
            if (plantZarly)
                fake->plantFile(QStringLiteral("Zarly.acs"));
            agent = fake.get();
            return fake;
        };
        program = std::make_unique<shell::Program>(ctx, std::vector<platform::line::LineProvider*>{&simulated}, makeAgent, web);
        program->mainWindow().onWindowLoaded();
    }
    shell::MainWindowControls& c() { return program->mainWindow().controls(); }
    // isHidden() looks at the widget's own flag, so a lamp counts as lit even when its window or
    // page is not shown.
    bool lamp(QWidget* w) const { return !w->isHidden(); }
};
