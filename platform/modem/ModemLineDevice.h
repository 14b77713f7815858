#pragma once

#include "platform/Clock.h"
#include "platform/WavFile.h"
#include "platform/line/LineDevice.h"
#include "platform/modem/CallerIdReport.h"
#include "platform/modem/ModemSettings.h"
#include "platform/modem/ModemStream.h"
#include "platform/modem/RecordingFile.h"
#include "platform/modem/SerialPort.h"
#include "platform/modem/VoiceFormat.h"

#include <QList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace platform::modem {

// Error codes a voice modem reports as LastError, beside the line's own.
inline constexpr line::LineResult kModemErrPortInUse = 111;       // lock file or exclusive lock of another program
inline constexpr line::LineResult kModemErrPermission = 112;      // the user is not in the dialout group
inline constexpr line::LineResult kModemErrPortGone = 113;        // missing, or vanished (USB unplugged)
inline constexpr line::LineResult kModemErrNoAnswer = 114;        // the port does not answer AT commands

// A voice modem (ITU-T V.253 command set) on a serial port as a line device. Everything runs on
// the UI thread: a socket notifier reads the port, Clock tasks pace the player and time the rings.
class ModemLineDevice final : public line::LineDevice, private ModemStream::Handler {
public:
    ModemLineDevice(Clock& clock, ModemPort port);
    ~ModemLineDevice() override;

    void setEvents(line::LineEvents* events) override { m_events = events; }
    QString name() const override { return m_port.name; }
    QString providerInfo() const override;

    line::LineResult open(const line::OpenRequest& request) override;
    line::LineResult close() override;
    bool isOpen() const override { return m_open; }
    line::Privileges privileges() const override { return {true, true}; }
    line::AssociatedDevices associatedDevices() const override { return {false, true, true}; }
    line::LineResult setMediaModeMonitoring(int, bool) override { return m_open ? line::kLineOk : line::kLineErrNotOpen; }

    line::LineResult requestOwnership() override { return m_call ? line::kLineOk : line::kLineErrNoCall; }
    QString callOwnerApplication() const override { return QString::fromLatin1(line::kThisApplication); }
    line::LineResult answer() override;
    bool callActive() const override { return m_call; }
    line::LineResult hangUp() override;
    line::LineResult releaseCall() override { return line::kLineOk; }
    line::CallerId callerId() const override { return m_callerId; }
    line::LineResult setDigitMonitoring(bool active) override;
    line::LineResult handOver() override { return line::kLineOk; }

    bool playLoad(const QStringList& files) override;
    void playSetLoop(bool loop) override { m_loop = loop; }
    void playSetVolumeEnabled(bool) override {}
    bool playStart() override;
    void playStop() override;
    bool isPlaying() const override { return m_playing; }

    bool recordStart(const QString& wavPath) override;
    void recordStop() override;
    bool isRecording() const override { return m_recorder.isOpen(); }

    line::LineResult lastError() const override { return m_lastError; }

    // How far ahead of real time the player keeps the modem fed.
    static constexpr int kLeadMs = 100;

private:
    enum class Stream { None, Receiving, Transmitting };
    struct Command {
        QByteArray text;                          // sent as it is (AT commands end in CR)
        bool wantConnect = false;                 // CONNECT completes it (else OK, VCON)
        std::function<void(bool ok)> done;        // may be empty
    };

    // ModemStream::Handler
    void line(const QByteArray& text) override;
    void event(char code) override;
    void key(char key) override;
    void audio(const char* data, size_t size) override;
    void endOfStream() override;

    void post(std::function<void(line::LineEvents&)> event);
    void readPort();
    bool writeAll(const QByteArray& bytes);
    // Runs one command while blocking (open and close only); false on ERROR or time-out.
    bool transact(const QByteArray& command, int timeoutMs, QList<QByteArray>* lines = nullptr);
    void queue(Command command);
    void sendNext();
    void complete(bool ok);
    void portLost(line::LineResult why);
    void releasePort();

    void ringSeen();
    void finishCallerId();
    void armGiveUp();
    void endCall(bool byCaller);
    void continueOnHook();
    void settlePending();
    void endMedia();
    void stopStreamNow();
    void steer();
    void pump();
    void schedulePump();
    void watchReceive();

    Clock& m_clock;
    ModemPort m_port;
    line::LineEvents* m_events = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    SerialPort m_serial;
    std::unique_ptr<QSocketNotifier> m_notifier;
    ModemStream m_stream{*this};
    QString m_identity; // what the modem calls itself
    std::optional<VoiceFormat> m_format;
    bool m_open = false;
    bool m_unfit = false; // answers AT but is no voice modem: reads open, fails its close
    line::LineResult m_lastError = line::kLineOk;

    // Commands: one in flight, the rest waiting.
    std::deque<Command> m_queue;
    std::optional<Command> m_pending;
    bool m_sync = false;        // a blocking command is running
    bool m_syncDone = false;
    bool m_syncOk = false;
    QList<QByteArray>* m_syncLines = nullptr;
    TaskId m_commandTimer = 0;

    // The call.
    bool m_call = false;
    bool m_answering = false;
    bool m_connected = false;
    int m_ringCount = 0;
    TaskId m_giveUpTask = 0;
    TaskId m_callerIdTask = 0;
    CallerIdReport m_report;
    line::CallerId m_callerId;
    bool m_digits = false;
    Stream m_streamState = Stream::None;
    bool m_goOnHook = false; // the caller hung up: end the stream and go on hook when the modem is free

    // The player: the list as line sound, streamed without gaps between files.
    std::vector<PcmSound> m_list;
    bool m_loop = false;
    bool m_playing = false;
    size_t m_clipIndex = 0;
    size_t m_clipOffset = 0;
    qint64 m_playStartMs = -1; // when the first sample left (the pacing origin)
    qint64 m_samplesSent = 0;
    bool m_listEnded = false;
    QByteArray m_outBuf;       // encoded, shielded, not yet taken by the port
    TaskId m_pumpTask = 0;
    TaskId m_watchTask = 0;
    qint64 m_lastReadMs = 0; // the modem streams all the time while receiving

    // The recorder.
    RecordingFile m_recorder;
    std::optional<VoiceDecoder> m_decoder;
    std::vector<int16_t> m_decoded;
};

} // namespace platform::modem
