#include "shell/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace shell {

SingleInstance::SingleInstance(const QString& lockPath) : m_path(lockPath)
{
    if (m_path.isEmpty()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (folder.isEmpty())
            folder = QDir::tempPath();
        m_path = folder + QStringLiteral("/orvanto.lock");
    }
    m_lock = std::make_unique<QLockFile>(m_path);
    // Never stale by age: a lock is stale only when its process is gone.
    m_lock->setStaleLockTime(0);
}

bool SingleInstance::acquire()
{
    if (m_lock->isLocked())
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return m_lock->tryLock(0);
}

void SingleInstance::release() { m_lock->unlock(); }

} // namespace shell
