#include "records/RecordFiles.h"

#include "platform/Files.h"

#include <QFile>

namespace records {

QString fileIn(const QString& folder, const QString& name)
{
    return platform::Files::resolve(platform::Files::join(folder, name));
}

bool removeLinesHolding(const QString& path, const QString& scratchPath, const QString& number)
{
    QFile::remove(scratchPath);
    // A file that is there but cannot be read is left alone rather than replaced by an empty one.
    if (const auto existing = platform::Files::findExisting(path)) {
        QFile probe(*existing);
        if (!probe.open(QIODevice::ReadOnly))
            return false;
    }
    QByteArray kept;
    for (const QString& line : platform::Files::readLines(path)) {
        if (!holds(line, number))
            kept += line.toUtf8() + "\r\n";
    }
    return platform::Files::replaceAtomically(path, kept, scratchPath);
}

} // namespace records
