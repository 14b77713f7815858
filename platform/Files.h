#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// File access as the program expects it: names matched without regard to case, CR LF lines,
// and files that are rewritten replaced atomically.
class Files {
public:
    // The folder of the running executable.
    static QString executableFolder();

    // Joins a folder and a name with "/"; a name given with "\" separators (a stored Windows-style
    // path tail such as "\default.gif") is taken component by component.
    static QString join(const QString& folder, const QString& name);

    // The existing file or folder whose path equals path without regard to case, component by component
    // (the exact spelling wins when it exists); nothing when there is none.
    static std::optional<QString> findExisting(const QString& path);
    // findExisting, or path itself when nothing matches (new files are created as named).
    static QString resolve(const QString& path);
    static bool exists(const QString& path) { return findExisting(path).has_value(); }

    // Files of folder matching a wildcard pattern ("1-3-*.wav"; * and ?) without regard to case,
    // names only, sorted.
    static QStringList listPattern(const QString& folder, const QString& pattern);

    // Appends line and CR LF, creating the file when needed; a last line without its end gets one
    // first. Returns false when it could not be written.
    static bool appendLine(const QString& path, const QString& line) { return appendLines(path, {line}); }
    // appendLine for several lines, in one write.
    static bool appendLines(const QString& path, const QStringList& lines);
    // Lines of a CR LF (or LF) text file, without their ends; empty when it cannot be read.
    static QStringList readLines(const QString& path);

    // The file's lines as stored, each with its own line end (the last may have none).
    static QList<QByteArray> readRawLines(const QString& path);
    // Copies a file to a new name (never over an existing file) and flushes the copy to disk before
    // it reports success; a failed copy leaves nothing behind.
    static bool copyDurably(const QString& from, const QString& to);

    // Renames from over to, replacing it in one step, and makes the rename durable.
    static bool renameOver(const QString& from, const QString& to);

    // Writes content to scratchPath (or a hidden sibling when none is given), flushes it to disk and
    // renames it over path: a crash leaves the old file or the new one whole, never a mix. The new file
    // keeps the permissions of the one it replaces.
    static bool replaceAtomically(const QString& path, const QByteArray& content, const QString& scratchPath = {});

    // A caller's text made safe as part of a file name: no folder separators, no "." or ".." names,
    // no control characters.
    static QString safeNamePart(const QString& text);
    // Text made safe as one line of a text file: control characters (CR, LF, ...) become blanks.
    static QString singleLine(const QString& text);
};

} // namespace platform
