/*
 * Runs a Python modem emulator for the length of a test and collects the lines it prints. They are
 * taken in only while an event loop runs, so a test first waits until port() is no longer empty
 * and then opens its device there. The collected lines are never cleared: a step that is repeated
 * has to be awaited by a higher count(), as saw() stays true after the first.
 */
#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

// The voice-modem emulator (voice_modem_emulator.py beside this file) as a child process: commands
// go to its standard input, and what it saw the program do comes back as lines.
class EmulatedModem {
public:
    explicit EmulatedModem(const QString& dialect)
    {
        const QString script = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/voice_modem_emulator.py");
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            // canReadLine() leaves a half-received line in the process's buffer until the rest has
            // come.
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(QLatin1String("port ")))
                    m_port = line.mid(5);
                m_lines << line;
            }
        });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"), {QStringLiteral("-u"), script, QStringLiteral("--dialect"), dialect});
    }
    // The emulator gets two seconds to quit by itself before it is killed; the last wait takes in
    // its end.
    ~EmulatedModem()
    {
        send(QStringLiteral("quit"));
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    void send(const QString& command) { m_process.write((command + QLatin1Char('\n')).toUtf8()); }
    QString port() const { return m_port; }
    const QStringList& lines() const { return m_lines; }
    int count(const QString& line) const { return int(m_lines.count(line)); }
    bool saw(const QString& line) const { return m_lines.contains(line); }

private:
    QProcess m_process;
    QString m_port;
    QStringList m_lines;
};
