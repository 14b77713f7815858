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
    QLabel* Image5 = nullptr; // skin picture; the drag handle
    QLabel* Image1 = nullptr; // logo
    ClickLabel* Image2 = nullptr; // exit
    ClickLabel* Image3 = nullptr; // minimise
    ClickLabel* Image4 = nullptr; // show or hide the pages
    // Lamps, hidden at first, each beside its caption.
    QLabel* l1 = nullptr; // "Monitoring line"
    QLabel* l2 = nullptr; // "Recording the line"
    QLabel* l3 = nullptr; // "Playing message to caller"
    QLabel* l4 = nullptr; // "Keypress detected"
    QLabel* l5 = nullptr; // "Modem activity detected"
    QLabel* Label1 = nullptr; // caption of l1
    QLabel* Label2 = nullptr; // caption of l2
    QLabel* Label4 = nullptr; // caption of l3
    QLabel* Label6 = nullptr; // caption of l4
    QLabel* Label5 = nullptr; // caption of l5
    // Two-digit counters (tens, units) with their captions and action labels.
    QLabel* new1 = nullptr;
    QLabel* new2 = nullptr;
    QLabel* old1 = nullptr;
    QLabel* old2 = nullptr;
    QLabel* newcall1 = nullptr;
    QLabel* newcall2 = nullptr;
    QLabel* Label13 = nullptr; // "New Messages"
    QLabel* Label14 = nullptr; // "Old Messages"
    QLabel* Label16 = nullptr; // "New Calls"
    ClickLabel* Label10 = nullptr; // "Play" new messages
    ClickLabel* Label18 = nullptr; // "Play" old messages
    ClickLabel* Label19 = nullptr; // "Reset" new calls
    QLabel* imgicon = nullptr; // hidden picture box holding the program's icon
};

// Tab 0, "Calls".
struct CallsPage {
    QWidget* page = nullptr;
    QLabel* Label15 = nullptr; // "Recent calls"
    QPlainTextEdit* txt_reccalls = nullptr;
    QPushButton* Command4 = nullptr; // "Reset"
};

// Tab 1, "Settings 1".
struct Settings1Page {
    QWidget* page = nullptr;
    ReleaseCheckBox* chk_allcalls = nullptr;
    ClickLabel* Label7 = nullptr;
    QCheckBox* chk_ansa = nullptr;
    ClickLabel* Label9 = nullptr;
    QCheckBox* chk_lww = nullptr;
    ClickLabel* Label3 = nullptr;
    QComboBox* ComboDevice = nullptr; // editable; its list holds the line devices in device order
    QLabel* Label17 = nullptr;
    QPushButton* Command1 = nullptr; // "START", never shown
};

// Tab 2, "Settings 2".
struct Settings2Page {
    QWidget* page = nullptr;
    QGroupBox* Frame1 = nullptr; // "Caller Interrogation"
    QCheckBox* chk_opt1 = nullptr;
    ClickLabel* Label8 = nullptr;
    QCheckBox* chk_opt2 = nullptr;
    ClickLabel* Label20 = nullptr;
    QCheckBox* chk_opt3 = nullptr;
    ClickLabel* Label22 = nullptr;
    QCheckBox* chk_opt4 = nullptr;
    ClickLabel* Label21 = nullptr;
    QGroupBox* Frame2 = nullptr; // "Answer and transfer delays"
    QLabel* Label11 = nullptr;
    QLineEdit* txt_rings = nullptr;
    QPushButton* Command2 = nullptr; // "<"
    QPushButton* Command5 = nullptr; // ">"
    QLabel* Label12 = nullptr;
    QLabel* Label23 = nullptr;
    QLineEdit* txt_transfer = nullptr;
    QPushButton* Command3 = nullptr; // "<"
    QPushButton* Command6 = nullptr; // ">"
    QLabel* Label24 = nullptr;
};

// Tab 3, "Pictures".
struct PicturesPage {
    QWidget* page = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLabel* Label25 = nullptr;
    QLabel* Label26 = nullptr;
    QLineEdit* txt_phone = nullptr;
    QPushButton* Command7 = nullptr; // add
    QPushButton* Command8 = nullptr; // delete
    QGroupBox* Frame5 = nullptr;
    QPushButton* Command9 = nullptr; // "<"
    QPushButton* Command10 = nullptr; // ">"
    QLabel* Label35 = nullptr;
};

// Tab 4, "Audio": seven rows, top to bottom morning, afternoon, evening, number, connect, nobody,
// leavemessage (the order of settings::keys::kAudioKeys).
struct AudioRow {
    QLabel* caption = nullptr;
    QLineEdit* path = nullptr; // locked
    QPushButton* play = nullptr;
    QPushButton* change = nullptr;
};
struct AudioPage {
    QWidget* page = nullptr;
    QGroupBox* Frame4 = nullptr;
    std::array<AudioRow, 7> rows{};
    // The same boxes by name.
    QLineEdit* txt_morning = nullptr;
    QLineEdit* txt_afternoon = nullptr;
    QLineEdit* txt_evening = nullptr;
    QLineEdit* txt_number = nullptr;
    QLineEdit* txt_connect = nullptr;
    QLineEdit* txt_nobody = nullptr;
    QLineEdit* txt_leavemessage = nullptr;
};

// Tab 5, "Agent".
struct AgentPage {
    QWidget* page = nullptr;
    QGroupBox* Frame8 = nullptr;
    QCheckBox* chk_noagent = nullptr;
    ClickLabel* Label46 = nullptr;
    QCheckBox* chk_balloon = nullptr;
    ClickLabel* Label41 = nullptr;
    QCheckBox* chk_effects = nullptr;
    ClickLabel* Label45 = nullptr;
    QCheckBox* chk_hide = nullptr;
    ClickLabel* Label42 = nullptr;
    QLabel* Label43 = nullptr;
    QLineEdit* txt_vol = nullptr; // locked
    QPushButton* Command25 = nullptr; // "<"
    QPushButton* Command26 = nullptr; // ">"
    QGroupBox* Frame9 = nullptr;
    QLabel* Label44 = nullptr;
    FileListBox* File1 = nullptr; // pattern "*.acs"
    QPushButton* Command27 = nullptr; // "Load"
};

// Tab 6, "Directory".
struct DirectoryPage {
    QWidget* page = nullptr;
    QGroupBox* Frame10 = nullptr;
    QListWidget* contacts = nullptr; // sorted
    QPushButton* Command28 = nullptr; // "Add new contact"
    QPushButton* Command29 = nullptr; // "Delete contact"
};

// Tab 7, "About".
struct AboutPage {
    QWidget* page = nullptr;
    ClickLabel* Label37 = nullptr;
    QGroupBox* Frame7 = nullptr;
    ClickLabel* Label38 = nullptr;
    ClickLabel* Label39 = nullptr;
    ClickLabel* Label40 = nullptr;
};

struct MainWindowControls {
    StripControls strip;
    QTabWidget* SSTab1 = nullptr;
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
