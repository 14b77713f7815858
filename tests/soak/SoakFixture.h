#pragma once

// The composed program over its real records in a scratch folder (as the program tests compose it),
// with what a long run needs to watch: the program's own process resources and the clock's live tasks.
#include "platform/line/ScriptedCall.h"
#include "platform/VirtualClock.h"
#include "platform/doubles/FakeAgent.h"
#include "platform/doubles/FakeSystemInfo.h"
#include "platform/doubles/MemoryRegistry.h"
#include "platform/doubles/ScriptedDialogs.h"
#include "platform/line/SimulatedLine.h"
#include "shell/Program.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <set>

// Counts the tasks the program keeps scheduled (its live timers and waits) by wrapping the clock's
// schedule and cancel; the virtual clock itself keeps no count a test can read.
class CountingClock final : public platform::Clock {
public:
    explicit CountingClock(platform::VirtualClock& inner) : m_inner(inner) {}
    qint64 elapsedMs() const override { return m_inner.elapsedMs(); }
    QDateTime now() const override { return m_inner.now(); }
    platform::TaskId schedule(qint64 delayMs, std::function<void()> task) override
    {
        auto id = std::make_shared<platform::TaskId>(0);
        *id = m_inner.schedule(delayMs, [this, id, task = std::move(task)] {
            m_live.erase(*id);
            task();
        });
        m_live.insert(*id);
        return *id;
    }
    void cancel(platform::TaskId id) override
    {
        m_live.erase(id);
        m_inner.cancel(id);
    }
    void yieldEvents() override { m_inner.yieldEvents(); }
    void waitPass() override { m_inner.waitPass(); }
    size_t live() const { return m_live.size(); }

private:
    platform::VirtualClock& m_inner;
    std::set<platform::TaskId> m_live;
};

// Resident memory and open descriptors of this process.
struct ProcessUse {
    qint64 residentKb = 0;
    int openFiles = 0;
    static ProcessUse now()
    {
        ProcessUse u;
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmRSS:"))
                    u.residentKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        u.openFiles = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
        return u;
    }
};

// shell::Program composed as the program tests compose it, with every part on the counting clock.
struct SoakProgram {
    TempFolder folder;
    platform::VirtualClock virtualClock;
    CountingClock clock{virtualClock};
    platform::ScriptedDialogs dialogs{clock};
    platform::MemoryRegistry registry;
    platform::FakeSystemInfo system{folder.file("windows")};
    settings::SettingsStore store{folder.file("settings.ini")};
    settings::SystemUtilities systemUtilities{clock, system, registry};
    platform::line::SimulatedLineProvider simulated{clock};
    int ended = 0;
    shell::TrayAndWeb web; // no tray and no update check
    std::unique_ptr<shell::Program> program;

    void start()
    {
        shell::ShellContext ctx{clock, dialogs, store, systemUtilities, folder.path(), QStringLiteral("orvanto"), [this] { ++ended; }};
        auto makeAgent = [this]() -> std::unique_ptr<platform::Agent> {
            auto fake = std::make_unique<platform::FakeAgent>(clock);
            fake->plantFile(QStringLiteral("Zarly.acs"));
            return fake;
        };
        program = std::make_unique<shell::Program>(ctx, std::vector<platform::line::LineProvider*>{&simulated}, makeAgent, web);
        program->mainWindow().onWindowLoaded();
    }
    shell::MainWindowControls& c() { return program->mainWindow().controls(); }
};
