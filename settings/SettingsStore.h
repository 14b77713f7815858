#pragma once

#include "settings/SettingsKeys.h"

#include <QString>

#include <memory>

class QSettings;

namespace settings {

// The per-user store of named text values, addressed by application, section and key.
// Names are compared without regard to case; reading never creates or changes an entry.
class SettingsStore {
public:
    // iniPath: the store's file; empty means the user's config folder (orvanto/settings.ini).
    explicit SettingsStore(const QString& iniPath = {});
    ~SettingsStore();

    QString read(const QString& app, const QString& section, const QString& key, const QString& defaultValue) const;
    void write(const QString& app, const QString& section, const QString& key, const QString& value);
    void remove(const QString& app, const QString& section, const QString& key);
    bool contains(const QString& app, const QString& section, const QString& key) const;

    // The key table's entries, with their own default (application "withheld").
    QString get(const keys::Key& key) const;
    void set(const keys::Key& key, const QString& value);
    // A switch compared with "True" exactly.
    bool isTrue(const keys::Key& key) const { return get(key) == QLatin1String("True"); }

    // An audio key's default depends on the program folder.
    QString getAudio(const keys::AudioKey& key, const QString& programFolder) const;
    void setAudio(const keys::AudioKey& key, const QString& path);

    QString fileName() const;

private:
    static QString path(const QString& app, const QString& section, const QString& key);
    std::unique_ptr<QSettings> m_settings;
};

} // namespace settings
