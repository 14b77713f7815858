/*
 * Splits a text with backslash tags into what the balloon shows, what the synthesizer reads and
 * the volume. One pass runs over the characters: plain ones go through addChar to both outputs,
 * while known tags are dropped from both and only change the volume or the stress state.
 */
#include "platform/character/SpeechText.h"

#include <QStringList>

namespace platform {

namespace {

bool isKnownTag(const QString& name)
{
    static const QStringList names{QStringLiteral("chr"), QStringLiteral("ctx"), QStringLiteral("emp"),
                                   QStringLiteral("lst"), QStringLiteral("map"), QStringLiteral("mrk"),
                                   QStringLiteral("pau"), QStringLiteral("pit"), QStringLiteral("rst"),
                                   QStringLiteral("spd"), QStringLiteral("vol")};
    return names.contains(name.toLower());
}

QString escapeXml(QChar c)
{
    switch (c.unicode()) {
    case '<':
        return QStringLiteral("&lt;");
    case '>':
        return QStringLiteral("&gt;");
    case '&':
        return QStringLiteral("&amp;");
    case '"':
        return QStringLiteral("&quot;");
    case '\'':
        return QStringLiteral("&apos;");
    default:
        // Control characters mean nothing to the synthesizer.
        return (c.unicode() < 0x20) ? QStringLiteral(" ") : QString(c);
    }
}

} // namespace

SpeechText SpeechText::parse(const QString& text)
{
    SpeechText out;
    QString spoken;
    bool stressNext = false; // \emp\ seen, next word not begun
    bool inStress = false;   // inside the stressed word

    auto endStress = [&] {
        if (inStress) {
            spoken += QStringLiteral("</emphasis>");
            inStress = false;
        }
    };
    auto addChar = [&](QChar c) {
        out.display += c;
        // White space ends a stressed word but does not use up a waiting stress, so blanks between
        // the tag and the word do no harm.
        if (c.isSpace()) {
            endStress();
        } else if (stressNext) {
            spoken += QStringLiteral("<emphasis>");
            stressNext = false;
            inStress = true;
        }
        spoken += escapeXml(c);
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            addChar(c);
            continue;
        }
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\\')) {
            addChar(c);
            ++i;
            continue;
        }
        const qsizetype close = text.indexOf(QLatin1Char('\\'), i + 1);
        if (close < 0) {
            addChar(c);
            continue;
        }
        const QString body = text.mid(i + 1, close - i - 1);
        const qsizetype eq = body.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? body : body.left(eq);
        // Only this backslash is taken as text and the scan goes on right after it. The closing
        // one can therefore still open a real tag: in "a\b\vol=0\c" the volume tag is found.
        if (!isKnownTag(name)) {
            addChar(c);
            continue;
        }
        // Closing here keeps emphasis elements from nesting when a second stress tag comes inside
        // a word.
        endStress();
        if (name.compare(QLatin1String("vol"), Qt::CaseInsensitive) == 0 && eq >= 0) {
            bool ok = false;
            // Parsed as 64 bits and then clamped: 70000 gives 65535 and -5 gives 0.
            const qlonglong v = body.mid(eq + 1).toLongLong(&ok);
            if (ok)
                out.volume = int(std::clamp<qlonglong>(v, 0, kFullVolume));
        } else if (name.compare(QLatin1String("emp"), Qt::CaseInsensitive) == 0 && eq < 0) {
            stressNext = true;
        }
        // The loop's own increment then steps past the closing backslash.
        i = close;
    }
    endStress();
    out.display = out.display.trimmed();
    out.ssml = QStringLiteral("<speak>") + spoken + QStringLiteral("</speak>");
    return out;
}

} // namespace platform
