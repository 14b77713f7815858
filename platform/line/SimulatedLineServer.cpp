/*
 * Runs the server side of a scripted call: a client's request line becomes a ScriptedCall on the
 * line, and the line's actions go back to the client as JSON. The actions "line open" and "line
 * closed" also start and stop the listening socket, through lineAction(). accept() takes a client,
 * readRequest() parses its request and starts the call, and callFinished() sends the closing
 * messages and lets the client go. The client and the call may end in either order, so the code
 * tests m_client and callUp() separately.
 */
#include "platform/line/SimulatedLineServer.h"

#include <QDir>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::line {

bool makePrivateFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    QDir().mkpath(QFileInfo(folder).absolutePath());
    ::mkdir(path.constData(), 0700);
    struct stat st {};
    // lstat() does not follow a symbolic link, so a link at this path is refused even when it
    // points to a folder. It also stands in for the result of mkdir(), which fails normally when
    // the folder exists.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return (st.st_mode & 0777) == 0700 || ::chmod(path.constData(), 0700) == 0;
}

SimulatedLineServer::SimulatedLineServer(Clock& clock, SimulatedLine& line, QString folder)
    : m_clock(clock), m_line(line), m_folder(std::move(folder))
{
    // The observer may be called after this object is gone; the weak pointer has then expired and
    // the action is dropped.
    std::weak_ptr<bool> alive = m_alive;
    m_line.addActionObserver([this, alive](const QString& action) {
        if (!alive.expired())
            lineAction(action);
    });
    // A line that is already open may send no further "line open" to wait for, so listening starts
    // here.
    if (m_line.isOpen())
        listen();
}

SimulatedLineServer::~SimulatedLineServer()
{
    *m_alive = false;
    if (m_stopTask)
        m_clock.cancel(m_stopTask);
    stopListening();
}

QString SimulatedLineServer::defaultFolder()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime + QStringLiteral("/orvanto");
}

QString SimulatedLineServer::socketPath() const { return m_folder + QLatin1Char('/') + socketName(); }

bool SimulatedLineServer::isListening() const { return m_server && m_server->isListening(); }

void SimulatedLineServer::lineAction(const QString& action)
{
    if (action == QLatin1String("line open")) {
        // Reopened within the grace time: the pending stop is cancelled and the same socket goes
        // on, since listen() does nothing while already listening.
        if (m_stopTask)
            m_clock.cancel(m_stopTask);
        m_stopTask = 0;
        listen();
    } else if (action == QLatin1String("line closed") && !m_stopTask) {
        // The program closes and reopens its line after every call: a caller in that second is
        // told busy, not that no program is there.
        std::weak_ptr<bool> alive = m_alive;
        m_stopTask = m_clock.schedule(kReopenGraceMs, [this, alive] {
            if (alive.expired())
                return;
            m_stopTask = 0;
            if (!m_line.isOpen())
                stopListening();
        });
    }
    if (m_call && !m_call->isFinished()) {
        // Sent before the call sees the action, because the call may finish in there, and
        // callFinished() lets the client go.
        send({{"event", action}});
        m_call->lineAction(action);
    }
}

void SimulatedLineServer::listen()
{
    if (isListening() || !makePrivateFolder(m_folder))
        return;
    const QString path = socketPath();
    // A socket left by a program that died is removed; one that answers belongs to a running program.
    if (QFileInfo::exists(path)) {
        // The file alone does not tell whether a server is behind it, so a connection is tried for
        // up to 200 ms.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(200))
            return;
        QLocalServer::removeServer(path);
    }
    m_server = new QLocalServer(this);
    if (!m_server->listen(path)) {
        delete m_server;
        m_server = nullptr;
        return;
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    connect(m_server, &QLocalServer::newConnection, this, &SimulatedLineServer::accept);
}

void SimulatedLineServer::stopListening()
{
    if (!m_server)
        return;
    m_server->close(); // a caller already connected stays connected
    m_server->deleteLater();
    m_server = nullptr;
}

void SimulatedLineServer::accept()
{
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* s = m_server->nextPendingConnection();
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        // Busy covers a connected client, a call whose client has left but which has not finished,
        // and a call the line has from elsewhere.
        if (m_client || callUp() || m_line.callState() != SimulatedLine::CallState::None) {
            s->write(QJsonDocument(QJsonObject{{"end", "busy"}}).toJson(QJsonDocument::Compact) + '\n');
            s->disconnectFromServer();
            continue;
        }
        m_client = s;
        m_buffer.clear();
        // Qt reads no more from the socket than this ahead of us.
        s->setReadBufferSize(64 * 1024);
        connect(s, &QLocalSocket::readyRead, this, &SimulatedLineServer::readClient);
        // The socket is passed along so that clientGone() can ignore one that is no longer the
        // current client.
        connect(s, &QLocalSocket::disconnected, this, [this, s] { clientGone(s); });
        std::weak_ptr<bool> alive = m_alive;
        m_idleTask = m_clock.schedule(kRequestWaitMs, [this, alive] {
            if (alive.expired())
                return;
            m_idleTask = 0;
            if (m_client && !callUp())
                refuse(QStringLiteral("no request within 10 seconds"));
        });
    }
}

void SimulatedLineServer::cancelIdle()
{
    if (m_idleTask)
        m_clock.cancel(m_idleTask);
    m_idleTask = 0;
}

void SimulatedLineServer::readClient()
{
    if (!m_client)
        return;
    if (!callUp()) {
        readRequest();
        return;
    }
    // A caller says nothing more once the call is placed: read and drop it.
    while (m_client && m_client->bytesAvailable() > 0)
        m_client->skip(m_client->bytesAvailable());
}

void SimulatedLineServer::readRequest()
{
    while (m_client && !callUp()) {
        // One byte over the limit is let in: it makes room for the newline after a request of
        // exactly the limit, and without a newline it shows that the request is too large.
        const qint64 room = CallRequestLimits::kMaxRequestBytes + 1 - m_buffer.size();
        const QByteArray chunk = m_client->read(std::min<qint64>(room, 64 * 1024));
        if (chunk.isEmpty())
            return;
        // Only the new bytes are searched; the earlier ones are known to hold no newline.
        const qsizetype searchFrom = m_buffer.size();
        m_buffer += chunk;
        const qsizetype end = m_buffer.indexOf('\n', searchFrom);
        if (end < 0) {
            if (m_buffer.size() > CallRequestLimits::kMaxRequestBytes)
                refuse(QStringLiteral("the request is too large"));
            continue;
        }
        QString why;
        auto script = parseCallRequest(m_buffer.left(end), &why);
        m_buffer.clear();
        m_buffer.squeeze();
        if (!script) {
            refuse(why);
            return;
        }
        cancelIdle();
        // The line may have changed since accept(), as the client has up to 10 seconds to send its
        // request.
        if (!m_line.isOpen() || m_line.callState() != SimulatedLine::CallState::None) {
            send({{"end", "busy"}});
            dropClient();
            return;
        }
        m_call = std::make_unique<ScriptedCall>(
            m_clock, m_line, std::move(*script), [this](const QString& what) { send({{"event", what}}); },
            [this] { callFinished(); });
        m_call->start();
        readClient(); // whatever came after the request
    }
}

void SimulatedLineServer::refuse(const QString& reason)
{
    send({{"end", QStringLiteral("refused: ") + reason}});
    dropClient();
}

// The client is let go: what was written to it still goes out, nothing more is read.
void SimulatedLineServer::dropClient()
{
    cancelIdle();
    m_buffer.clear();
    m_buffer.squeeze();
    if (QLocalSocket* s = m_client.data()) {
        m_client = nullptr;
        // Our handlers go first, so nothing this socket still signals reaches us. Its own link to
        // deleteLater stays, as the receiver there is the socket.
        disconnect(s, nullptr, this, nullptr);
        s->flush();
        s->disconnectFromServer();
    }
}

void SimulatedLineServer::clientGone(QLocalSocket* socket)
{
    if (socket != m_client.data())
        return;
    m_client = nullptr;
    cancelIdle();
    m_buffer.clear();
    m_buffer.squeeze();
    // The caller put the phone down.
    if (m_call && !m_call->isFinished())
        m_call->callerGone();
}

void SimulatedLineServer::send(const QJsonObject& message)
{
    if (!m_client)
        return;
    if (m_client->bytesToWrite() > kMaxUnreadBytes) {
        // A caller who does not listen is gone.
        QLocalSocket* s = m_client.data();
        // abort() may already have led to clientGone() through the disconnected signal; the second
        // call then finds m_client empty and returns.
        s->abort();
        clientGone(s);
        return;
    }
    m_client->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

void SimulatedLineServer::callFinished()
{
    if (m_call && m_call->placed()) {
        const PcmSound heard = m_line.heardByCaller();
        send({{"heard", pcmToBase64(heard)}});
        send({{"end", "call over"}});
    } else {
        send({{"end", "busy"}});
    }
    dropClient();
    // Dropped from the event loop: this runs inside the call's own handler.
    std::weak_ptr<bool> alive = m_alive;
    m_clock.schedule(0, [this, alive] {
        // By now a new client may have put a new call in m_call; the finished test keeps that one.
        if (!alive.expired() && m_call && m_call->isFinished())
            m_call.reset();
    });
}

} // namespace platform::line
