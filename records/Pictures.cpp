/*
 * Keeps one GIF per phone number in the program folder, with a text list of the numbers that have
 * one, and lets the user add, delete and step through them. The handlers first pass the box
 * through numberFromBox, which strips "-", so box, list and file names compare in one form. Adding
 * lists the number only after its picture is in place, and deleting unlists it before the picture
 * goes, so a step that fails partway leaves at most a picture the list does not name.
 */
#include "records/Pictures.h"

#include "platform/Files.h"
#include "records/RecordFiles.h"

#include <QDir>
#include <QFile>
#include <QPixmap>

namespace records {

namespace {
// A list entry is that number's when it is the number, "-" aside (as the box takes it).
bool isEntryOf(QString line, const QString& number)
{
    // Only the entry loses its "-" here, so number must arrive already stripped, as numberFromBox
    // returns it. The whole text has to match: entry "555-0100" belongs to 5550100, entry "555"
    // does not.
    return line.remove(QLatin1Char('-')).compare(number, Qt::CaseInsensitive) == 0;
}

bool isListed(const QString& listPath, const QString& number)
{
    for (const QString& line : platform::Files::readLines(listPath)) {
        if (isEntryOf(line, number))
            return true;
    }
    return false;
}
} // namespace

Pictures::Pictures(platform::Dialogs& dialogs, character::Sayer& sayer, CallerPopup& popup, QString programFolder,
                   PicturesControls controls, std::function<void()> beep)
    : m_dialogs(dialogs), m_sayer(sayer), m_popup(popup), m_folder(std::move(programFolder)), m_c(controls),
      m_beep(std::move(beep))
{
    // The button is the connection's context, so the connection ends with the button and not with
    // this object, which must outlive any click. A null button is left unwired.
    if (m_c.addPictureButton)
        QObject::connect(m_c.addPictureButton, &QPushButton::clicked, m_c.addPictureButton, [this] { add(); });
    if (m_c.deletePictureButton)
        QObject::connect(m_c.deletePictureButton, &QPushButton::clicked, m_c.deletePictureButton, [this] { remove(); });
    if (m_c.previousPictureButton)
        QObject::connect(m_c.previousPictureButton, &QPushButton::clicked, m_c.previousPictureButton, [this] { previous(); });
    if (m_c.nextPictureButton)
        QObject::connect(m_c.nextPictureButton, &QPushButton::clicked, m_c.nextPictureButton, [this] { next(); });
}

QString Pictures::listPath() const { return fileIn(m_folder, QStringLiteral("piclist.txt")); }

QString Pictures::callerPicture(const QString& number) const
{
    return fileIn(m_folder, platform::Files::safeNamePart(number) + QStringLiteral(".gif"));
}

QString Pictures::defaultPicture() const { return fileIn(m_folder, QStringLiteral("default.gif")); }

QString Pictures::pictureOf(const QString& number) const
{
    const QString own = callerPicture(number);
    // Loading the pixmap decides, so a file that exists but is no readable image falls back to the
    // default just as a missing one does.
    return QPixmap(own).isNull() ? defaultPicture() : own;
}

void Pictures::showCaller(const QString& pictureNumber, const QString& caption)
{
    if (!m_popup.setPicture(callerPicture(pictureNumber)))
        m_popup.setPicture(defaultPicture());
    m_popup.setCaption(caption);
    m_popup.show();
}

QString Pictures::numberFromBox()
{
    if (!m_c.phoneNumberBox)
        return {};
    QString number = m_c.phoneNumberBox->text();
    number.remove(QLatin1Char('-'));
    // A box holding nothing but "-" keeps its text, while the caller gets an empty number.
    if (!number.isEmpty())
        m_c.phoneNumberBox->setText(number);
    return number;
}

void Pictures::tell(const QString& spoken, const QString& shown, platform::MsgIcon icon)
{
    m_sayer.say(spoken);
    m_dialogs.messageBox(shown, icon, platform::MsgButtons::Ok, {});
}

void Pictures::add()
{
    const QString number = numberFromBox();
    if (number.isEmpty()) {
        tell(QStringLiteral("Please enter a telephone number!"),
             QStringLiteral("You didn`t enter a telephone number. Please do this first"), platform::MsgIcon::Critical);
        return;
    }
    if (isListed(listPath(), number)) {
        tell(QStringLiteral("There is already an association to this number!"),
             QStringLiteral("The phone number you entered already has a picture associated with it. Please DELETE "
                            "this picture using the Delete button before you add a new one."),
             platform::MsgIcon::Information);
        return;
    }
    // Only the file chosen in this dialog: Cancel changes nothing.
    const QString chosen = m_dialogs.openFile(QStringLiteral("Picture files (*.gif)|*.gif"), QDir::homePath());
    if (chosen.size() < 2) {
        tell(QStringLiteral("You did not select a file!"), QStringLiteral("You didn`t select a file. Please try again!"),
             platform::MsgIcon::Information);
        return;
    }
    const QString target = callerPicture(number);
    // The number's own picture, by whatever path it was chosen, is already in place.
    const QString chosenFile = QFileInfo(chosen).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist; without the first test a missing
    // choice and a missing target would compare equal and the copy would be skipped.
    const bool inPlace = !chosenFile.isEmpty() && chosenFile == QFileInfo(target).canonicalFilePath();
    if (!inPlace) {
        // The old picture stays until the new one is complete beside it.
        const QString scratch = fileIn(m_folder, QStringLiteral("temppic.gif"));
        QFile::remove(scratch);
        const bool copied = platform::Files::copyDurably(chosen, scratch);
        // The rename is tried only after a complete copy, and either failure clears the scratch
        // file.
        if (!copied || !platform::Files::renameOver(scratch, target)) {
            QFile::remove(scratch);
            tell(QStringLiteral("I could not copy that picture!"),
                 QStringLiteral("I couldn`t copy that picture, so nothing was changed."), platform::MsgIcon::Critical);
            return;
        }
    }
    m_popup.setPicture(target);
    m_popup.setCaption(QStringLiteral("Preview"));
    m_popup.show();
    // If the entry cannot be written the picture stays in place, and as the number is still
    // unlisted, add accepts it again.
    if (!platform::Files::appendLine(listPath(), platform::Files::singleLine(number)))
        tell(QStringLiteral("I could not add that number to your picture list!"),
             QStringLiteral("I couldn`t add that number to your picture list, because it could not be written."),
             platform::MsgIcon::Critical);
}

void Pictures::remove()
{
    const QString number = numberFromBox();
    if (number.isEmpty()) {
        tell(QStringLiteral("You did not enter a telephone number. Please try again!"),
             QStringLiteral("You didn`t enter a telephone number. Please do this first"), platform::MsgIcon::Critical);
        return;
    }
    if (!isListed(listPath(), number)) {
        tell(QStringLiteral("The number you entered does not have a picture associated with it!"),
             QStringLiteral("The number you entered doesn`t have a picture associated with it, sorry"),
             platform::MsgIcon::Information);
        return;
    }
    // The picture goes only once the list no longer names it.
    const auto entryOf = [&number](const QString& line) { return isEntryOf(line, number); };
    // Each matching line is dropped, so duplicate entries of one number go together, with or
    // without "-".
    if (!removeLines(listPath(), fileIn(m_folder, QStringLiteral("templist.txt")), entryOf)) {
        tell(QStringLiteral("I could not delete that picture!"),
             QStringLiteral("I couldn`t delete that picture, because your picture list could not be rewritten."),
             platform::MsgIcon::Critical);
        return;
    }
    const QString picture = callerPicture(number);
    // A picture file that is already missing is no failure: the entry is gone, and the beep still
    // follows.
    if (QFileInfo::exists(picture) && !QFile::remove(picture)) {
        tell(QStringLiteral("I could not delete that picture!"),
             QStringLiteral("I couldn`t delete the picture file, but the number is no longer in your picture list."),
             platform::MsgIcon::Critical);
        return;
    }
    if (m_beep)
        m_beep();
}

// The list is read afresh on each call and no position is stored: the number in the box is what
// tells where the user stands.
void Pictures::browse(int step)
{
    const QStringList lines = platform::Files::readLines(listPath());
    if (lines.isEmpty() || !m_c.phoneNumberBox)
        return;
    // Called for its effect on the box, not its result: the text read below has then lost its "-",
    // as the entries have.
    numberFromBox();
    QStringList entries;
    for (QString line : lines)
        entries << line.remove(QLatin1Char('-'));
    const QString box = m_c.phoneNumberBox->text();
    qsizetype current = 0; // no entry in the box's number: the first entry is the current one
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // An empty entry would be "in" every number; it is never current.
        if (!entries[i].isEmpty() && box.contains(entries[i], Qt::CaseInsensitive)) {
            current = i;
            break;
        }
    }
    // The ends do not wrap. With three entries, next from index 2 gives 3, cut back to 2, and
    // previous from 0 gives -1, raised to 0. The early return on an empty list keeps the upper
    // bound from falling below 0, which std::clamp does not allow.
    const qsizetype chosen = std::clamp<qsizetype>(current + step, 0, entries.size() - 1);
    const QString entry = entries[chosen];
    m_c.phoneNumberBox->setText(entry);
    m_popup.setPicture(callerPicture(entry));
    m_popup.setCaption(entry);
    m_popup.show();
}

} // namespace records
