// orvanto-call: places a call on the simulated line of the running program and prints what happens.
#include "platform/WavFile.h"
#include "platform/line/ScriptedCall.h"
#include "platform/line/SimulatedLineServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QRegularExpression>


#include <cstdio>

using namespace platform;
using namespace platform::line;

namespace {

// Exit codes, as the README gives them.
enum Exit { kCallOver = 0, kUsage = 1, kNoProgram = 2, kProgramGone = 3, kRefused = 4, kBusy = 5 };

// Returns the code so that main() can report and leave in one statement.
int fail(const QString& text, int code = kUsage)
{
    std::fprintf(stderr, "orvanto-call: %s\n", qPrintable(text));
    return code;
}

// "SECONDS:REST" as given to --key and --talk.
bool splitTimed(const QString& value, qint64& atMs, QString& rest)
{
    // Only the first colon splits, so a file name may hold more: "1.5:a:b.wav" gives 1500 ms and
    // "a:b.wav".
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    bool ok = false;
    const double seconds = value.left(colon).toDouble(&ok);
    // Without a colon the position is -1 and left() gives the whole text, so "5" would pass as a
    // number; the colon test refuses it.
    if (colon <= 0 || !ok || seconds < 0)
        return false;
    atMs = qint64(seconds * 1000);
    rest = value.mid(colon + 1);
    return !rest.isEmpty();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvanto-call"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Places a call on the simulated line of the running Orvanto."));
    p.addHelpOption();
    p.addOptions({
        {"number", "Caller ID number.", "digits"},
        {"name", "Caller ID name.", "text"},
        {"withheld", "The caller withholds the number."},
        {"unavailable", "The caller's number is unavailable."},
        {"callerid-before-ring", "Send caller ID before the first ring (default: after it)."},
        {"rings", "Rings before the caller gives up (default 10).", "n", "10"},
        {"ring-interval", "Seconds between rings (default 3).", "s", "3"},
        {"key", "Press keys S seconds after the answer, e.g. 4:0123#; repeatable.", "S:KEYS"},
        {"talk", "Speak a WAV file S seconds after the answer; repeatable.", "S:FILE"},
        {"hangup", "Hang up S seconds after the answer (default: wait for the program).", "S"},
        {"save", "Save what the program played to the caller as a WAV file.", "FILE"},
        {"socket", "The program's line socket (default: $XDG_RUNTIME_DIR/orvanto/line.sock).", "PATH"},
    });
    p.process(app);

    CallScript script;
    const bool withheld = p.isSet("withheld"), unavailable = p.isSet("unavailable");
    // Caller ID is sent only when one of these four is given; --callerid-before-ring alone changes
    // nothing.
    if (p.isSet("number") || p.isSet("name") || withheld || unavailable) {
        script.sendCallerId = true;
        script.callerId = {p.value("number"), p.value("name"), withheld, unavailable};
        script.callerIdBeforeFirstRing = p.isSet("callerid-before-ring");
    }
    bool ok = true;
    script.maxRings = p.value("rings").toInt(&ok);
    if (!ok || script.maxRings < 1)
        return fail("--rings needs a number of 1 or more");
    script.ringIntervalMs = int(p.value("ring-interval").toDouble(&ok) * 1000);
    // Checked after the cut to whole milliseconds: 0.1 gives 100 and passes, 0.05 gives 50 and is
    // refused.
    if (!ok || script.ringIntervalMs < 100)
        return fail("--ring-interval needs seconds of 0.1 or more");
    for (const QString& v : p.values("key")) {
        CallScript::Keys k;
        // "4:" without keys is already refused by splitTimed(), so the pattern only has to find a
        // character that is not a key.
        if (!splitTimed(v, k.atMs, k.keys) || k.keys.contains(QRegularExpression("[^0-9*#]")))
            return fail("--key needs SECONDS:KEYS with keys from 0-9 * #: " + v);
        script.keys.push_back(k);
    }
    for (const QString& v : p.values("talk")) {
        qint64 at = 0;
        QString file;
        if (!splitTimed(v, at, file))
            return fail("--talk needs SECONDS:FILE: " + v);
        // The file is read here and its sound goes into the script, so the path is taken from this
        // command's folder, not the program's.
        auto sound = WavFile::readAsLineSound(file);
        if (!sound)
            return fail("not a PCM WAV file: " + file);
        script.talk.push_back({at, std::move(*sound)});
    }
    if (p.isSet("hangup")) {
        // Zero is allowed and means right at the answer; without the option hangUpAtMs keeps its
        // default.
        const double s = p.value("hangup").toDouble(&ok);
        if (!ok || s < 0)
            return fail("--hangup needs seconds");
        script.hangUpAtMs = qint64(s * 1000);
    }
    // Built from the server's own functions, so both sides agree on the path as long as they see
    // the same XDG_RUNTIME_DIR.
    const QString socketPath = p.isSet("socket") ? p.value("socket")
                                                 : SimulatedLineServer::defaultFolder() + '/' +
                                                       SimulatedLineServer::socketName();

    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(3000))
        return fail("no program has its simulated line open at " + socketPath, kNoProgram);
    const QByteArray request = callRequest(script);
    QString refusal;
    // The parser the server uses tries the request first, so a bad one is reported here without
    // being sent. It takes the line without its newline, which chopped(1) removes.
    if (!parseCallRequest(request.chopped(1), &refusal))
        return fail("the call cannot be placed: " + refusal, kUsage);
    socket.write(request);

    QElapsedTimer since;
    since.start();
    QByteArray buffer;
    int result = kProgramGone; // the program went away before the call was over
    // Runs on whatever has arrived, which may be part of a line or several lines; the unfinished
    // rest stays in buffer for the next run.
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] {
        buffer += socket.readAll();
        qsizetype nl;
        while ((nl = buffer.indexOf('\n')) >= 0) {
            // Text that is not a JSON object gives an empty object, which none of the branches
            // below takes.
            const QJsonObject m = QJsonDocument::fromJson(buffer.left(nl)).object();
            buffer.remove(0, nl + 1);
            if (m.contains("event")) {
                std::printf("[%6.1f s] %s\n", since.elapsed() / 1000.0, qPrintable(m["event"].toString()));
                std::fflush(stdout);
            } else if (m.contains("heard") && p.isSet("save")) {
                // The server sends this before "end", so the file is written before the exit
                // below.
                const PcmSound heard = pcmFromBase64(m["heard"].toString());
                if (!WavFile::write(p.value("save"), heard))
                    fail("could not write " + p.value("save"));
            } else if (m.contains("end")) {
                std::printf("[%6.1f s] end: %s\n", since.elapsed() / 1000.0, qPrintable(m["end"].toString()));
                std::fflush(stdout);
                const QString end = m["end"].toString();
                // Other texts, such as "refused: the request is too large", give exit code 4.
                result = end == QLatin1String("call over") ? kCallOver
                         : end == QLatin1String("busy")    ? kBusy
                                                           : kRefused;
                app.exit(result);
            }
        }
    });
    // After an "end" message result already holds its code; otherwise it is still kProgramGone.
    QObject::connect(&socket, &QLocalSocket::disconnected, [&] { app.exit(result); });
    const int code = app.exec();
    socket.disconnect(); // the socket's end signals "disconnected" after the locals its handlers use are gone
    return code;
}
