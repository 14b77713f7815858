#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace shell {

// One running instance per user: a lock file in the runtime folder. A lock left by a process that
// no longer runs is taken over.
class SingleInstance {
public:
    // lockPath: empty means orvanto.lock in the user's runtime folder.
    explicit SingleInstance(const QString& lockPath = {});
    // True when this process now holds the lock (or already did): no other instance runs.
    bool acquire();
    void release();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace shell
