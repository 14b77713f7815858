#pragma once

#include "platform/line/LineDevice.h"

#include <QByteArray>

namespace platform::modem {

// Collects the lines of a formatted caller-ID report (DATE, TIME, NMBR, NAME, MESG; "=" with or
// without blanks, or ":") into what the line reports. Nothing a caller sends can put a control
// character into the number or the name.
class CallerIdReport {
public:
    // True when line belongs to a caller-ID report (and was taken into it).
    bool take(const QByteArray& line);
    bool empty() const { return !m_seen; }
    void clear() { *this = CallerIdReport(); }

    // The first usable number wins over a later masking one; withheld ("P", "PRIVATE") and
    // unavailable ("O", "OUT-OF-AREA", or no number at all) only when no usable number came.
    line::CallerId result() const;

    static QString cleanNumber(const QByteArray& raw);
    static QString cleanName(const QByteArray& raw);

private:
    bool m_seen = false;
    QString m_number;
    QString m_name;
    bool m_private = false;
    bool m_outOfArea = false;
};

} // namespace platform::modem
