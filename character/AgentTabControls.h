#pragma once

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace character {

// The controls of the main window's "Agent" tab that the character options act on.
struct AgentTabControls {
    QCheckBox* noCharacterCheck = nullptr;
    QCheckBox* balloonCheck = nullptr;
    QCheckBox* soundEffectsCheck = nullptr;
    QCheckBox* hideCharacterCheck = nullptr;
    QLineEdit* volumeBox = nullptr;   // locked; changed by the two buttons
    QPushButton* quieterButton = nullptr; // "<"
    QPushButton* louderButton = nullptr; // ">"
    QListWidget* characterFileList = nullptr;   // the character files, "*.acs"
    QPushButton* loadCharacterButton = nullptr; // "Load"
};

} // namespace character
