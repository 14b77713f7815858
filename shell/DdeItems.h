#pragma once

#include "shell/MainWindowControls.h"

#include <QString>

#include <optional>
#include <vector>

namespace shell {

// One item a D-Bus client may read: the name it asks for and the control whose text it gets.
struct DdeItem {
    const char* name;
    QWidget* control;
};

// Every item of the main window under the name clients ask for. The names are those the controls
// had when clients first read them; they stay fixed whatever the controls are called in the code.
std::vector<DdeItem> ddeItems(const MainWindowControls& controls);

// The current text of the control named item (compared without regard to case): a text box's
// text, a label's text while it shows no picture, a combo box's current text; nothing for an
// unknown item.
std::optional<QString> readDdeItem(const std::vector<DdeItem>& items, const QString& item);

} // namespace shell
