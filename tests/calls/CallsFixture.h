/*
 * Sets up call handling for tests on a simulated line and a clock the test moves by hand. Hooks
 * and the line observer turn what the code does into counters and lists that a test can check
 * afterwards. A test usually arms the call road, rings until the call is answered, and then looks
 * up when an action happened.
 */
#pragma once

#include "calls/CallHandling.h"
#include "platform/VirtualClock.h"
#include "platform/doubles/FakeSystemInfo.h"
#include "platform/doubles/MemoryRegistry.h"
#include "platform/doubles/ScriptedDialogs.h"
#include "platform/line/SimulatedLine.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Keeps the spoken texts in order, so a test can check what was said.
struct RecordingSayer final : character::Sayer {
    void say(const QString& text) override { said.push_back(text); }
    std::vector<QString> said;
};

// Call handling on the simulated line, on virtual time, with the widgets it drives.
struct CallsFixture : ::testing::Test {
    // Members are built in this order and destroyed in reverse. The clock comes first because the
    // line, the dialogs and the utilities take it, and calls comes after all it is given, so it
    // goes before them.
    platform::VirtualClock clock;
    platform::line::SimulatedLineProvider sim{clock};
    platform::line::SimulatedLine& line = sim.line();
    platform::line::LineDevices devices{{&sim}};
    platform::line::LineControls controls{devices};
    RecordingSayer sayer;
    TempFolder tmp;
    settings::SettingsStore settings{tmp.file("settings.ini")};
    platform::FakeSystemInfo system;
    platform::MemoryRegistry registry;
    settings::SystemUtilities systemUtilities{clock, system, registry};
    platform::ScriptedDialogs dialogs{clock};
    QComboBox lineDeviceCombo;
    QWidget monitoringLamp, recordingLamp, playingLamp, keypressLamp, modemActivityLamp, resetNewCallsLink;
    // The closePopup hook counts in displayClosed, and closeCallerWaitingWindow in pickupClosed.
    int checkMessages = 0, displayClosed = 0, pickupClosed = 0, processEnded = 0;
    std::vector<bool> pointer; // true: hourglass
    std::vector<std::pair<qint64, QString>> lineActions;
    std::unique_ptr<calls::CallHandling> calls;

    CallsFixture()
    {
        // Stamps each line action with the virtual time, which firstActionAt searches later.
        line.addActionObserver([this](const QString& a) { lineActions.emplace_back(clock.elapsedMs(), a); });
        calls::CallHooks hooks;
        hooks.checkMessages = [this] { ++checkMessages; };
        hooks.closePopup = [this] { ++displayClosed; };
        hooks.closeCallerWaitingWindow = [this] { ++pickupClosed; };
        hooks.setBusyPointer = [this](bool busy) { pointer.push_back(busy); };
        hooks.endProcess = [this] { ++processEnded; };
        calls = std::make_unique<calls::CallHandling>(
            calls::CallHandling::Deps{controls, sayer, settings, systemUtilities, dialogs, clock}, &lineDeviceCombo,
            calls::StatusLamps{&monitoringLamp, &recordingLamp, &playingLamp, &keypressLamp, &modemActivityLamp, &resetNewCallsLink}, hooks);
        // The device list as the main window's start-up fills it.
        lineDeviceCombo.addItems(controls.line.DeviceNames());
        // Adding items selects the first one; -1 leaves no device chosen.
        lineDeviceCombo.setCurrentIndex(-1);
    }

    calls::CallState& state() { return calls->state(); }

    // The line as a later run opens it at start-up.
    void openLine() { calls->lineSetup().onStartButtonClicked(); }

    // What the answering parts do on a call until it is connected: every ring arms the watchdog,
    // the answer comes on ring 2, and connected marks the call as ours.
    void armCallRoad()
    {
        controls.line.onOffering = [this] { controls.line.setCallOwner(true); };
        controls.line.onRing = [this](int n, int) {
            state().callwatchdog = calls::CallState::kWatchdogSeconds;
            if (!state().incall && n >= 2)
                controls.line.Answer();
        };
        controls.line.onConnected = [this] {
            connectedAtMs = clock.elapsedMs();
            state().incall = true;
            state().callstage = 1;
        };
    }
    // Needs handlers that answer and set incall, such as those of armCallRoad. The two rings move
    // the clock on by 6000 ms in all. A failed assertion leaves only this function, not the
    // calling test.
    void ringUntilAnswered()
    {
        line.offerCall();
        for (int i = 0; i < 2; ++i) {
            line.ring();
            clock.advance(3000);
        }
        ASSERT_TRUE(state().incall);
    }
    // Only actions strictly later than after count, so the default of -1 takes in one at time 0.
    // With the action at 0 and 3000, passing 0 gives 3000. The result is -1 when there is none.
    qint64 firstActionAt(const QString& what, qint64 after = -1) const
    {
        for (auto& [t, a] : lineActions)
            if (a == what && t > after)
                return t;
        return -1;
    }
    // Stays -1 until the line connects, as 0 is a possible time.
    qint64 connectedAtMs = -1;
};
