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
// local socket in a folder only the user can enter (0700, socket 0600) while the line is open,
// takes one call script per connection, and sends back every line event and, at the end, what the
// caller heard.
//
// Protocol: newline-separated JSON objects. Client: {"call": <CallScript>}. Server: {"event": text}
// for each event, then {"heard": <base64 line PCM>} and {"end": reason}.
class SimulatedLineServer final : public QObject {
public:
    SimulatedLineServer(Clock& clock, SimulatedLine& line, QString folder = defaultFolder());
    ~SimulatedLineServer() override;

    // $XDG_RUNTIME_DIR/orvanto (the user's runtime folder when it is not set).
    static QString defaultFolder();
    static QString socketName() { return QStringLiteral("line.sock"); }
    QString socketPath() const;
    bool isListening() const;

private:
    void lineAction(const QString& action);
    void listen();
    void stopListening();
    void accept();
    void readRequest();
    void send(const QJsonObject& message);
    void callFinished();

    Clock& m_clock;
    SimulatedLine& m_line;
    QString m_folder;
    QLocalServer* m_server = nullptr;
    QPointer<QLocalSocket> m_client;
    QByteArray m_buffer;
    std::unique_ptr<ScriptedCall> m_call;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Makes folder (and its parents) and ensures it is a real folder of this user with mode 0700.
bool makePrivateFolder(const QString& folder);

} // namespace platform::line
