/*
 * Lets a client read the main window's texts by name. ddeItems builds a table that pairs each
 * fixed name with a control, and readDdeItem searches that table and asks the control for its text
 * at the moment of the request, so the answer is current. The table holds plain pointers: it has
 * to be built after the controls, and they must outlive it. Reading changes nothing in the window.
 */
#include "shell/DdeItems.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace shell {

// The names are written in capitals: clients may ask in any case, and a rename in the code (which
// works on the code's own spelling) must never change an item a client reads.
std::vector<DdeItem> ddeItems(const MainWindowControls& c)
{
    // The audio captions below are taken by row number, 0 to 6, while the boxes beside them are
    // taken by field. If the rows were put in another order, a caption's name would answer with a
    // different row's label, so the numbers here have to follow any such change.
    const StripControls& s = c.strip;
    const AudioPage& a = c.audio;
    return {
        // The skin strip. The pictures answer only while they show no picture.
        {"IMAGE5", s.skinPicture},
        {"IMAGE1", s.logoPicture},
        {"IMAGE2", s.exitPicture},
        {"IMAGE3", s.minimisePicture},
        {"IMAGE4", s.menuPicture},
        {"L1", s.monitoringLamp},
        {"L2", s.recordingLamp},
        {"L3", s.playingLamp},
        {"L4", s.keypressLamp},
        {"L5", s.modemActivityLamp},
        {"LABEL1", s.monitoringLabel},
        {"LABEL2", s.recordingLabel},
        {"LABEL4", s.playingLabel},
        {"LABEL6", s.keypressLabel},
        {"LABEL5", s.modemActivityLabel},
        {"NEW1", s.newMessagesTensPicture},
        {"NEW2", s.newMessagesUnitsPicture},
        {"OLD1", s.oldMessagesTensPicture},
        {"OLD2", s.oldMessagesUnitsPicture},
        {"NEWCALL1", s.newCallsTensPicture},
        {"NEWCALL2", s.newCallsUnitsPicture},
        {"LABEL13", s.newMessagesLabel},
        {"LABEL14", s.oldMessagesLabel},
        {"LABEL16", s.newCallsLabel},
        {"LABEL10", s.playNewMessagesLink},
        {"LABEL18", s.playOldMessagesLink},
        {"LABEL19", s.resetNewCallsLink},
        {"IMGICON", s.iconPicture},
        // "Calls"
        {"LABEL15", c.calls.recentCallsLabel},
        {"TXT_RECCALLS", c.calls.recentCallsBox},
        // "Settings 1"
        {"LABEL7", c.settings1.answerAllCallsLink},
        {"LABEL9", c.settings1.answeringMachineLink},
        {"LABEL3", c.settings1.startWithSessionLink},
        {"COMBODEVICE", c.settings1.lineDeviceCombo},
        {"LABEL17", c.settings1.lineInUseLabel},
        // "Settings 2"
        {"LABEL8", c.settings2.interrogateWithheldLink},
        {"LABEL20", c.settings2.interrogateUnavailableLink},
        {"LABEL22", c.settings2.interrogateNoCallerIdLink},
        {"LABEL21", c.settings2.interrogateAllLink},
        {"LABEL11", c.settings2.answerAfterLabel},
        {"TXT_RINGS", c.settings2.ringsBox},
        {"LABEL12", c.settings2.ringsLabel},
        {"LABEL23", c.settings2.transferForLabel},
        {"TXT_TRANSFER", c.settings2.transferSecondsBox},
        {"LABEL24", c.settings2.secondsLabel},
        // "Pictures"
        {"LABEL25", c.pictures.picturesHelpLabel},
        {"LABEL26", c.pictures.phoneNumberLabel},
        {"TXT_PHONE", c.pictures.phoneNumberBox},
        {"LABEL35", c.pictures.browsePicturesLabel},
        // "Audio", row by row
        {"LABEL30", a.rows[0].captionLabel},
        {"TXT_MORNING", a.morningSoundBox},
        {"LABEL31", a.rows[1].captionLabel},
        {"TXT_AFTERNOON", a.afternoonSoundBox},
        {"LABEL32", a.rows[2].captionLabel},
        {"TXT_EVENING", a.eveningSoundBox},
        {"LABEL33", a.rows[3].captionLabel},
        {"TXT_NUMBER", a.enterNumberSoundBox},
        {"LABEL29", a.rows[4].captionLabel},
        {"TXT_CONNECT", a.connectingSoundBox},
        {"LABEL28", a.rows[5].captionLabel},
        {"TXT_NOBODY", a.nobodyAvailableSoundBox},
        {"LABEL34", a.rows[6].captionLabel},
        {"TXT_LEAVEMESSAGE", a.leaveMessageSoundBox},
        // "Agent"
        {"LABEL46", c.agent.noCharacterLink},
        {"LABEL41", c.agent.balloonLink},
        {"LABEL45", c.agent.soundEffectsLink},
        {"LABEL42", c.agent.hideCharacterLink},
        {"LABEL43", c.agent.volumeLabel},
        {"TXT_VOL", c.agent.volumeBox},
        {"LABEL44", c.agent.loadCharacterLabel},
        // "About"
        {"LABEL37", c.about.websiteLink},
        {"LABEL38", c.about.clockProgramLink},
        {"LABEL39", c.about.mailProgramLink},
        {"LABEL40", c.about.notesProgramLink},
    };
}

// Walks the table in order and answers from the first entry that matches the name and has a
// control; an entry with a null control is passed over like a wrong name. Asked for "txt_rings",
// it stops at TXT_RINGS.
std::optional<QString> readDdeItem(const std::vector<DdeItem>& items, const QString& item)
{
    for (const DdeItem& i : items) {
        if (item.compare(QLatin1String(i.name), Qt::CaseInsensitive) != 0 || !i.control)
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(i.control))
            return e->text();
        if (auto* t = qobject_cast<QPlainTextEdit*>(i.control))
            return t->toPlainText();
        // A label that shows a picture fails this test and the combo box test after it, and so
        // ends without a value. That differs from a label with empty text, which answers with an
        // empty string.
        if (auto* l = qobject_cast<QLabel*>(i.control); l && l->pixmap().isNull())
            return l->text();
        if (auto* b = qobject_cast<QComboBox*>(i.control))
            return b->currentText();
        // The name was found, but its control has no text to give. The search ends here, so a
        // later entry of the same name is not tried.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace shell
