/*
 * Answers each dialog from its own queue, filled in advance by the test. The box is recorded
 * before its answer is taken, so code running while it is held open already finds it in shown().
 * An empty queue does not block: a message box returns its first button, and the other two return
 * empty text.
 */
#include "platform/doubles/ScriptedDialogs.h"

namespace platform {

namespace {
QString titleOr(const QString& t) { return t.isEmpty() ? Dialogs::applicationTitle() : t; }
} // namespace

std::vector<QString> ScriptedDialogs::messageTexts() const
{
    std::vector<QString> out;
    for (const auto& s : m_shown) {
        if (s.kind == Kind::Message)
            out.push_back(s.text);
    }
    return out;
}

void ScriptedDialogs::holdOpen(double seconds)
{
    // Runs on the clock given to the constructor: 1.5 becomes 1500 ms, while zero or less returns
    // without waiting.
    if (seconds > 0)
        waitMs(m_clock, qint64(seconds * 1000));
}

MsgResult ScriptedDialogs::firstButton(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel: return MsgResult::Ok;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    case MsgButtons::YesNoCancel:
    case MsgButtons::YesNo: return MsgResult::Yes;
    case MsgButtons::RetryCancel: return MsgResult::Retry;
    }
    return MsgResult::Ok;
}

MsgResult ScriptedDialogs::messageBox(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title)
{
    m_shown.push_back({Kind::Message, text, titleOr(title), icon, buttons, {}});
    if (m_messages.empty())
        return firstButton(buttons);
    // Copied and removed before the wait, because an event during it may open another box, which
    // must take the next answer.
    const Answer a = m_messages.front();
    m_messages.pop_front();
    holdOpen(a.afterSeconds);
    return a.result;
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    m_shown.push_back({Kind::Input, prompt, titleOr(title), MsgIcon::None, MsgButtons::OkCancel, defaultText});
    if (m_inputs.empty())
        return {};
    const Answer a = m_inputs.front();
    m_inputs.pop_front();
    holdOpen(a.afterSeconds);
    return a.text;
}

QString ScriptedDialogs::openFile(const QString& filter, const QString& initialFolder)
{
    m_shown.push_back({Kind::OpenFile, filter, titleOr({}), MsgIcon::None, MsgButtons::OkCancel, initialFolder});
    if (m_files.empty())
        return {};
    const Answer a = m_files.front();
    m_files.pop_front();
    holdOpen(a.afterSeconds);
    // An empty answer leaves the name of the last chosen file in place.
    if (!a.text.isEmpty())
        m_lastFileName = a.text;
    return a.text;
}

} // namespace platform
