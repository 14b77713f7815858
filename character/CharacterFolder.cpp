/*
 * Locates the character folder and tops it up with the shipped characters. An empty path stands
 * for an unknown system folder, and seed copies nothing when given one.
 */
#include "character/CharacterFolder.h"

#include "platform/Files.h"

#include <QDir>
#include <QFile>

namespace character {

QString CharacterFolder::path(const QString& systemFolder)
{
    if (systemFolder.isEmpty())
        return {};
    return systemFolder + QStringLiteral("/msagent/chars");
}

int CharacterFolder::seed(const QString& programFolder, const QString& characterFolder)
{
    if (characterFolder.isEmpty() || programFolder.isEmpty())
        return 0;
    const QString shipped = programFolder + QStringLiteral("/characters");
    int copied = 0;
    for (const QString& name : platform::Files::listPattern(shipped, QStringLiteral("*.acs"))) {
        // A character already there is left as it is, so another run neither overwrites it nor
        // counts it.
        if (platform::Files::exists(platform::Files::join(characterFolder, name)))
            continue;
        QDir().mkpath(characterFolder);
        // Copied under a scratch name first, so a half-copied character is never seen.
        const QString target = characterFolder + QLatin1Char('/') + name;
        const QString scratch = target + QStringLiteral(".part");
        // QFile::copy refuses to overwrite, so a leftover scratch file would make the copy fail.
        QFile::remove(scratch);
        if (QFile::copy(shipped + QLatin1Char('/') + name, scratch) && QFile::rename(scratch, target))
            ++copied;
        else
            QFile::remove(scratch);
    }
    return copied;
}

} // namespace character
