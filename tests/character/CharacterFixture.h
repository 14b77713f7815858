/*
 * Builds the surroundings the character tests share and creates the subsystem in them on demand. A
 * test stores settings first if it needs them, calls startUp, works the controls or the fake
 * engine, and compares the engine's log with what it expects. Calling make first gives a chance to
 * change the engine before start-up uses it.
 */
#pragma once

#include "support/TempFolder.h"
#include "character/CharacterSubsystem.h"
#include "platform/VirtualClock.h"
#include "platform/doubles/FakeAgent.h"
#include "platform/doubles/FakeSystemInfo.h"
#include "platform/doubles/MemoryRegistry.h"
#include "platform/doubles/ScriptedDialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

// The character subsystem on virtual time with the fake engine and a stand-in main window at
// (200, 200), 410 x 174 pixels, on a 1024-pixel-wide screen at 15 twips a pixel.
class CharacterFixture : public ::testing::Test {
protected:
    CharacterFixture()
    {
        // A wait that stalls on virtual time becomes a failed test that gives the reason.
        clock.setStallHandler([](const char* why) { FAIL() << why; });
        window.setGeometry(200, 200, 410, 174);
        controls.noCharacterCheck = new QCheckBox(&window);
        controls.balloonCheck = new QCheckBox(&window);
        controls.soundEffectsCheck = new QCheckBox(&window);
        controls.hideCharacterCheck = new QCheckBox(&window);
        controls.volumeBox = new QLineEdit(&window);
        controls.quieterButton = new QPushButton(&window);
        controls.louderButton = new QPushButton(&window);
        controls.characterFileList = new QListWidget(&window);
        controls.loadCharacterButton = new QPushButton(&window);
    }

    void make()
    {
        auto fakeAgent = std::make_unique<platform::FakeAgent>(clock);
        // Taken before the move below hands the engine over; afterwards this pointer is the tests'
        // only way to it.
        agent = fakeAgent.get();
        agent->plantFile(QStringLiteral("Zarly.acs"), QStringLiteral("Zarly, your assistant."));
        agent->plantFile(QStringLiteral("Tobin.acs"), QStringLiteral("Tobin, a robot."), 100, 120);
        // The unload of the main window is only counted. The metrics go in as a function, so a
        // value changed after make is seen at the next call.
        character::CharacterSubsystem::Deps deps{clock, settings, systemUtilities, dialogs, &window, controls, tmp.file("program"),
                                                 [this] { ++mainWindowUnloads; }, std::move(fakeAgent),
                                                 [this] { return metrics; }};
        subsystem = std::make_unique<character::CharacterSubsystem>(std::move(deps));
        subsystem->options().applyTexts();
    }

    // What the main window's start-up does to the character, in its order: the first gesture, the
    // Agent tab's switches ticked (each tick runs its handler) and its volume, then the character step.
    void startUp()
    {
        if (!subsystem)
            make();
        subsystem->state().gestureCount = 1;
        for (auto [box, key] : {std::pair{controls.noCharacterCheck, &settings::keys::noagent},
                                std::pair{controls.hideCharacterCheck, &settings::keys::charhide},
                                std::pair{controls.balloonCheck, &settings::keys::balloon}}) {
            // Only the exact text "True" ticks a box. Setting a box to the state it already has
            // would not run its handler.
            if (get(*key) == QLatin1String("True"))
                box->setChecked(true);
        }
        controls.volumeBox->setText(get(settings::keys::vol));
        subsystem->startupCharacterStep();
    }

    void set(const settings::keys::Key& key, const QString& value) { settings.set(key, value); }
    QString get(const settings::keys::Key& key) const { return settings.get(key); }
    // Finds only what Zarly says; the speech of another character has to be looked up in the log.
    QStringList spoken() const { return agent->logged(QStringLiteral("Zarly: Speak ")); }
    // The log from the mark on.
    QStringList logSince(int mark) const { return agent->log().mid(mark); }
    void settle() { clock.advance(60000); }

    // Members go in reverse order, so the subsystem is destroyed before the window, dialogs,
    // settings and clock it was given. Keep it below them.
    TempFolder tmp;
    platform::VirtualClock clock;
    settings::SettingsStore settings{tmp.file("settings.ini")};
    platform::FakeSystemInfo system{tmp.file("windows")};
    platform::MemoryRegistry registry;
    settings::SystemUtilities systemUtilities{clock, system, registry};
    platform::ScriptedDialogs dialogs{clock};
    QWidget window;
    character::AgentTabControls controls;
    // Both numbers are in twips: the width is 1024 x 15 = 15360.
    character::ScreenMetrics metrics{15.0f, 1024 * 15.0f};
    // Not owned: null until make, and no longer valid once the subsystem is reset.
    platform::FakeAgent* agent = nullptr;
    std::unique_ptr<character::CharacterSubsystem> subsystem;
    int mainWindowUnloads = 0;
};
