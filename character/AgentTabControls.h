#pragma once

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace character {

// The controls of the main window's "Agent" tab that the character options act on.
struct AgentTabControls {
    QCheckBox* chk_noagent = nullptr;
    QCheckBox* chk_balloon = nullptr;
    QCheckBox* chk_effects = nullptr;
    QCheckBox* chk_hide = nullptr;
    QLineEdit* txt_vol = nullptr;   // locked; changed by the two buttons
    QPushButton* Command25 = nullptr; // "<"
    QPushButton* Command26 = nullptr; // ">"
    QListWidget* File1 = nullptr;   // the character files, "*.acs"
    QPushButton* Command27 = nullptr; // "Load"
};

} // namespace character
