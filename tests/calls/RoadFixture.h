/*
 * Plays out whole calls on a virtual clock, with a CallRoad working on real records in a scratch
 * folder. A test changes settings, schedules the caller's keys and speech, and then runs call(),
 * which rings and advances the clock so that the scheduled steps fire. Scheduling has to come
 * first, since call() returns only when its time has run out. Results are read afterwards from the
 * noted popups and captions, the log, the played prompts and the message files.
 */
#pragma once

// The whole call road on the simulated line, on virtual time, over the shipped caller records in
// a scratch program folder: what the user sees and what the caller hears, from the first ring to
// the message in the store.
#include "CallsFixture.h"
#include "calls/CallRoad.h"
#include "platform/Files.h"
#include "platform/doubles/FakeSoundOutput.h"
#include "records/CallRoadRecords.h"
#include "records/Records.h"
#include "support/LineSounds.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>

struct Popup {
    QString picture, caption;
};

// The shipped records, with each popup the call road asks for kept for the test to read.
struct ObservedRecords final : calls::CallRecords {
    // The fixture declares rec before records, so the object behind r is destroyed after this one.
    explicit ObservedRecords(records::Records& r) : real(r) {}
    records::CallRoadRecords real;
    std::vector<Popup> popups;
    QStringList reserved, released;

    void logCallers(const QStringList& t) override { real.logCallers(t); }
    void logKeyed(const QString& n) override { real.logKeyed(n); }
    std::optional<QString> contactName(const QString& n) override { return real.contactName(n); }
    QString picturePath(const QString& n) override { return real.picturePath(n); }
    void showPopup(const QString& p, const QString& c) override
    {
        // Only the file name is kept, so tests compare pictures without the scratch folder's path.
        popups.push_back({QFileInfo(p).fileName(), c});
        real.showPopup(p, c);
    }
    void closePopup() override { real.closePopup(); }
    void showNewCallCount(int c) override { real.showNewCallCount(c); }
    void checkMessages() override { real.checkMessages(); }
    QString reserveNewMessage(const QString& caller) override
    {
        // The name is known only once the real records have picked it, so it is noted after the
        // call.
        const QString file = real.reserveNewMessage(caller);
        reserved << file;
        return file;
    }
    void releaseNewMessage(const QString& file) override
    {
        released << file;
        real.releaseNewMessage(file);
    }
};

struct RoadFixture : CallsFixture {
    QString folder = tmp.file("prog");
    platform::FakeSoundOutput sound{clock};
    // Declared before its child widgets: members are destroyed in reverse order, so the children
    // are gone before host, which would otherwise delete objects that are not on the heap. The
    // counter labels are on the heap and are left to host.
    QWidget host;
    QPlainTextEdit callsList{&host};
    QPushButton resetCallsButton{&host}, addContactButton{&host}, deleteContactButton{&host};
    QListWidget contacts{&host};
    QLineEdit phoneNumberBox{&host};
    QPushButton addPictureButton{&host}, deletePictureButton{&host}, previousPictureButton{&host}, nextPictureButton{&host};
    std::array<QLabel*, 6> counterImages{};
    bool busy = false;
    std::unique_ptr<records::Records> rec;
    std::unique_ptr<ObservedRecords> records;
    std::vector<Popup>& popups() { return records->popups; }
    int beeps = 0, shakes = 0;
    std::vector<QString> pickupCaptions;
    // The last member, so it is destroyed first, while the records, clock and settings it was
    // given still exist.
    std::unique_ptr<calls::CallRoad> road;

    explicit RoadFixture(const QString& programFolder = {})
    {
        // The folder has to be final before files are written to it and the records and the road
        // are given it.
        if (!programFolder.isEmpty())
            folder = tmp.file(programFolder);
        QDir().mkpath(folder + "/digits");
        const QString shipped = qEnvironmentVariable("ORVANTO_PROGRAM_DIR");
        for (const char* name : {"default.gif", "withheld.gif"})
            QFile::copy(shipped + "/" + name, folder + "/" + name);
        for (int d = 0; d <= 9; ++d)
            QFile::copy(shipped + QStringLiteral("/digits/%1.gif").arg(d), folder + QStringLiteral("/digits/%1.gif").arg(d));
        // Scripts are timed by these lengths in milliseconds: greeting 1000, from.wav 500 and
        // seven digits of 200 each put the end of a read-back 2.9 s after the answer, gaps not
        // counted.
        const std::pair<const char*, int> prompts[] = {
            {"goodmorning.wav", 1000}, {"goodafternoon.wav", 1000}, {"goodevening.wav", 1000},
            {"askfornumber.wav", 2000}, {"from.wav", 500}, {"pleasewait.wav", 1500},
            {"nobodyavailable.wav", 2000}, {"leavemessage.wav", 1500}};
        for (auto [name, ms] : prompts)
            writeTone(folder + "/" + name, ms);
        for (int d = 0; d <= 9; ++d)
            writeTone(folder + QStringLiteral("/%1.wav").arg(d), 200, 300 + 50 * d);

        for (QLabel*& l : counterImages)
            l = new QLabel(&host);
        records::RecordsWidgets w;
        w.recentCallsBox = &callsList;
        w.resetCallsButton = &resetCallsButton;
        w.contactsList = &contacts;
        w.addContactButton = &addContactButton;
        w.deleteContactButton = &deleteContactButton;
        w.pictures = {&phoneNumberBox, &addPictureButton, &deletePictureButton, &previousPictureButton, &nextPictureButton};
        w.counters = {counterImages[0], counterImages[1], counterImages[2],
                      counterImages[3], counterImages[4], counterImages[5]};
        records::Records::Deps deps{clock, dialogs, sayer, settings, sound, folder,
                                    [this] { return tmp.file("windows"); },
                                    [this] { return busy; }, [this](bool b) { busy = b; },
                                    [this] { state().newcallcount = 0; }, [](const QString&) {}, [] {}};
        rec = std::make_unique<records::Records>(deps, w);
        records = std::make_unique<ObservedRecords>(*rec);

        calls::CallRoadHooks hooks;
        hooks.shake = [this] { ++shakes; };
        // Notes the caption once per beep while the window is open, which leaves the countdown
        // readable after the call.
        hooks.beep = [this] {
            ++beeps;
            if (road && road->callerWaitingWindow())
                pickupCaptions.push_back(road->callerWaitingWindow()->numberLabel->text());
        };
        road = std::make_unique<calls::CallRoad>(
            calls::CallRoad::Deps{*calls, *records, sayer, settings, dialogs, clock, folder}, hooks);
        settings.set(settings::keys::rings, "2");
        clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0)));
        clock.setLimitMs(50'000'000);
        openLine();
    }

    // The caller's script, in seconds after the answer (which comes 300 ms after ring 2).
    void keyAt(double s, const QString& keys)
    {
        qint64 at = qint64(s * 1000);
        for (QChar k : keys) {
            // The clock takes a delay from now, so the elapsed time is subtracted. With answerMs
            // 3300 on a fresh clock, keyAt(1.5, "0123#") presses at 4800, 5100, 5400, 5700 and
            // 6000 ms.
            clock.schedule(answerMs + at - clock.elapsedMs(), [this, k] { line.pressKey(k); });
            at += 300;
        }
    }
    // The default fits a call offered at clock 0; a later call needs the elapsed time added before
    // keyAt is used.
    qint64 answerMs = 3300; // on the clock: the next call's answer

    // Rings with caller ID after the first ring, until answered or maxRings; then lets the call run out.
    void call(const std::optional<platform::line::CallerId>& id, int maxRings = 6)
    {
        line.offerCall();
        // The state is checked before each ring, so a call answered after ring 2 gets no third
        // ring.
        for (int i = 1; i <= maxRings && line.callState() == platform::line::SimulatedLine::CallState::Offered; ++i) {
            line.ring();
            if (i == 1 && id)
                line.deliverCallerId(*id);
            clock.advance(3000);
        }
        clock.advance(300'000);
    }
    QStringList played(qsizetype from = 0) const
    {
        QStringList names;
        for (const QString& p : line.playedFiles().mid(from))
            names << QFileInfo(p).fileName();
        return names;
    }
    QStringList log() const { return platform::Files::readLines(folder + "/calls.txt"); }
    // The hyphen in the pattern keeps the digit prompt 1.wav out of the list.
    QStringList messages() const { return QDir(folder).entryList({"1-*.wav"}, QDir::Files, QDir::Name); }
    // Counts over the fixture's whole life, so tests with several calls compare with an earlier
    // count.
    int answers() const
    {
        int n = 0;
        for (auto& [t, a] : lineActions)
            n += a == "answered";
        return n;
    }
};

inline platform::line::CallerId withheld() { return {"", "", true, false}; }
