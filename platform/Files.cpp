/*
 * Looks up, reads, appends to, copies and replaces files for callers whose spelling of a path may
 * differ in case from the one on disk. Lookup starts in findExisting, which walks the path one
 * component at a time; resolve falls back to the given spelling so that new files can be created.
 * copyDurably and renameOver use their paths exactly as given. The durable writers share writeAll
 * for the bytes and syncFolderOf for the directory entry, and they flush data before a name is
 * made durable. Nothing is kept between calls.
 */
#include "platform/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString Files::executableFolder() { return QCoreApplication::applicationDirPath(); }

QString Files::join(const QString& folder, const QString& name)
{
    QString tail = name;
    tail.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Leading separators go, so joining "/a" with "\b\c.gif" gives "/a/b/c.gif"; with an empty
    // folder the result is the relative "b/c.gif".
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    if (folder.isEmpty())
        return tail;
    return folder.endsWith(QLatin1Char('/')) ? folder + tail : folder + QLatin1Char('/') + tail;
}

std::optional<QString> Files::findExisting(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    if (QFileInfo::exists(path))
        return path;
    // The walk starts at the root and compares against directory listings without "." and "..", so
    // the path must be absolute and cleaned first.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    for (const QString& part : parts) {
        const QString exact = Files::join(current, part);
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        QDir dir(current);
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QString match;
        for (const QString& entry : entries) {
            // If several entries differ only in case and none has the exact spelling, the first
            // one listed is taken.
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        if (match.isEmpty())
            return std::nullopt;
        // The spelling on disk is carried on: "/data/a.wav" can come back as "/Data/A.WAV".
        current = Files::join(current, match);
    }
    return current;
}

// When one component is missing, the whole path comes back as given, including the case of folders
// that do exist.
QString Files::resolve(const QString& path) { return findExisting(path).value_or(path); }

QStringList Files::listPattern(const QString& folder, const QString& pattern)
{
    const auto dirPath = findExisting(folder);
    if (!dirPath)
        return {};
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion),
                                QRegularExpression::CaseInsensitiveOption);
    // The wildcard is converted without anchors and wrapped here, so the whole name has to match:
    // "*.wav" takes "A.WAV" but not "a.wav.bak".
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(re.pattern()), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& name : QDir(*dirPath).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (anchored.match(name).hasMatch())
            out << name;
    }
    return out;
}

bool Files::appendLines(const QString& path, const QStringList& lines)
{
    QFile file(resolve(path));
    // A file that may be appended to but not read gets its lines as they are.
    const bool readable = file.open(QIODevice::ReadWrite | QIODevice::Append);
    if (!readable && !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray bytes;
    if (readable && file.size() > 0) {
        char last = 0;
        // Append mode sends writes to the end wherever the read position is, so looking at the
        // last byte does not disturb the write below.
        if (!file.seek(file.size() - 1) || file.read(&last, 1) != 1)
            return false;
        if (last != '\n')
            bytes += "\r\n";
    }
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    // The flush comes first in the result so that it runs even after a short write; both must
    // succeed.
    const bool ok = file.write(bytes) == bytes.size();
    return file.flush() && ok;
}

QList<QByteArray> Files::readRawLines(const QString& path)
{
    const auto found = findExisting(path);
    if (!found)
        return {};
    QFile file(*found);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < all.size()) {
        const qsizetype end = all.indexOf('\n', from);
        // The newline stays with its line: "a\r\nb" gives "a\r\n" and "b", so joining the list
        // restores the file's bytes.
        const qsizetype next = end < 0 ? all.size() : end + 1;
        lines << all.mid(from, next - from);
        from = next;
    }
    return lines;
}

namespace {
// write may take only part of the data, or be interrupted by a signal before taking any, so the
// loop continues from what was accepted. A size of 0 succeeds without a call.
bool writeAll(int fd, const char* data, qsizetype size)
{
    qsizetype written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size_t(size - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += n;
    }
    return true;
}

// A new or renamed file is an entry in its folder, which needs its own flush. This is best effort:
// callers are not told when it fails.
void syncFolderOf(const QString& path)
{
    const int dirFd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}
} // namespace

bool Files::renameOver(const QString& from, const QString& to)
{
    // rename works only within one file system; across two it fails and from stays where it was.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    syncFolderOf(to);
    return true;
}

bool Files::copyDurably(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray toName = QFile::encodeName(to);
    // O_EXCL refuses an existing name, so the unlink after a failure can only hit the file created
    // here.
    const int fd = ::open(toName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    while (ok && !source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        // A failed read also yields an empty block, so the error state is checked before writing.
        ok = source.error() == QFileDevice::NoError && writeAll(fd, block.constData(), block.size());
    }
    // fsync and close stand before "&& ok" so that they run after an earlier failure too;
    // otherwise the descriptor would leak.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(toName.constData());
        return false;
    }
    syncFolderOf(to);
    return true;
}

QStringList Files::readLines(const QString& path)
{
    const auto found = findExisting(path);
    if (!found)
        return {};
    QFile file(*found);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting "a\nb\n" leaves an empty third item, which is no line. An empty file likewise ends
    // up as an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    return lines;
}

bool Files::replaceAtomically(const QString& path, const QByteArray& content, const QString& scratchPath)
{
    // Resolving first makes an existing file with other case the target, instead of creating a
    // second file beside it.
    const QString target = resolve(path);
    QString scratch = scratchPath;
    if (scratch.isEmpty()) {
        const QFileInfo info(target);
        // The scratch file sits in the target's folder because rename cannot cross file systems:
        // "/x/a.ini" uses "/x/.a.ini.new".
        scratch = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".new");
    }
    scratch = resolve(scratch);
    QFile::remove(scratch);
    const QByteArray scratchName = QFile::encodeName(scratch);
    const int fd = ::open(scratchName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat old {};
    // Without an existing target the mode stays 0644 as reduced by the umask.
    if (::stat(QFile::encodeName(target).constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    const bool ok = writeAll(fd, content.constData(), content.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(scratchName.constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(scratch);
        return false;
    }
    // Make the rename itself durable.
    syncFolderOf(target);
    return true;
}

QString Files::safeNamePart(const QString& text)
{
    // Characters are replaced one for one: "a/b" becomes "a_b" and ".." becomes "__", while dots
    // within a longer name stay and empty text stays empty.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control || c == QChar(0))
            out += QLatin1Char('_');
        else
            out += c;
    }
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out.fill(QLatin1Char('_'));
    return out;
}

QString Files::singleLine(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        // The two Unicode separators are not control characters, so they are tested by name. CR LF
        // becomes two blanks.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return out;
}

} // namespace platform
