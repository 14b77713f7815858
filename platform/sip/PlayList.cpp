#include "platform/sip/PlayList.h"

#include "platform/WavFile.h"
#include "platform/sip/WavTools.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace platform::sip {

namespace {

constexpr size_t kJoinedKept = 16; // lists kept joined; prompts of a dialogue come again and again

} // namespace

PlayList::PlayList(Clock& clock, std::function<void()> onDone) : m_clock(clock), m_onDone(std::move(onDone))
{
    m_silence = m_scratch.filePath(QStringLiteral("silence.wav"));
    writeSilence(m_silence, 1000);
}

PlayList::~PlayList()
{
    *m_alive = false;
    detach();
}

QString PlayList::prepared(const QString& path, bool* ok)
{
    *ok = false;
    if (!QFileInfo(path).isFile())
        return {};
    const WavInfo info = wavInfo(path);
    if (!info.valid || info.frames <= 0)
        return {};
    *ok = true;
    if (info.pcm16)
        return path;
    // Prompts come again in every call: convert each version of a file once.
    const QFileInfo fi(path);
    const QString key = fi.absoluteFilePath() + QLatin1Char('|') + QString::number(fi.size()) + QLatin1Char('|')
                        + QString::number(fi.lastModified().toMSecsSinceEpoch());
    if (const auto it = m_conversions.find(key); it != m_conversions.end())
        return it->second;
    const QString copy = m_scratch.filePath(QStringLiteral("converted-%1.wav").arg(m_conversions.size() + 1));
    *ok = convertToPcm16(path, copy);
    if (*ok)
        m_conversions.emplace(key, copy);
    return copy;
}

bool PlayList::load(const QStringList& entries)
{
    QStringList files;
    QList<qint64> durations;
    for (const QString& entry : entries) {
        bool ok = false;
        const QString path = prepared(entry, &ok);
        if (!ok)
            return false;
        files << path;
        durations << wavInfo(path).durationMs();
    }
    if (files.isEmpty())
        return false;
    stop();
    m_durationsMs = durations;
    m_files = joined(files);
    m_fileMs.clear();
    for (const QString& f : m_files)
        m_fileMs << wavInfo(f).durationMs();
    return true;
}

// A list of files of one format plays as one file: the caller hears no gap between them (a player
// opened anew for each file costs a frame or two of silence).
QStringList PlayList::joined(const QStringList& files)
{
    if (files.size() < 2)
        return files;
    const WavInfo first = wavInfo(files.front());
    QString key;
    for (const QString& f : files) {
        const WavInfo info = wavInfo(f);
        if (!info.pcm16 || info.sampleRate != first.sampleRate || info.channels != first.channels)
            return files;
        const QFileInfo fi(f);
        key += fi.absoluteFilePath() + QLatin1Char('|') + QString::number(fi.size()) + QLatin1Char('|') +
               QString::number(fi.lastModified().toMSecsSinceEpoch()) + QLatin1Char('\n');
    }
    for (auto it = m_joined.begin(); it != m_joined.end(); ++it)
        if (it->first == key && QFileInfo::exists(it->second))
            return {it->second};
    const QString out = m_scratch.filePath(QStringLiteral("joined-%1.wav").arg(++m_joinedCount));
    if (!platform::WavFile::join(files, out))
        return files;
    m_joined.emplace_back(key, out);
    if (m_joined.size() > kJoinedKept) {
        QFile::remove(m_joined.front().second);
        m_joined.erase(m_joined.begin());
    }
    return {out};
}

void PlayList::setLoop(bool loop)
{
    m_loop = loop;
    // A player that repeats the list by itself ends it after this pass, or goes on doing so.
    if (m_repeating && m_player && m_playing)
        m_repeating = m_player->setRepeat(loop) && loop;
}

void PlayList::attach(InCallPlayer* player)
{
    m_player = player;
    if (!m_player)
        return;
    m_player->onEndOfFile = [this, alive = std::weak_ptr<bool>(m_alive)] {
        // The stack must not reopen its player inside its own end-of-file callback: defer.
        const quint64 generation = m_generation;
        m_clock.schedule(0, [this, alive, generation] {
            if (!alive.expired() && generation == m_generation)
                endOfFile();
        });
    };
    if (m_playing)
        openCurrent();
    else
        startSilence();
}

void PlayList::detach()
{
    if (m_player) {
        ++m_generation;
        m_player->close();
        m_player->onEndOfFile = nullptr;
    }
    m_player = nullptr;
    m_silent = false;
    m_repeating = false;
    m_playing = false;
}

bool PlayList::play()
{
    if (m_files.isEmpty())
        return false;
    m_index = 0;
    m_playing = true;
    if (m_player)
        openCurrent();
    return true;
}

void PlayList::stop()
{
    if (!m_playing)
        return;
    m_playing = false;
    startSilence();
}

void PlayList::openCurrent()
{
    ++m_generation;
    m_silent = false;
    m_repeating = false;
    m_player->close();
    if (m_player->open(m_files.at(m_index)) && m_player->start()) {
        // A looped list of one file (or joined into one) goes round with no gap where the player can.
        m_repeating = m_loop && m_files.size() == 1 && m_player->setRepeat(true);
        if (!m_repeating)
            m_player->expectEndAfter(m_fileMs.at(m_index));
        return;
    }
    // A file that will not play counts as played (later, not inside this call).
    if (m_player->onEndOfFile)
        m_player->onEndOfFile();
}

void PlayList::endOfFile()
{
    if (!m_player)
        return;
    if (m_silent) {
        startSilence();
        return;
    }
    if (!m_playing)
        return;
    if (++m_index < m_files.size()) {
        openCurrent();
        return;
    }
    if (m_loop) {
        m_index = 0;
        openCurrent();
        return;
    }
    m_playing = false;
    startSilence();
    if (m_onDone)
        m_onDone();
}

void PlayList::startSilence()
{
    if (!m_player)
        return;
    ++m_generation;
    m_repeating = false;
    m_player->close();
    m_silent = m_player->open(m_silence) && m_player->start();
    if (m_silent)
        m_player->setRepeat(true); // a player that cannot reopens it at each end
}

} // namespace platform::sip
