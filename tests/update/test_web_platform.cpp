// The real transport against a web host on loopback, and the desktop's opener as a real process.
#include "platform/inet/QtHttpTransport.h"
#include "platform/web/XdgDesktopShell.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {
// A web host on loopback: a fixed head, then the body; an endless host sends its piece for ever,
// as fast as the client takes it.
class LoopbackHost {
public:
    QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    QByteArray body;
    bool endless = false;
    qint64 sent = 0;
    bool closed = false; // the client closed the connection
    static constexpr qint64 kMostSent = 64 * 1024 * 1024; // so a broken limit fails the test, not the machine

    LoopbackHost()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = m_server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                if (!s->readAll().contains("\r\n\r\n") || s->property("answered").toBool())
                    return;
                s->setProperty("answered", true);
                s->write(head);
                if (!endless) {
                    s->write(body);
                    s->disconnectFromHost();
                    return;
                }
                QObject::connect(s, &QTcpSocket::bytesWritten, s, [this, s] {
                    if (s->bytesToWrite() < 256 * 1024 && sent < kMostSent) {
                        sent += s->write(QByteArray(64 * 1024, 'x'));
                    }
                });
                sent += s->write(QByteArray(64 * 1024, 'x'));
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                closed = true;
                s->deleteLater();
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/versions.txt").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

struct Outcome {
    bool ok = false;
    QByteArray body;
};

std::optional<Outcome> fetch(platform::inet::QtHttpTransport& transport, const QString& url, qint64 maxBytes)
{
    std::optional<Outcome> outcome;
    platform::inet::HttpTransport::Handlers handlers;
    handlers.finished = [&outcome](bool ok, const QByteArray& body) { outcome = Outcome{ok, body}; };
    transport.get(url, maxBytes, std::move(handlers));
    QElapsedTimer watchdog;
    watchdog.start();
    while (!outcome && watchdog.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return outcome;
}
} // namespace

TEST(HttpTransport, AnswersWithinTheLimitArriveWholeAndLongerOnesAreRefused)
{
    platform::inet::QtHttpTransport transport;
    {
        LoopbackHost host;
        // Larger than the reply's read buffer, so the transfer is throttled and must still go on.
        for (int i = 0; i < 3000000; ++i)
            host.body += char('a' + i % 26);
        const auto whole = fetch(transport, host.url(), 3000000);
        ASSERT_TRUE(whole);
        EXPECT_TRUE(whole->ok);
        EXPECT_EQ(whole->body, host.body);

        const auto tooLong = fetch(transport, host.url(), 2999999);
        ASSERT_TRUE(tooLong);
        EXPECT_FALSE(tooLong->ok);
        EXPECT_TRUE(tooLong->body.isEmpty());
    }
    {
        // Announced too long: refused before the body is read.
        LoopbackHost host;
        host.head = "HTTP/1.0 200 OK\r\nContent-Length: 100000000\r\n\r\n";
        host.body = "short";
        const auto refused = fetch(transport, host.url(), 64 * 1024);
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->ok);
    }
    {
        // A host that never stops sending: the request ends soon after the limit.
        LoopbackHost host;
        host.endless = true;
        const auto endless = fetch(transport, host.url(), 64 * 1024);
        ASSERT_TRUE(endless) << "the endless answer was never cut off";
        EXPECT_FALSE(endless->ok);
        EXPECT_LT(host.sent, 16 * 1024 * 1024);
        EXPECT_TRUE(endless->body.isEmpty());
        // And the connection is closed, not left draining the endless answer.
        QElapsedTimer watchdog;
        watchdog.start();
        while (!host.closed && watchdog.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        EXPECT_TRUE(host.closed);
    }
    {
        LoopbackHost host;
        host.head = "HTTP/1.0 404 Not Found\r\n\r\n";
        host.body = "orvanto:9.9.9:";
        const auto missing = fetch(transport, host.url(), 64 * 1024);
        ASSERT_TRUE(missing);
        EXPECT_FALSE(missing->ok);
        EXPECT_TRUE(missing->body.isEmpty());
    }
}

TEST(HttpTransport, CanSpeakHttpsAsTheMakersAddressesDefaultTo)
{
    EXPECT_TRUE(QSslSocket::supportsSsl()) << "no TLS backend for Qt: install libssl3";
}

TEST(DesktopOpener, GetsTheAddressAsItsOneArgumentWithoutTheCallerWaiting)
{
    TempFolder folder;
    const QString seen = folder.file("seen");
    // An opener that takes its time, as one that waits for the browser does.
    const QString opener = folder.write("opener", ("#!/bin/sh\nsleep 2\nprintf '%s\\n' \"$#\" \"$1\" >'" + seen + ".part'\nmv '"
                                                   + seen + ".part' '" + seen + "'\n")
                                                      .toUtf8());
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::web::XdgDesktopShell desktop(opener);
    const QString address = "https://example.org/a b?x=1&y=\"2\";$(touch " + folder.file("ran") + ")";
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(desktop.openUrl(address), platform::web::DesktopShell::OpenResult::Opened);
    EXPECT_LT(took.elapsed(), 1000);
    for (int i = 0; i < 200 && !QFile::exists(seen); ++i)
        QThread::msleep(50);
    EXPECT_EQ(folder.read("seen"), "1\n" + address.toUtf8() + "\n");
    EXPECT_FALSE(QFile::exists(folder.file("ran")));

    // A program that cannot run is told, so the caller can keep running.
    const QString notAProgram = folder.write("orvantoupdate.exe", "MZ not for this system");
    QFile::setPermissions(notAProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(desktop.startProgram(notAProgram));
    EXPECT_FALSE(desktop.startProgram(folder.file("missing")));

    platform::web::XdgDesktopShell none(folder.file("no-such-opener"));
    EXPECT_EQ(none.openUrl(address), platform::web::DesktopShell::OpenResult::NoOpener);
}
