#pragma once

#include <QString>

namespace calls {

// The state of the one call the program handles at a time. Every part of call handling reads and
// writes it; standby is what returns it to idle.
struct CallState {
    int callstage = 0; // 0 idle, 1 answered, 2 transferring, 3 taking a message
    QString callernumber;
    int countdown = 0; // whole seconds left in the current wait
    int callwatchdog = 0; // seconds before an answered call is ended
    bool incall = false;
    bool callabandoned = true; // until the first call
    bool playdone = false;
    bool entrydone = false;
    bool wantmessage = false;
    bool calllogged = false;
    bool calleridseen = false;
    bool anonymouscaller = true;
    int newcallcount = 0;

    static constexpr int kWatchdogSeconds = 180;
};

} // namespace calls
