#pragma once

class QWidget;

namespace calls {

// The main window's status lamps and the new-calls "Reset" link, driven by lampTimer. Any may be null.
struct StatusLamps {
    QWidget* monitoringLamp = nullptr; // "Monitoring line"
    QWidget* recordingLamp = nullptr; // "Recording the line"
    QWidget* playingLamp = nullptr; // "Playing message to caller"
    QWidget* keypressLamp = nullptr; // "Keypress detected"
    QWidget* modemActivityLamp = nullptr; // "Modem activity detected"
    QWidget* resetNewCallsLink = nullptr; // "Reset"
};

} // namespace calls
