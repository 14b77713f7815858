#pragma once

#include "platform/Clock.h"
#include "platform/WavFile.h"
#include "platform/line/LineDevice.h"
#include "platform/WavWriter.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::line {

// A whole telephone line in software: the test double of the line, and the line a newcomer can
// try without a telephone. The caller's side (offer, ring, caller ID, keys, speech, hang-up) is
// driven through the caller methods; the program's side is the LineDevice it implements. Every
// event is scheduled on the Clock, so it runs on virtual time in tests.
class SimulatedLine final : public LineDevice {
public:
    explicit SimulatedLine(Clock& clock, QString name = QStringLiteral("Orvanto simulated line"));
    ~SimulatedLine() override;

    // ---- the caller's side ----
    // A new call; false when the line is closed or a call is already there.
    bool offerCall();
    // One ring of the offered call; the count starts at 1 for each call.
    void ring();
    void deliverCallerId(const CallerId& id);
    // A key of the caller ('0'-'9', '*', '#'); reported only while the program monitors keys.
    void pressKey(QChar key);
    // The caller speaks this sound from now on (mixed with what they already say).
    void talk(const PcmSound& sound);
    void callerHangsUp();

    enum class CallState { None, Offered, Connected };
    CallState callState() const { return m_call; }
    int ringCount() const { return m_ringCount; }
    // What the caller heard of the program since the call was answered, silence in between.
    PcmSound heardByCaller() const;
    // Every file the player started, in order.
    const QStringList& playedFiles() const { return m_playedFiles; }

    // What the program did on the line, as it happened ("line open", "answered", "play x.wav", ...).
    void addActionObserver(std::function<void(const QString&)> observer) { m_observers.push_back(std::move(observer)); }

    // ---- set-up a test can make ----
    void setProviderInfo(const QString& text) { m_providerInfo = text; }
    void setOpenError(LineResult error) { m_openError = error; }
    void setCloseError(LineResult error) { m_closeError = error; }
    void setAssociatedDevices(AssociatedDevices devices) { m_associated = devices; }
    // Another program owns the calls of this line (its file name); empty: this program.
    void setForeignOwner(const QString& application) { m_foreignOwner = application; }
    // The open line loses a privilege, as when another program takes the line over.
    void losePrivilege(bool owner, bool monitor);
    bool volumeEnabled() const { return m_volumeEnabled; }
    int openCount() const { return m_openCount; }
    OpenRequest lastOpenRequest() const { return m_lastRequest; }

    // ---- LineDevice ----
    void setEvents(LineEvents* events) override { m_events = events; }
    QString name() const override { return m_name; }
    QString providerInfo() const override { return m_providerInfo; }
    LineResult open(const OpenRequest& request) override;
    LineResult close() override;
    bool isOpen() const override { return m_open; }
    Privileges privileges() const override { return m_held; }
    AssociatedDevices associatedDevices() const override { return m_associated; }
    LineResult setMediaModeMonitoring(int mediaModes, bool active) override;
    LineResult requestOwnership() override;
    QString callOwnerApplication() const override { return m_owner; }
    LineResult answer() override;
    bool callActive() const override { return m_call != CallState::None; }
    LineResult hangUp() override;
    LineResult releaseCall() override;
    CallerId callerId() const override { return m_callerId; }
    LineResult setDigitMonitoring(bool active) override;
    LineResult handOver() override;
    bool playLoad(const QStringList& files) override;
    void playSetLoop(bool loop) override { m_loop = loop; }
    void playSetVolumeEnabled(bool enabled) override { m_volumeEnabled = enabled; }
    bool playStart() override;
    void playStop() override;
    bool isPlaying() const override { return m_playing; }
    bool recordStart(const QString& wavPath) override;
    void recordStop() override;
    bool isRecording() const override { return m_recording; }

private:
    struct Clip {
        QString path;
        PcmSound sound;
    };
    struct Speech {
        qint64 startMs;
        PcmSound sound;
    };
    void post(std::function<void(LineEvents&)> event);
    void act(const QString& what);
    void startClip();
    void endClip(bool stopped);
    void keepHeard(const PcmSound& sound, qint64 startMs, qint64 playedMs);
    void endCall();
    void scheduleRecordFlush();
    void flushRecording();

    Clock& m_clock;
    QString m_name;
    QString m_providerInfo = QStringLiteral("Orvanto simulated line provider");
    LineEvents* m_events = nullptr;
    std::vector<std::function<void(const QString&)>> m_observers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    bool m_open = false;
    int m_openCount = 0;
    OpenRequest m_lastRequest;
    LineResult m_openError = kLineOk;
    LineResult m_closeError = kLineOk;
    Privileges m_held;
    AssociatedDevices m_associated{true, true, true};
    bool m_digits = false;
    static constexpr int kAnswerDelayMs = 300; // between Answer and Connected

    CallState m_call = CallState::None;
    int m_ringCount = 0;
    CallerId m_callerId;
    QString m_owner;
    QString m_foreignOwner;
    qint64 m_connectedAtMs = -1;
    std::vector<int16_t> m_heard;
    std::vector<Speech> m_speech;

    std::vector<Clip> m_list;
    QStringList m_playedFiles;
    bool m_loop = false;
    bool m_volumeEnabled = true;
    bool m_playing = false;
    size_t m_clipIndex = 0;
    qint64 m_clipStartMs = 0;
    TaskId m_clipTask = 0;

    bool m_recording = false;
    WavWriter m_recordFile;
    qint64 m_recordStartMs = 0;
    TaskId m_recordTask = 0;
    // The caller's audio reaches the file at least this often.
    static constexpr qint64 kRecordFlushMs = 1000;
};

// The one simulated line the program offers, first in the device list.
class SimulatedLineProvider final : public LineProvider {
public:
    explicit SimulatedLineProvider(Clock& clock) : m_line(clock) {}
    int deviceCount() const override { return 1; }
    LineDevice* device(int index) override { return index == 0 ? &m_line : nullptr; }
    SimulatedLine& line() { return m_line; }

private:
    SimulatedLine m_line;
};

} // namespace platform::line
