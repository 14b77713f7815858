/*
 * Keeps typed registry values in two places, chosen by isRunKey at the start of each key or value
 * operation. Values of the machine's Run key become .desktop files in the autostart folder; the
 * others become a type tag and hex data in an INI file. A Run value is stored twice in its file,
 * as a quoted command for the desktop and as plain data under kDataKey, and queryValue reads only
 * the latter. An INI key must be created before setValue accepts values for it.
 */
#include "platform/LinuxRegistry.h"

#include "platform/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

namespace {
// Also serves as the ownership mark: queryValue treats an entry without this line as having no
// value.
const char* kDataKey = "X-Orvanto-Registry-Data";

QString rootName(RegRoot root)
{
    switch (root) {
    case RegRoot::ClassesRoot: return QStringLiteral("hkey_classes_root");
    case RegRoot::CurrentUser: return QStringLiteral("hkey_current_user");
    case RegRoot::LocalMachine: return QStringLiteral("hkey_local_machine");
    case RegRoot::Users: return QStringLiteral("hkey_users");
    }
    return {};
}

// Desktop-entry string escapes, so data can never add a line to the entry.
QString escapeEntry(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        // The backslash itself must be doubled, or unescapeEntry would read the "\t" in "C:\tmp"
        // as a tab.
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c.category() == QChar::Other_Control ? QChar(' ') : c;
        }
    }
    return out;
}

QString unescapeEntry(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // Each escape is consumed as a pair from left to right, so an escaped backslash followed
        // by "n" does not turn into a line feed. An unknown escape yields its second character,
        // and a lone backslash at the end is kept.
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar n = text[++i];
            out += n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('r') ? QChar('\r') : n == QLatin1Char('t') ? QChar('\t') : n == QLatin1Char('s') ? QChar(' ') : n;
        } else {
            out += text[i];
        }
    }
    return out;
}

// An Exec argument quoted as the desktop-entry specification asks.
QString quoteExec(const QString& arg)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    // Two layers are needed because readers undo the string escapes first and the Exec quoting
    // second: one backslash in the argument is written as four. A percent sign is doubled since a
    // single one would start a field code.
    return escapeEntry(out).replace(QLatin1Char('%'), QLatin1String("%%"));
}

QString stripNul(const QByteArray& data)
{
    // Text ends at the first NUL, so bytes after it are dropped; data without a NUL is used whole.
    const qsizetype nul = data.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? data : data.left(nul));
}

// These tags are stored in the INI file. Changing one makes values saved under the old tag
// unreadable, as typeFromTag no longer finds them.
QString typeTag(RegType type)
{
    switch (type) {
    case RegType::String: return QStringLiteral("sz");
    case RegType::ExpandString: return QStringLiteral("expand_sz");
    case RegType::Binary: return QStringLiteral("binary");
    case RegType::Dword: return QStringLiteral("dword");
    case RegType::MultiString: return QStringLiteral("multi_sz");
    }
    return QStringLiteral("binary");
}

std::optional<RegType> typeFromTag(const QString& tag)
{
    // Searching through typeTag keeps both directions in step, but a new RegType must be added to
    // this list as well.
    for (RegType t : {RegType::String, RegType::ExpandString, RegType::Binary, RegType::Dword, RegType::MultiString}) {
        if (typeTag(t) == tag)
            return t;
    }
    return std::nullopt;
}

// Lower case makes lookups ignore case, and percent-encoding keeps separators inside a name from
// splitting the INI path: "Software\App" becomes "software%5Capp".
QString encodeName(const QString& name) { return QString::fromLatin1(name.toLower().toUtf8().toPercentEncoding()); }
} // namespace

LinuxRegistry::LinuxRegistry(QString iniPath, QString autostartFolder)
    : m_iniPath(std::move(iniPath)), m_autostartFolder(std::move(autostartFolder))
{
}

LinuxRegistry LinuxRegistry::forCurrentUser()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return LinuxRegistry(config + QStringLiteral("/orvanto/registry.ini"), config + QStringLiteral("/autostart"));
}

bool LinuxRegistry::isRunKey(RegRoot root, const QString& subkey)
{
    QString key = subkey;
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // With separators unified and trailing ones cut,
    // "software/microsoft/windows/currentversion/run/" matches too. The same subkey under another
    // root goes to the INI file.
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    return root == RegRoot::LocalMachine && key.compare(runKey(), Qt::CaseInsensitive) == 0;
}

QString LinuxRegistry::autostartFile(const QString& name) const
{
    return m_autostartFolder + QLatin1Char('/') + Files::safeNamePart(name) + QStringLiteral(".desktop");
}

QString LinuxRegistry::iniGroup(RegRoot root, const QString& subkey) const
{
    QString key = subkey.toLower();
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The whole subkey is one component, so keys are stored flat: creating "a\b" does not make "a"
    // exist.
    return rootName(root) + QLatin1Char('/') + encodeName(key);
}

bool LinuxRegistry::keyExists(RegRoot root, const QString& subkey)
{
    if (isRunKey(root, subkey))
        return true;
    QSettings ini(m_iniPath, QSettings::IniFormat);
    return ini.contains(iniGroup(root, subkey) + QStringLiteral("/.key"));
}

bool LinuxRegistry::createKey(RegRoot root, const QString& subkey)
{
    if (isRunKey(root, subkey))
        return QDir().mkpath(m_autostartFolder);
    QDir().mkpath(QFileInfo(m_iniPath).absolutePath());
    QSettings ini(m_iniPath, QSettings::IniFormat);
    // This marker lets a key exist without values. It cannot clash with a value, whose entries end
    // in ".type" or ".data".
    ini.setValue(iniGroup(root, subkey) + QStringLiteral("/.key"), 1);
    // Writing now, rather than when ini is destroyed, lets status report a failed write.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

std::optional<RegValue> LinuxRegistry::queryValue(RegRoot root, const QString& subkey, const QString& name)
{
    if (isRunKey(root, subkey)) {
        const auto path = Files::findExisting(autostartFile(name));
        if (!path)
            return std::nullopt;
        const QStringList lines = Files::readLines(*path);
        for (const QString& line : lines) {
            // The result is a String with one NUL appended, even if the value was set as
            // ExpandString or without a NUL.
            if (line.startsWith(QLatin1String(kDataKey) + QLatin1Char('=')))
                return RegValue{RegType::String, unescapeEntry(line.mid(int(qstrlen(kDataKey)) + 1)).toUtf8() + '\0'};
        }
        return std::nullopt; // an entry of another program: not one of our values
    }
    QSettings ini(m_iniPath, QSettings::IniFormat);
    const QString key = iniGroup(root, subkey) + QLatin1Char('/') + encodeName(name);
    if (!ini.contains(key + QStringLiteral(".type")))
        return std::nullopt;
    // A tag that typeFromTag does not know counts as no value, so callers never get data with a
    // guessed type.
    const auto type = typeFromTag(ini.value(key + QStringLiteral(".type")).toString());
    if (!type)
        return std::nullopt;
    return RegValue{*type, QByteArray::fromHex(ini.value(key + QStringLiteral(".data")).toByteArray())};
}

bool LinuxRegistry::setValue(RegRoot root, const QString& subkey, const QString& name, const RegValue& value)
{
    if (isRunKey(root, subkey)) {
        // The data becomes a command line, so only the two text types fit.
        if (value.type != RegType::String && value.type != RegType::ExpandString)
            return false;
        const QString data = stripNul(value.data);
        QStringList lines{QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"),
                          QStringLiteral("Name=") + escapeEntry(name), QStringLiteral("Exec=") + quoteExec(data),
                          QStringLiteral("Terminal=false"), QLatin1String(kDataKey) + QLatin1Char('=') + escapeEntry(data)};
        // Empty data keeps the value but it starts nothing.
        if (data.isEmpty())
            lines << QStringLiteral("Hidden=true");
        if (!QDir().mkpath(m_autostartFolder))
            return false;
        // Replacing the file in one step means a session starting meanwhile reads a complete
        // entry, old or new.
        return Files::replaceAtomically(autostartFile(name), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    if (!keyExists(root, subkey))
        return false;
    QSettings ini(m_iniPath, QSettings::IniFormat);
    const QString key = iniGroup(root, subkey) + QLatin1Char('/') + encodeName(name);
    ini.setValue(key + QStringLiteral(".type"), typeTag(value.type));
    // Hex carries NULs and arbitrary bytes through the text format: "A" with its NUL is stored as
    // "4100".
    ini.setValue(key + QStringLiteral(".data"), QString::fromLatin1(value.data.toHex()));
    ini.sync();
    return ini.status() == QSettings::NoError;
}

} // namespace platform
