#include "platform/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

QString Files::executableFolder() { return QCoreApplication::applicationDirPath(); }

QString Files::join(const QString& folder, const QString& name)
{
    QString tail = name;
    tail.replace(QLatin1Char('\\'), QLatin1Char('/'));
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
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        if (match.isEmpty())
            return std::nullopt;
        current = Files::join(current, match);
    }
    return current;
}

QString Files::resolve(const QString& path) { return findExisting(path).value_or(path); }

QStringList Files::listPattern(const QString& folder, const QString& pattern)
{
    const auto dirPath = findExisting(folder);
    if (!dirPath)
        return {};
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(re.pattern()), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& name : QDir(*dirPath).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (anchored.match(name).hasMatch())
            out << name;
    }
    return out;
}

bool Files::appendLine(const QString& path, const QString& line)
{
    QFile file(resolve(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = line.toUtf8() + "\r\n";
    const bool ok = file.write(bytes) == bytes.size();
    return file.flush() && ok;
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
    const QString target = resolve(path);
    QString scratch = scratchPath;
    if (scratch.isEmpty()) {
        const QFileInfo info(target);
        scratch = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".new");
    }
    scratch = resolve(scratch);
    QFile::remove(scratch);
    const QByteArray scratchName = QFile::encodeName(scratch);
    const int fd = ::open(scratchName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        written += n;
    }
    const bool ok = written == content.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(scratchName.constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(scratch);
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

QString Files::safeNamePart(const QString& text)
{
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
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return out;
}

} // namespace platform
