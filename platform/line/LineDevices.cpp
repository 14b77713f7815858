/*
 * Joins the devices of several providers into one numbered list, counted afresh from the providers
 * on every call.
 */
#include "platform/line/LineDevices.h"

namespace platform::line {

int LineDevices::count() const
{
    int n = 0;
    for (auto* p : m_providers)
        n += p ? p->deviceCount() : 0;
    return n;
}

LineDevice* LineDevices::at(int index) const
{
    if (index < 0)
        return nullptr;
    for (auto* p : m_providers) {
        if (!p)
            continue;
        const int n = p->deviceCount();
        if (index < n)
            return p->device(index);
        // With providers of 1 and 3 devices, index 2 becomes 1 here and names the second
        // provider's second device.
        index -= n;
    }
    return nullptr;
}

QStringList LineDevices::names() const
{
    QStringList out;
    for (int i = 0, n = count(); i < n; ++i)
        if (auto* d = at(i))
            out << d->name();
    return out;
}

} // namespace platform::line
