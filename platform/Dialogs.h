#pragma once

#include <QString>

namespace platform {

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgResult { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

// Modal boxes. Each one lets events run while it is open, as a modal box does.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // An empty title shows the application's title.
    virtual MsgResult messageBox(const QString& text, MsgIcon icon = MsgIcon::None,
                                 MsgButtons buttons = MsgButtons::Ok, const QString& title = {}) = 0;
    // Returns the text entered, or the empty text when cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {}) = 0;
    // filter as "Description|*.wav;*.WAV|Other|*.*"; returns the chosen path, or the empty text when
    // cancelled. The last chosen file name is kept, as a shared file dialog keeps its FileName.
    virtual QString openFile(const QString& filter, const QString& initialFolder) = 0;
    virtual QString lastFileName() const = 0;

    static QString applicationTitle() { return QStringLiteral("Orvanto"); }
};

} // namespace platform
