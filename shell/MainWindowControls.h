#pragma once

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <array>

#include "shell/Controls.h"

// Typed access to the main window's controls, page by page, for the subsystems that drive them.
// The pointers are owned by the main window and live as long as it does.
namespace shell {

// The skin strip: picture, logo, title images, status lamps and counters.
struct StripControls {
    QLabel* skinPicture = nullptr; // skin picture; the drag handle
    QLabel* logoPicture = nullptr;
    ClickLabel* exitPicture = nullptr;
    ClickLabel* minimisePicture = nullptr;
    ClickLabel* menuPicture = nullptr; // show or hide the pages
    // Lamps, hidden at first, each beside its caption.
    QLabel* monitoringLamp = nullptr; // "Monitoring line"
    QLabel* recordingLamp = nullptr; // "Recording the line"
    QLabel* playingLamp = nullptr; // "Playing message to caller"
    QLabel* keypressLamp = nullptr; // "Keypress detected"
    QLabel* modemActivityLamp = nullptr; // "Modem activity detected"
    QLabel* monitoringLabel = nullptr; // caption of monitoringLamp
    QLabel* recordingLabel = nullptr; // caption of recordingLamp
    QLabel* playingLabel = nullptr; // caption of playingLamp
    QLabel* keypressLabel = nullptr; // caption of keypressLamp
    QLabel* modemActivityLabel = nullptr; // caption of modemActivityLamp
    // Two-digit counters (tens, units) with their captions and action labels.
    QLabel* newMessagesTensPicture = nullptr;
    QLabel* newMessagesUnitsPicture = nullptr;
    QLabel* oldMessagesTensPicture = nullptr;
    QLabel* oldMessagesUnitsPicture = nullptr;
    QLabel* newCallsTensPicture = nullptr;
    QLabel* newCallsUnitsPicture = nullptr;
    QLabel* newMessagesLabel = nullptr; // "New Messages"
    QLabel* oldMessagesLabel = nullptr; // "Old Messages"
    QLabel* newCallsLabel = nullptr; // "New Calls"
    ClickLabel* playNewMessagesLink = nullptr; // "Play" new messages
    ClickLabel* playOldMessagesLink = nullptr; // "Play" old messages
    ClickLabel* resetNewCallsLink = nullptr; // "Reset" new calls
    QLabel* iconPicture = nullptr; // hidden picture box holding the program's icon
};

// Tab 0, "Calls".
struct CallsPage {
    QWidget* page = nullptr;
    QLabel* recentCallsLabel = nullptr; // "Recent calls"
    QPlainTextEdit* recentCallsBox = nullptr;
    QPushButton* resetCallsButton = nullptr; // "Reset"
};

// Tab 1, "Settings 1".
struct Settings1Page {
    QWidget* page = nullptr;
    ReleaseCheckBox* answerAllCallsCheck = nullptr;
    ClickLabel* answerAllCallsLink = nullptr;
    QCheckBox* answeringMachineCheck = nullptr;
    ClickLabel* answeringMachineLink = nullptr;
    QCheckBox* startWithSessionCheck = nullptr;
    ClickLabel* startWithSessionLink = nullptr;
    QComboBox* lineDeviceCombo = nullptr; // editable; its list holds the line devices in device order
    QLabel* lineInUseLabel = nullptr;
    QPushButton* startButton = nullptr; // "START", never shown
};

// Tab 2, "Settings 2".
struct Settings2Page {
    QWidget* page = nullptr;
    QGroupBox* interrogationGroup = nullptr; // "Caller Interrogation"
    QCheckBox* interrogateWithheldCheck = nullptr;
    ClickLabel* interrogateWithheldLink = nullptr;
    QCheckBox* interrogateUnavailableCheck = nullptr;
    ClickLabel* interrogateUnavailableLink = nullptr;
    QCheckBox* interrogateNoCallerIdCheck = nullptr;
    ClickLabel* interrogateNoCallerIdLink = nullptr;
    QCheckBox* interrogateAllCheck = nullptr;
    ClickLabel* interrogateAllLink = nullptr;
    QGroupBox* delaysGroup = nullptr; // "Answer and transfer delays"
    QLabel* answerAfterLabel = nullptr;
    QLineEdit* ringsBox = nullptr;
    QPushButton* fewerRingsButton = nullptr; // "<"
    QPushButton* moreRingsButton = nullptr; // ">"
    QLabel* ringsLabel = nullptr;
    QLabel* transferForLabel = nullptr;
    QLineEdit* transferSecondsBox = nullptr;
    QPushButton* shorterTransferButton = nullptr; // "<"
    QPushButton* longerTransferButton = nullptr; // ">"
    QLabel* secondsLabel = nullptr;
};

// Tab 3, "Pictures".
struct PicturesPage {
    QWidget* page = nullptr;
    QGroupBox* callerPicturesGroup = nullptr;
    QLabel* picturesHelpLabel = nullptr;
    QLabel* phoneNumberLabel = nullptr;
    QLineEdit* phoneNumberBox = nullptr;
    QPushButton* addPictureButton = nullptr;
    QPushButton* deletePictureButton = nullptr;
    QGroupBox* browsePicturesGroup = nullptr;
    QPushButton* previousPictureButton = nullptr; // "<"
    QPushButton* nextPictureButton = nullptr; // ">"
    QLabel* browsePicturesLabel = nullptr;
};

// Tab 4, "Audio": seven rows, top to bottom morning, afternoon, evening, number, connect, nobody,
// leavemessage (the order of settings::keys::kAudioKeys).
struct AudioRow {
    QLabel* captionLabel = nullptr;
    QLineEdit* pathBox = nullptr; // locked
    QPushButton* playButton = nullptr;
    QPushButton* changeButton = nullptr;
};
struct AudioPage {
    QWidget* page = nullptr;
    QGroupBox* soundFilesGroup = nullptr;
    std::array<AudioRow, 7> rows{};
    // The same boxes by name.
    QLineEdit* morningSoundBox = nullptr;
    QLineEdit* afternoonSoundBox = nullptr;
    QLineEdit* eveningSoundBox = nullptr;
    QLineEdit* enterNumberSoundBox = nullptr;
    QLineEdit* connectingSoundBox = nullptr;
    QLineEdit* nobodyAvailableSoundBox = nullptr;
    QLineEdit* leaveMessageSoundBox = nullptr;
};

// Tab 5, "Agent".
struct AgentPage {
    QWidget* page = nullptr;
    QGroupBox* characterSettingsGroup = nullptr;
    QCheckBox* noCharacterCheck = nullptr;
    ClickLabel* noCharacterLink = nullptr;
    QCheckBox* balloonCheck = nullptr;
    ClickLabel* balloonLink = nullptr;
    QCheckBox* soundEffectsCheck = nullptr;
    ClickLabel* soundEffectsLink = nullptr;
    QCheckBox* hideCharacterCheck = nullptr;
    ClickLabel* hideCharacterLink = nullptr;
    QLabel* volumeLabel = nullptr;
    QLineEdit* volumeBox = nullptr; // locked
    QPushButton* quieterButton = nullptr; // "<"
    QPushButton* louderButton = nullptr; // ">"
    QGroupBox* loadCharacterGroup = nullptr;
    QLabel* loadCharacterLabel = nullptr;
    FileListBox* characterFileList = nullptr; // pattern "*.acs"
    QPushButton* loadCharacterButton = nullptr; // "Load"
};

// Tab 6, "Directory".
struct DirectoryPage {
    QWidget* page = nullptr;
    QGroupBox* directoryGroup = nullptr;
    QListWidget* contactsList = nullptr; // sorted
    QPushButton* addContactButton = nullptr; // "Add new contact"
    QPushButton* deleteContactButton = nullptr; // "Delete contact"
};

// Tab 7, "About".
struct AboutPage {
    QWidget* page = nullptr;
    ClickLabel* websiteLink = nullptr;
    QGroupBox* otherProgramsGroup = nullptr;
    ClickLabel* clockProgramLink = nullptr;
    ClickLabel* mailProgramLink = nullptr;
    ClickLabel* notesProgramLink = nullptr;
};

struct MainWindowControls {
    StripControls strip;
    QTabWidget* pageTabs = nullptr;
    CallsPage calls;
    Settings1Page settings1;
    Settings2Page settings2;
    PicturesPage pictures;
    AudioPage audio;
    AgentPage agent;
    DirectoryPage directory;
    AboutPage about;
};

} // namespace shell
