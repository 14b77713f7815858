#pragma once

#include "shell/MainWindowControls.h"
#include "shell/Ports.h"
#include "shell/ShellContext.h"

class QLineEdit;

namespace shell {

// The answering options of "Settings 1" and "Settings 2" and the caption labels of every box: each
// option is stored the moment its box changes, also when code ticks it.
class OptionPages {
public:
    OptionPages(MainWindowControls& controls, ShellContext& context, CharacterPort& character, character::Sayer& sayer);

    // Text of the Run value while starting with the session is on.
    QString runValue() const;

    // The leading number of a text, 0 when it starts with none (" 12abc" is 12).
    static double leadingNumber(const QString& text);

private:
    void connectStore(QCheckBox* box, const settings::keys::Key& key);
    void onAnswerAllCallsCheckReleased();
    void onAnsweringMachineCheckClicked(bool ticked);
    void onStartWithSessionCheckClicked(bool ticked);
    void stepper(QLineEdit* box, const settings::keys::Key& key, int step, int above, int below);
    void toggleWith(ClickLabel* label, QCheckBox* box);

    MainWindowControls& m_c;
    ShellContext& m_ctx;
    CharacterPort& m_character;
    character::Sayer& m_sayer;
};

} // namespace shell
