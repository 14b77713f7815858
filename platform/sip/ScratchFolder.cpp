/*
 * Makes a uniquely named folder, keeps an flock on a file in it, and deletes the folder on
 * destruction. The kernel drops that lock when its process dies, so removeLeftovers() tests a
 * folder by trying to take the lock itself. Maker and sweep must agree on the prefix, the lock's
 * name and the possible roots.
 */
#include "platform/sip/ScratchFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::sip {

namespace {

constexpr const char* kPrefix = "orvanto-sip-";
constexpr const char* kLockName = ".lock";
// A folder this young may be one another run has just made and not yet locked.
constexpr qint64 kYoungestLeftoverMs = 30000;

QString runtimeRoot()
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return root.isEmpty() ? QDir::tempPath() : root;
}

QString rootOf(ScratchFolder::Place place)
{
    return place == ScratchFolder::Place::Runtime ? runtimeRoot() : QDir::tempPath();
}

} // namespace

ScratchFolder::ScratchFolder(Place place)
{
    // mkdtemp writes the chosen name over the six X's in place, so the pattern must be writable
    // and holds the real path afterwards.
    QByteArray pattern = QFile::encodeName(rootOf(place) + QLatin1Char('/') + QLatin1String(kPrefix) +
                                           QStringLiteral("XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return;
    const QString path = QFile::decodeName(pattern);
    // O_CLOEXEC because an flock lasts while any copy of the descriptor is open: a child process
    // that inherited it would keep the folder looking alive after this run had died.
    m_lock = ::open(QFile::encodeName(path + QLatin1Char('/') + QLatin1String(kLockName)).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lock < 0 || ::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        if (m_lock >= 0)
            ::close(m_lock);
        m_lock = -1;
        QDir(path).removeRecursively();
        return;
    }
    m_path = path;
}

ScratchFolder::~ScratchFolder()
{
    // Delete before unlocking, or a sweep in another run could take the folder for a leftover
    // meanwhile.
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
    if (m_lock >= 0)
        ::close(m_lock);
}

int ScratchFolder::removeLeftovers()
{
    int removed = 0;
    QStringList roots{runtimeRoot(), QDir::tempPath()};
    roots.removeDuplicates();
    // Without a lock file, a folder changed 12000 ms before this moment is left alone, one changed
    // 45000 ms before it is removed.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString& root : roots) {
        const QFileInfoList folders = QDir(root).entryInfoList({QLatin1String(kPrefix) + QLatin1Char('*')},
                                                                QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo& folder : folders) {
            // Only our own, real folders: never follow a link someone put there.
            if (folder.isSymLink() || folder.ownerId() != ::getuid())
                continue;
            const QString lockPath = folder.absoluteFilePath() + QLatin1Char('/') + QLatin1String(kLockName);
            const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0) {
                // No lock at all: a folder of an older run, or one that is being made right now.
                if (folder.lastModified().toUTC().msecsTo(now) < kYoungestLeftoverMs)
                    continue;
            } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd); // its run is alive
                continue;
            }
            // The lock taken above is held until the removal is over.
            if (QDir(folder.absoluteFilePath()).removeRecursively())
                ++removed;
            if (fd >= 0)
                ::close(fd);
        }
    }
    return removed;
}

} // namespace platform::sip
