/*
 * Packs a notification icon record into its 88-byte form and back, field by field, so the layout
 * depends on neither struct padding nor the machine's byte order. Both directions must list the
 * six fields in the same order; they fill 24 bytes, and the 64-byte tip follows.
 */
#include "platform/tray/NotifyIcon.h"

#include <QtEndian>

#include <cstring>

namespace platform::tray {

QByteArray NotifyIconData::toBytes() const
{
    QByteArray out(kRecordSize, '\0');
    char* p = out.data();
    const quint32 fields[] = {cbSize, hWnd, uID, uFlags, uCallbackMessage, hIcon};
    for (quint32 f : fields) {
        qToLittleEndian(f, p);
        p += 4;
    }
    std::memcpy(p, szTip.data(), kTipSize);
    return out;
}

NotifyIconData NotifyIconData::fromBytes(const QByteArray& bytes)
{
    NotifyIconData d;
    if (bytes.size() != kRecordSize)
        return d;
    const char* p = bytes.constData();
    quint32* fields[] = {&d.cbSize, &d.hWnd, &d.uID, &d.uFlags, &d.uCallbackMessage, &d.hIcon};
    for (quint32* f : fields) {
        *f = qFromLittleEndian<quint32>(p);
        p += 4;
    }
    std::memcpy(d.szTip.data(), p, kTipSize);
    return d;
}

QString NotifyIconData::tipText() const
{
    // The search is bounded because a tip that fills all 64 bytes has no NUL.
    const auto* end = static_cast<const char*>(std::memchr(szTip.data(), '\0', kTipSize));
    const qsizetype length = end ? end - szTip.data() : kTipSize;
    return QString::fromLatin1(szTip.data(), length);
}

} // namespace platform::tray
