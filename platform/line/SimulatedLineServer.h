#pragma once

#include "platform/Clock.h"
#include "platform/line/ScriptedCall.h"
#include "platform/line/SimulatedLine.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace platform::line {

// Lets the companion command place calls on the running program's simulated line. It listens on a
// local socket in a folder only the user can enter (0700, socket 0600) while the line is open (and
// through the short close after each call), takes one call script per connection, and sends back
// every line event and, at the end, what the caller heard.
//
// Protocol: newline-separated JSON objects. Client: {"call": <CallScript>}. Server: {"event": text}
// for each event, then {"heard": <base64 line PCM>} and {"end": "call over"}; or only {"end":
// "busy"} (another call is on the line) or {"end": "refused: <reason>"} (no call in the request).
//
// One caller at a time: the connection is the call, so a client that goes away hangs up. A client
// must send its request within 10 seconds; its request is bounded (CallRequestLimits), and what it
// sends after it is read and dropped, so nothing a client sends or fails to read piles up here.
class SimulatedLineServer final : public QObject {
public:
    SimulatedLineServer(Clock& clock, SimulatedLine& line, QString folder = defaultFolder());
    ~SimulatedLineServer() override;

    // $XDG_RUNTIME_DIR/orvanto (the user's runtime folder when it is not set).
    static QString defaultFolder();
    static QString socketName() { return QStringLiteral("line.sock"); }
    // The program is ending: the socket goes at once, without the grace between two calls.
    void shutDown() { stopListening(); }
    static constexpr qint64 kRequestWaitMs = 10'000;
    static constexpr qint64 kReopenGraceMs = 5'000;
    // A client that lets more than this of the call's events go unread is gone.
    static constexpr qint64 kMaxUnreadBytes = 1024 * 1024;
    QString socketPath() const;
    bool isListening() const;

private:
    void lineAction(const QString& action);
    void listen();
    void stopListening();
    void accept();
    void readClient();
    void readRequest();
    void refuse(const QString& reason);
    void clientGone(QLocalSocket* socket);
    void dropClient();
    void send(const QJsonObject& message);
    void callFinished();
    void cancelIdle();
    bool callUp() const { return m_call && !m_call->isFinished(); }

    Clock& m_clock;
    SimulatedLine& m_line;
    QString m_folder;
    QLocalServer* m_server = nullptr;
    QPointer<QLocalSocket> m_client;
    QByteArray m_buffer;
    TaskId m_idleTask = 0;
    TaskId m_stopTask = 0;
    std::unique_ptr<ScriptedCall> m_call;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Makes folder (and its parents) and ensures it is a real folder of this user with mode 0700.
bool makePrivateFolder(const QString& folder);

} // namespace platform::line
