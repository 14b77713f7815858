/*
 * Keeps named text values in one INI file through QSettings. Reading, writing, removing and
 * testing all fold application, section and key into a single path, so the same names reach the
 * same entry whatever their case. The calls that take a table key add the fixed application name,
 * and for reads the default, then go through read and write. A change is synced to the file before
 * the call returns, while a default is handed back without being stored.
 */
#include "settings/SettingsStore.h"

#include "platform/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace settings {

namespace {
// QSettings is case-sensitive on Linux and treats "/" and "\" as group separators: fold the case and
// escape the separators, so that a key taken from outside (a version text) stays one key.
QString part(const QString& name)
{
    QString out = name.toLower();
    // The percent sign goes first, or the ones brought in by the next two replacements would be
    // escaped again: "a/b%" becomes "a%2fb%25".
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    out.replace(QLatin1Char('/'), QLatin1String("%2f"));
    out.replace(QLatin1Char('\\'), QLatin1String("%5c"));
    return out;
}
} // namespace

SettingsStore::SettingsStore(const QString& iniPath)
{
    QString file = iniPath;
    if (file.isEmpty())
        file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/orvanto/settings.ini");
    m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::path(const QString& app, const QString& section, const QString& key)
{
    // The two slashes added here are the only separators in the path, because part has escaped
    // those inside the names.
    return part(app) + QLatin1Char('/') + part(section) + QLatin1Char('/') + part(key);
}

QString SettingsStore::read(const QString& app, const QString& section, const QString& key, const QString& defaultValue) const
{
    const QVariant v = m_settings->value(path(app, section, key));
    // An entry stored as empty text is still valid and comes back empty; the default is for a
    // missing entry.
    return v.isValid() ? v.toString() : defaultValue;
}

bool SettingsStore::contains(const QString& app, const QString& section, const QString& key) const
{
    return m_settings->contains(path(app, section, key));
}

void SettingsStore::write(const QString& app, const QString& section, const QString& key, const QString& value)
{
    QDir().mkpath(QFileInfo(m_settings->fileName()).absolutePath());
    m_settings->setValue(path(app, section, key), value);
    m_settings->sync(); // every option is stored at the moment it changes
}

void SettingsStore::remove(const QString& app, const QString& section, const QString& key)
{
    // A missing entry ends the call here, before the sync, so nothing is written for it.
    if (!contains(app, section, key))
        return;
    m_settings->remove(path(app, section, key));
    m_settings->sync();
}

QString SettingsStore::get(const keys::Key& key) const
{
    return read(QLatin1String(keys::kApp), QLatin1String(key.section), QLatin1String(key.name), QLatin1String(key.defaultValue));
}

void SettingsStore::set(const keys::Key& key, const QString& value)
{
    write(QLatin1String(keys::kApp), QLatin1String(key.section), QLatin1String(key.name), value);
}

QString SettingsStore::getAudio(const keys::AudioKey& key, const QString& programFolder) const
{
    return read(QLatin1String(keys::kApp), QLatin1String(keys::kAudio), QLatin1String(key.name),
                platform::Files::join(programFolder, QLatin1String(key.defaultFile)));
}

void SettingsStore::setAudio(const keys::AudioKey& key, const QString& path)
{
    write(QLatin1String(keys::kApp), QLatin1String(keys::kAudio), QLatin1String(key.name), path);
}

QString SettingsStore::fileName() const { return m_settings->fileName(); }

} // namespace settings
