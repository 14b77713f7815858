#include "records/RecordFiles.h"

#include "platform/Files.h"

#include <QFile>

namespace records {

QString fileIn(const QString& folder, const QString& name)
{
    return platform::Files::resolve(platform::Files::join(folder, name));
}

bool removeLines(const QString& path, const QString& scratchPath, const std::function<bool(const QString&)>& drop)
{
    QFile::remove(scratchPath);
    // A file that is there but cannot be read is left alone rather than replaced by an empty one.
    if (const auto existing = platform::Files::findExisting(path)) {
        QFile probe(*existing);
        if (!probe.open(QIODevice::ReadOnly))
            return false;
    }
    QByteArray kept;
    for (const QByteArray& raw : platform::Files::readRawLines(path)) {
        QByteArray bare = raw;
        if (bare.endsWith('\n'))
            bare.chop(1);
        if (bare.endsWith('\r'))
            bare.chop(1);
        if (!drop(QString::fromUtf8(bare)))
            kept += raw;
    }
    return platform::Files::replaceAtomically(path, kept, scratchPath);
}

} // namespace records
