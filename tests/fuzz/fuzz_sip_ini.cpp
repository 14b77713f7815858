// sip.ini as a user (or anything that writes into their config folder) leaves it: parsed, its
// passwords turned into digests, and parsed again to the same lines.
#include "platform/sip/SipSettings.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sip.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const auto first = platform::sip::SipSettingsFile(path).lines();
    const auto again = platform::sip::SipSettingsFile(path).lines();
    // The direct line always comes first, on a valid port; no password survives in the file.
    if (first.isEmpty() || first.front().account || first.front().port <= 0 || first.front().port > 65535)
        std::abort();
    if (first.size() != again.size())
        std::abort();
    // What a password became: a digest, the same on the second reading.
    for (qsizetype i = 1; i < first.size(); ++i)
        if (!first[i].account || first[i].account->ha1 != again[i].account->ha1)
            std::abort();
    return 0;
}
