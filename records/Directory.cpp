/*
 * Keeps contacts as "number,name" lines in a text file, finds a caller's name in it and lets the
 * user add and delete entries. The file is the only source: lookups read it each time, and add()
 * and remove() change it first and then reload the list from it. Deleting works back from the text
 * of the selected row to a number, so the row format and its parsing belong together.
 */
#include "records/Directory.h"

#include "platform/Files.h"
#include "records/RecordFiles.h"

namespace records {

namespace {
// What add makes of a typed number, and so what a stored number field is compared by.
QString cleanNumber(QString number)
{
    // The comma has to go because it ends the number field: "12-34,5" becomes "12345".
    return number.remove(QLatin1Char('-')).remove(QLatin1Char(' ')).remove(QLatin1Char(','));
}

QString numberField(const QString& line)
{
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    return comma < 0 ? line : line.left(comma);
}
} // namespace

Directory::Directory(platform::Dialogs& dialogs, character::Sayer& sayer, QString programFolder,
                     QListWidget* contacts, QPushButton* addContactButton, QPushButton* deleteContactButton)
    : m_dialogs(dialogs), m_sayer(sayer), m_folder(std::move(programFolder)), m_contacts(contacts)
{
    if (m_contacts)
        m_contacts->setSortingEnabled(true);
    if (addContactButton)
        QObject::connect(addContactButton, &QPushButton::clicked, addContactButton, [this] { add(); });
    if (deleteContactButton)
        QObject::connect(deleteContactButton, &QPushButton::clicked, deleteContactButton, [this] { remove(); });
}

QString Directory::path() const { return fileIn(m_folder, QStringLiteral("directory.ini")); }

std::optional<QString> Directory::lookup(const QString& number) const
{
    // An empty text occurs in every line, so it would otherwise name an arbitrary contact.
    if (number.isEmpty())
        return std::nullopt;
    for (const QString& line : platform::Files::readLines(path())) {
        if (!holds(line, number))
            continue;
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        // Cut at the first comma only, so the line "12345,Smith, J" gives "Smith, J".
        return comma < 0 ? line : line.mid(comma + 1);
    }
    return std::nullopt;
}

void Directory::loadContacts()
{
    if (!m_contacts)
        return;
    m_contacts->clear();
    for (const QString& line : platform::Files::readLines(path())) {
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        const QString number = comma < 0 ? line : line.left(comma);
        const QString name = comma < 0 ? QString() : line.mid(comma + 1);
        // remove() takes the number back out of this text, between the first blank and the next
        // comma. A change to the wording here must keep that true.
        m_contacts->addItem(QStringLiteral("Number: ") + number + QStringLiteral(", Name: ") + name);
    }
    m_contacts->sortItems();
}

void Directory::add()
{
    const QString answer = m_dialogs.inputBox(QStringLiteral("Please enter the full telephone number of your new contact"),
                                              QStringLiteral("Telephone number"), {});
    // Cancel, an empty answer and a single character all end here without a message.
    if (answer.size() < 2)
        return;
    const QString number = cleanNumber(answer);
    const QString name = m_dialogs.inputBox(QStringLiteral("Please enter the name you wish to hear when ") + number +
                                                QStringLiteral(" calls you."),
                                            QStringLiteral("Enter name"), {});
    // A line break in the name would otherwise start a second entry in the file.
    const bool stored = platform::Files::appendLine(path(), platform::Files::singleLine(number + QLatin1Char(',') + name));
    // Reloaded on failure too, so the list shows what the file holds and not what was asked for.
    loadContacts();
    if (stored) {
        m_sayer.say(QStringLiteral("Done"));
        return;
    }
    m_sayer.say(QStringLiteral("I could not add that contact!"));
    m_dialogs.messageBox(QStringLiteral("I couldn`t add that contact, because your contacts list could not be written."),
                         platform::MsgIcon::Critical, platform::MsgButtons::Ok, {});
}

void Directory::remove()
{
    // The current item may be unselected, and then it must not be deleted; an empty text leads to
    // the message below.
    const QListWidgetItem* item = m_contacts ? m_contacts->currentItem() : nullptr;
    const QString text = item && item->isSelected() ? item->text() : QString();
    if (text.size() < 2) {
        m_dialogs.messageBox(QStringLiteral("You must HIGHLIGHT an entry from your contacts list before you can delete it"),
                             platform::MsgIcon::Information, platform::MsgButtons::Ok, {});
        return;
    }
    // In "Number: 12345, Name: Ann" the blank is at 7 and the comma at 13, so 13 - 7 - 1 = 5
    // characters are taken from position 8: "12345".
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    QString number;
    if (blank >= 0) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), blank + 1);
        number = comma < 0 ? text.mid(blank + 1) : text.mid(blank + 1, comma - blank - 1);
    }
    // Only the lines whose own number is this one: the contact's number may occur inside others.
    const QString wanted = cleanNumber(number);
    // Both sides are cleaned, so a line stored as "12-345,Ann" also matches 12345. Two contacts
    // with the same number both match, whatever their names.
    const auto isContact = [&wanted](const QString& line) { return cleanNumber(numberField(line)) == wanted; };
    const bool gone = removeLines(path(), fileIn(m_folder, QStringLiteral("tempdir.txt")), isContact);
    loadContacts();
    if (gone) {
        m_sayer.say(QStringLiteral("Deleted"));
        return;
    }
    m_sayer.say(QStringLiteral("I could not delete that contact!"));
    m_dialogs.messageBox(QStringLiteral("I couldn`t delete that contact, because your contacts list could not be rewritten."),
                         platform::MsgIcon::Critical, platform::MsgButtons::Ok, {});
}

} // namespace records
