#pragma once

#include "calls/CallHooks.h"
#include "character/Say.h"
#include "platform/Dialogs.h"
#include "platform/line/LineControls.h"
#include "settings/SettingsStore.h"

class QComboBox;

namespace calls {

// Choosing the line device, opening it (START) and re-arming it when it lost a privilege.
class LineSetup {
public:
    LineSetup(platform::line::LineControls& controls, QComboBox* lineDeviceCombo, character::Sayer& sayer,
              settings::SettingsStore& settings, platform::Dialogs& dialogs, const CallHooks& hooks);

    // The handler of a pick in the device box (index into the list).
    void onLineDeviceComboClicked(int index);
    // START: the click of the hidden button startButton, as pressed by setting its value.
    void onStartButtonClicked();
    // Run on every callTimer tick.
    void rearmPrivileges();

    static constexpr const char* kInitialText = "Please select a modem from this list";
    // What the user is told of a line that did not open, by the error it gave.
    static QString openFailure(long error);

private:
    platform::line::LineControls& m_controls;
    QComboBox* m_box;
    character::Sayer& m_sayer;
    settings::SettingsStore& m_settings;
    platform::Dialogs& m_dialogs;
    const CallHooks& m_hooks;
    long m_openResult = 0; // of START's open
};

} // namespace calls
