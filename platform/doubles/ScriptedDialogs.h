#pragma once

#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <deque>
#include <vector>

namespace platform {

// Dialogs for tests: records every box shown and answers from a script. An answer can come after
// some virtual seconds, during which events run as under a real modal box.
class ScriptedDialogs final : public Dialogs {
public:
    enum class Kind { Message, Input, OpenFile };
    struct Shown {
        Kind kind;
        QString text; // message text or input prompt; the filter for a file dialog
        QString title; // as shown: the application's title when none was given
        MsgIcon icon = MsgIcon::None;
        MsgButtons buttons = MsgButtons::Ok;
        QString defaultText; // input default, or the file dialog's initial folder
    };

    explicit ScriptedDialogs(Clock& clock) : m_clock(clock) {}

    void answerMessage(MsgResult result, double afterSeconds = 0) { m_messages.push_back({result, {}, afterSeconds}); }
    void answerInput(const QString& text, double afterSeconds = 0) { m_inputs.push_back({{}, text, afterSeconds}); }
    void answerFile(const QString& path, double afterSeconds = 0) { m_files.push_back({{}, path, afterSeconds}); }

    const std::vector<Shown>& shown() const { return m_shown; }
    std::vector<QString> messageTexts() const;
    void clear() { m_shown.clear(); }

    MsgResult messageBox(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString openFile(const QString& filter, const QString& initialFolder) override;
    QString lastFileName() const override { return m_lastFileName; }

private:
    struct Answer {
        MsgResult result = MsgResult::Ok;
        QString text;
        double afterSeconds = 0;
    };
    void holdOpen(double seconds);
    static MsgResult firstButton(MsgButtons buttons);

    Clock& m_clock;
    std::deque<Answer> m_messages, m_inputs, m_files;
    std::vector<Shown> m_shown;
    QString m_lastFileName;
};

} // namespace platform
