// The settings file: written by hand, by other versions, or cut short by a crash.
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
QString scratchDir()
{
    const QString dir = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString out = dir + QStringLiteral("/fuzz_settings_store.%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(out);
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace keys = settings::keys;
    static const QString dir = scratchDir();
    static quint64 run = 0;
    // A new name each run: QSettings keeps what it read of a file by name.
    const QString path = dir + QStringLiteral("/settings.%1.ini").arg(++run);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            return 0;
    }
    {
        settings::SettingsStore store(path);
        for (const keys::Key* key : {&keys::allcalls, &keys::rings, &keys::modem, &keys::character, &keys::transfer})
            (void)store.get(*key);
        (void)store.read(QStringLiteral("Withheld"), QStringLiteral("web"), QStringLiteral("site"), QString());
        // A value written is read back as written, whatever the file held before.
        const QString value = QStringLiteral("a;b=c\\d \"e\" %1").arg(size);
        store.set(keys::modem, value);
        store.write(QStringLiteral("withheld"), QStringLiteral("version"), QStringLiteral("1.10/0\\x"), value);
        if (store.get(keys::modem) != value
            || store.read(QStringLiteral("WITHHELD"), QStringLiteral("Version"), QStringLiteral("1.10/0\\X"), {}) != value)
            std::abort();
    }
    {
        settings::SettingsStore reread(path); // and so it is after the file was written and read again
        if (reread.get(settings::keys::modem) != QStringLiteral("a;b=c\\d \"e\" %1").arg(size))
            std::abort();
    }
    QFile::remove(path);
    return 0;
}
