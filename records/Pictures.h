#pragma once

#include "character/Say.h"
#include "platform/Dialogs.h"
#include "records/CallerPopup.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace records {

struct PicturesControls {
    QLineEdit* phoneNumberBox = nullptr;
    QPushButton* addPictureButton = nullptr; // add
    QPushButton* deletePictureButton = nullptr; // delete
    QPushButton* previousPictureButton = nullptr; // previous
    QPushButton* nextPictureButton = nullptr; // next
};

// Caller pictures "<number>.gif" with their list piclist.txt, and the Pictures page that edits them.
class Pictures {
public:
    Pictures(platform::Dialogs& dialogs, character::Sayer& sayer, CallerPopup& popup, QString programFolder,
             PicturesControls controls, std::function<void()> beep = {});

    // The caller picture of a number ("<folder>/<number>.gif"; the number cannot name another folder).
    QString callerPicture(const QString& number) const;
    // The picture rule: the caller picture when it loads, else default.gif.
    QString pictureOf(const QString& number) const;
    QString defaultPicture() const;
    // Shows the popup with the picture of number (by the picture rule) and a caption.
    void showCaller(const QString& pictureNumber, const QString& caption);

    void add(); // addPictureButton
    void remove(); // deletePictureButton
    void previous() { browse(-1); } // previousPictureButton
    void next() { browse(+1); } // nextPictureButton

private:
    QString listPath() const;
    // Takes the box's text without "-" back into the box; empty when it held nothing else.
    QString numberFromBox();
    void browse(int step);
    void tell(const QString& spoken, const QString& shown, platform::MsgIcon icon);

    platform::Dialogs& m_dialogs;
    character::Sayer& m_sayer;
    CallerPopup& m_popup;
    QString m_folder;
    PicturesControls m_c;
    std::function<void()> m_beep;
};

} // namespace records
