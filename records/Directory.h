#pragma once

#include "character/Say.h"
#include "platform/Dialogs.h"

#include <QListWidget>
#include <QPushButton>
#include <QString>

#include <optional>

namespace records {

// directory.ini: "number,name" lines in adding order, the sorted list `contacts`, add and delete.
class Directory {
public:
    Directory(platform::Dialogs& dialogs, character::Sayer& sayer, QString programFolder, QListWidget* contacts,
              QPushButton* addContactButton, QPushButton* deleteContactButton);

    // The name of the first line that holds number anywhere (case aside): the text after its first
    // comma, the whole line when it has none. Nothing when no line holds it or the number is empty.
    std::optional<QString> lookup(const QString& number) const;

    void loadContacts();
    void add(); // addContactButton
    void remove(); // deleteContactButton

private:
    QString path() const;

    platform::Dialogs& m_dialogs;
    character::Sayer& m_sayer;
    QString m_folder;
    QListWidget* m_contacts;
};

} // namespace records
