#include "platform/line/SimulatedLineServer.h"

#include <QDir>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::line {

namespace {
// A call script with a minute of speech is well below this; anything larger is not a caller.
constexpr qsizetype kMaxRequestBytes = 32 * 1024 * 1024;
} // namespace

bool makePrivateFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    QDir().mkpath(QFileInfo(folder).absolutePath());
    ::mkdir(path.constData(), 0700);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return (st.st_mode & 0777) == 0700 || ::chmod(path.constData(), 0700) == 0;
}

SimulatedLineServer::SimulatedLineServer(Clock& clock, SimulatedLine& line, QString folder)
    : m_clock(clock), m_line(line), m_folder(std::move(folder))
{
    std::weak_ptr<bool> alive = m_alive;
    m_line.addActionObserver([this, alive](const QString& action) {
        if (!alive.expired())
            lineAction(action);
    });
    if (m_line.isOpen())
        listen();
}

SimulatedLineServer::~SimulatedLineServer()
{
    *m_alive = false;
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
    if (action == QLatin1String("line open"))
        listen();
    else if (action == QLatin1String("line closed"))
        stopListening();
    if (m_call && !m_call->isFinished()) {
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
        if (m_client) {
            s->write(QJsonDocument(QJsonObject{{"end", "the line is busy with another call"}}).toJson(QJsonDocument::Compact) + '\n');
            s->disconnectFromServer();
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            continue;
        }
        m_client = s;
        m_buffer.clear();
        connect(s, &QLocalSocket::readyRead, this, &SimulatedLineServer::readRequest);
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    }
}

void SimulatedLineServer::readRequest()
{
    if (!m_client || m_call)
        return;
    m_buffer += m_client->readAll();
    if (m_buffer.size() > kMaxRequestBytes) {
        m_client->abort();
        return;
    }
    const qsizetype end = m_buffer.indexOf('\n');
    if (end < 0)
        return;
    const QJsonObject request = QJsonDocument::fromJson(m_buffer.left(end)).object();
    m_buffer.clear();
    if (!request.contains("call")) {
        send({{"end", "not a call"}});
        m_client->disconnectFromServer();
        return;
    }
    m_call = std::make_unique<ScriptedCall>(
        m_clock, m_line, CallScript::fromJson(request["call"].toObject()),
        [this](const QString& what) { send({{"event", what}}); }, [this] { callFinished(); });
    m_call->start();
}

void SimulatedLineServer::send(const QJsonObject& message)
{
    if (m_client)
        m_client->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

void SimulatedLineServer::callFinished()
{
    const PcmSound heard = m_line.heardByCaller();
    send({{"heard", QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(heard.samples.data()),
                                                   qsizetype(heard.samples.size() * 2))
                                            .toBase64())}});
    send({{"end", "call over"}});
    if (m_client) {
        m_client->flush();
        m_client->disconnectFromServer();
    }
    // Dropped from the event loop: this runs inside the call's own handler.
    std::weak_ptr<bool> alive = m_alive;
    m_clock.schedule(0, [this, alive] {
        if (!alive.expired())
            m_call.reset();
    });
}

} // namespace platform::line
