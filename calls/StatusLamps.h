#pragma once

class QWidget;

namespace calls {

// The main window's status lamps and the new-calls "Reset" link, driven by Timer2. Any may be null.
struct StatusLamps {
    QWidget* l1 = nullptr; // "Monitoring line"
    QWidget* l2 = nullptr; // "Recording the line"
    QWidget* l3 = nullptr; // "Playing message to caller"
    QWidget* l4 = nullptr; // "Keypress detected"
    QWidget* l5 = nullptr; // "Modem activity detected"
    QWidget* Label19 = nullptr; // "Reset"
};

} // namespace calls
