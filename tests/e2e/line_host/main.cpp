// A small host of the simulated line for end-to-end tests: the line controls, call handling and
// the line socket, as the program has them, with a minimal answering road of its own: answer on
// ring 2, play a prompt, record the caller for some seconds, standby.
#include "calls/CallHandling.h"
#include "platform/RealClock.h"
#include "platform/doubles/FakeSystemInfo.h"
#include "platform/doubles/MemoryRegistry.h"
#include "platform/doubles/ScriptedDialogs.h"
#include "platform/line/SimulatedLine.h"
#include "platform/line/SimulatedLineServer.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {
struct PrintingSayer final : character::Sayer {
    void say(const QString& text) override { std::printf("say: %s\n", qPrintable(text)), std::fflush(stdout); }
};
// Flushes after each line, because output to a pipe is held back in blocks and a companion reading
// it would otherwise wait.
void out(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addOptions({{"settings", "Settings file.", "ini"},
                  {"prompt", "Prompt played on answer.", "wav"},
                  {"record", "Where the caller is recorded.", "wav"},
                  {"record-seconds", "Seconds recorded.", "s", "3"},
                  {"calls", "Answered calls handled before the host ends.", "n", "1"}});
    p.process(app);

    platform::RealClock clock;
    platform::line::SimulatedLineProvider sim(clock);
    platform::line::LineDevices devices({&sim});
    platform::line::LineControls controls(devices);
    platform::line::SimulatedLineServer server(clock, sim.line());
    PrintingSayer sayer;
    settings::SettingsStore settings(p.value("settings"));
    platform::FakeSystemInfo system;
    platform::MemoryRegistry registry;
    settings::SystemUtilities systemUtilities(clock, system, registry);
    platform::ScriptedDialogs dialogs(clock);
    QComboBox box;
    QWidget monitoringLamp, recordingLamp, playingLamp, keypressLamp, modemActivityLamp, reset;
    int handled = 0;
    // Text that is no number reads as 0; the floor of 1 keeps the host up for at least one call.
    const int calls = std::max(1, p.value("calls").toInt());
    calls::CallHooks hooks;
    // _Exit skips destructors and the flushing of stdout, so a line not flushed before it would be
    // lost. Exit code 5 tells this end from the normal 0.
    hooks.endProcess = [] { std::_Exit(5); };
    calls::CallHandling handling({controls, sayer, settings, systemUtilities, dialogs, clock}, &box,
                                 {&monitoringLamp, &recordingLamp, &playingLamp, &keypressLamp, &modemActivityLamp, &reset}, hooks);
    auto& state = handling.state();

    // The lamps are worked first, so the printed line shows their state after this tick.
    handling.lampTimer().setOnTick([&] {
        handling.onLampTimerFired();
        out(QStringLiteral("lamps monitoringLamp=%1 modemActivityLamp=%2 call=%3")
                .arg(int(!monitoringLamp.isHidden()))
                .arg(int(!modemActivityLamp.isHidden()))
                .arg(int(controls.line.CallActive())));
    });
    auto& line = controls.line;
    line.onOffering = [&] { line.setCallOwner(true); };
    // The watchdog is refilled even during a call, but such a ring does nothing more. Clearing
    // callabandoned matters because both waits in onConnected stop on it: left over from the last
    // caller, it would cut the next call short. Testing for 2 or more means a missed second ring
    // is answered on the third.
    line.onRing = [&](int n, int) {
        state.callwatchdog = calls::CallState::kWatchdogSeconds;
        if (state.incall)
            return;
        state.callabandoned = false;
        if (n >= 2)
            line.Answer();
    };
    line.onDigitReceived = [&](int code, int) { out(QStringLiteral("key received %1").arg(QChar(code))); };
    // Runs the whole call inside the handler while waitPass lets other events in, so incall is set
    // first to turn further rings away. A caller who hangs up ends either wait; if that happens
    // during the prompt, recording is opened and closed again at once.
    line.onConnected = [&] {
        state.incall = true;
        state.callstage = 1;
        controls.play.setSourceFiles(p.value("prompt"));
        controls.play.setDeviceLoop(false);
        // Cleared before the device starts, since a true left from the last call would end the
        // wait before the prompt was heard.
        state.playdone = false;
        if (controls.play.Load())
            controls.play.setDeviceActive(true);
        while (!state.playdone && !state.callabandoned)
            clock.waitPass();
        line.setCallMonitorDigitsActive(true);
        controls.record.setSourceFileName(p.value("record"));
        controls.record.setDeviceActive(true);
        state.countdown = p.value("record-seconds").toInt();
        while (state.countdown > 0 && !state.callabandoned)
            clock.waitPass();
        controls.record.setDeviceActive(false);
        // A caller who hung up has had the standby already.
        if (!state.callabandoned)
            handling.standby();
        // Counted last, so that the loop at the end of main cannot finish before standby is done.
        // An abandoned call counts too.
        ++handled;
        out(QStringLiteral("call handled"));
    };

    // Qt sends activated for a user's choice and not for an index set in code, so it is sent by
    // hand to choose entry 0. Only then does "ready" tell the companion where the socket is.
    emit box.activated(0);
    out(QStringLiteral("ready ") + server.socketPath());
    while (handled < calls)
        clock.waitPass();
    platform::waitMs(clock, 500); // lets the companion read the end of the call
    return 0;
}
