#pragma once

#include <QString>

namespace platform::sip {

// A private scratch folder of the SIP line, removed when it goes. While its run lives it holds a lock
// on a file inside it, so the next start can tell a folder of a run that ended without its shut-down
// (a crash, a kill) from one of a run still going, and removes only the former.
class ScratchFolder {
public:
    // Made in the user's runtime folder when there is one, else in the temporary folder.
    enum class Place { Runtime, Temporary };
    explicit ScratchFolder(Place place);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }

    // Removes the scratch folders that runs which are no longer alive left behind; returns how many.
    static int removeLeftovers();

private:
    QString m_path;
    int m_lock = -1;
};

} // namespace platform::sip
