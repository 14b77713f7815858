/*
 * Shows the program's modal boxes through Qt's widgets and translates between the two sets of
 * names. Icons, buttons and filters are converted on the way in and the pressed button on the way
 * out. The one thing that carries over between calls is the last chosen file, which openFile both
 * uses and updates.
 */
#include "platform/QtDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace platform {

namespace {
QString titleOr(const QString& title) { return title.isEmpty() ? Dialogs::applicationTitle() : title; }

QMessageBox::StandardButtons standardButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

MsgResult result(int button)
{
    switch (button) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Abort: return MsgResult::Abort;
    case QMessageBox::Retry: return MsgResult::Retry;
    case QMessageBox::Ignore: return MsgResult::Ignore;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    // Takes in QMessageBox::Cancel as well as values not listed above.
    default: return MsgResult::Cancel;
    }
}

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

MsgResult QtDialogs::messageBox(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title)
{
    QMessageBox box(qtIcon(icon), titleOr(title), text, standardButtons(buttons), m_parent);
    // By default Qt guesses the format, and text that looks like HTML would be rendered as markup
    // instead of shown as written.
    box.setTextFormat(Qt::PlainText);
    return result(box.exec());
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, titleOr(title), prompt, QLineEdit::Normal, defaultText, &ok);
    // Accepting an empty field also gives empty text, so callers that test for emptiness cannot
    // tell it from cancelling.
    return ok ? text : QString();
}

QString QtDialogs::openFile(const QString& filter, const QString& initialFolder)
{
    QString start = initialFolder;
    // The last file's name is offered again, but in the folder asked for: after "/old/a.wav", the
    // folder "/snd" starts at "/snd/a.wav".
    if (!m_lastFileName.isEmpty())
        start = QFileInfo(initialFolder, QFileInfo(m_lastFileName).fileName()).filePath();
    const QString chosen = QFileDialog::getOpenFileName(m_parent, titleOr({}), start, toQtFilter(filter));
    // Cancelling keeps the earlier name.
    if (!chosen.isEmpty())
        m_lastFileName = chosen;
    return chosen;
}

QString QtDialogs::toQtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Descriptions and patterns come in pairs, so a last description without a pattern is dropped.
    // "Wave|*.wav;*.WAV" becomes "Wave (*.wav *.WAV)", as Qt separates patterns by blanks.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Passing both texts to one arg call keeps a "%2" inside a description from being
        // replaced.
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace platform
