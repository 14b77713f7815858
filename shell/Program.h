#pragma once

#include "calls/CallHandling.h"
#include "calls/CallRecords.h"
#include "calls/CallRoad.h"
#include "character/CharacterSubsystem.h"
#include "shell/CharacterPortAdapter.h"
#include "platform/line/LineControls.h"
#include "platform/line/LineDevices.h"
#include "shell/LineAndCallPorts.h"
#include "shell/TrayAndUpdatePorts.h"
#include "records/CallRoadRecords.h"
#include "shell/RecordsPortAdapter.h"
#include "shell/MainWindow.h"

#include <memory>
#include <vector>

namespace shell {

// The tray and the web; a piece left null keeps its port's do-nothing default.
struct TrayAndWeb {
    platform::tray::TrayShell* tray = nullptr;
    platform::inet::HttpTransport* http = nullptr;
    platform::web::DesktopShell* desktop = nullptr;
    QString homeFolder;
};

// The composition root: the line, the subsystems and the main window that composes them.
// main() builds it over the real platform; tests build it over doubles and virtual time.
class Program {
public:
    // makeAgent: the character engine; null builds the real one on the character folder.
    Program(ShellContext context, std::vector<platform::line::LineProvider*> lineProviders,
            std::function<std::unique_ptr<platform::Agent>()> makeAgent = {}, TrayAndWeb web = {});
    ~Program();

    MainWindow& mainWindow() { return *m_main; }
    calls::CallHandling& calls() { return *m_calls; }
    calls::CallRoad& callRoad() { return *m_road; }
    character::CharacterSubsystem& character() { return *m_character; }
    platform::line::LineControls& line() { return m_controls; }
    TrayComponentPort* tray() { return m_trayPort.get(); }
    update::Update* update() { return m_updatePort.subsystem(); }
    records::Records& records() { return *m_records; }

private:
    platform::line::LineDevices m_devices;
    platform::line::LineControls m_controls;
    LineControlsPort m_linePort{m_controls};
    CallHandlingPort m_callPort;
    CharacterSubsystemPort m_characterPort;
    SayerSlot m_sayer;
    std::unique_ptr<TrayComponentPort> m_trayPort;
    UpdateSubsystemPort m_updatePort;
    std::unique_ptr<platform::inet::Inet> m_inet;
    RecordsPortAdapter m_recordsPort;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<character::CharacterSubsystem> m_character;
    std::unique_ptr<platform::SoundOutput> m_sound;
    std::unique_ptr<records::Records> m_records;
    std::unique_ptr<calls::CallHandling> m_calls;
    std::unique_ptr<records::CallRoadRecords> m_callRecords;
    std::unique_ptr<calls::CallRoad> m_road;
};

} // namespace shell
