/*
 * Turns a file path into a shared block of samples and gives it to the audio object. open() finds
 * the sound among the recent ones or reads it, and start() passes it on unlooped. poll(), called
 * from outside, turns an end reported by the audio object into onEndOfFile.
 */
#include "platform/sip/CallAudioPlayer.h"

#include "platform/WavFile.h"

#include <QDateTime>
#include <QFileInfo>

namespace platform::sip {

namespace {

constexpr size_t kRecentKept = 4;

// Size and modification time join the path, so a file changed under the same name is read anew.
QString versionOf(const QFileInfo& fi)
{
    return fi.absoluteFilePath() + QLatin1Char('|') + QString::number(fi.size()) + QLatin1Char('|')
           + QString::number(fi.lastModified().toMSecsSinceEpoch());
}

} // namespace

bool CallAudioPlayer::open(const QString& path)
{
    m_open.reset();
    const QFileInfo fi(path);
    if (!fi.isFile())
        return false;
    const QString version = versionOf(fi);
    for (const auto& [v, sound] : m_recent)
        if (v == version) {
            m_open = sound;
            return true;
        }
    auto sound = WavFile::readAsLineSound(path);
    if (!sound || sound->samples.empty())
        return false;
    m_open = std::make_shared<const std::vector<int16_t>>(std::move(sound->samples));
    m_recent.emplace_back(version, m_open);
    // Drops the sound read earliest, as a hit above does not move its entry; m_open keeps its own
    // share.
    if (m_recent.size() > kRecentKept)
        m_recent.pop_front();
    return true;
}

bool CallAudioPlayer::start()
{
    if (!m_open)
        return false;
    m_audio->play(m_open, false);
    return true;
}

void CallAudioPlayer::close()
{
    m_audio->stop();
}

bool CallAudioPlayer::setRepeat(bool repeat)
{
    m_audio->setRepeat(repeat);
    return true;
}

void CallAudioPlayer::poll()
{
    if (m_audio->takeEnd() && onEndOfFile)
        onEndOfFile();
}

} // namespace platform::sip
