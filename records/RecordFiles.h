#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Text-file rules shared by the call log, the directory and the picture list.
namespace records {

// A line holds a number when the number is not empty and occurs anywhere in it, case aside.
inline bool holds(const QString& line, const QString& number)
{
    return !number.isEmpty() && line.contains(number, Qt::CaseInsensitive);
}

// The file named name in folder, matched without regard to case (the name as given when missing).
QString fileIn(const QString& folder, const QString& name);

// Rewrites path without the lines for which drop is true (given each line decoded, without its end),
// through the scratch file: a leftover scratch file is removed first, and the file is replaced
// atomically so the old or the new list is whole. Every kept line keeps its bytes and its line end.
// False when the file could not be read or replaced; nothing then changed.
bool removeLines(const QString& path, const QString& scratchPath, const std::function<bool(const QString&)>& drop);

} // namespace records
