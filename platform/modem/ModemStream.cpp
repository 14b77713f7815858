/*
 * Sorts the modem's bytes into handler calls. In line mode feed() gathers text in m_line until CR
 * or LF, in audio mode it passes on runs of sound; in both, a DLE makes the next byte a code,
 * which goes to shielded() unless it is DLE or ETX. What is unfinished at the end of a read stays
 * in the members. Handlers run inside feed(), which looks at the mode again on each pass.
 */
#include "platform/modem/ModemStream.h"

namespace platform::modem {

namespace {
bool isKey(char c) { return (c >= '0' && c <= '9') || c == '*' || c == '#' || (c >= 'A' && c <= 'D'); }
// Makes print the end of a framed key as '~', '-' or DEL.
bool endsKeyFrame(char c) { return c == '~' || c == '-' || c == 0x7f; }
} // namespace

void ModemStream::reset()
{
    m_mode = Mode::Lines;
    m_dle = false;
    m_inKeyFrame = false;
    m_frameKey = 0;
    m_lineTooLong = false;
    m_skipLf = false;
    m_line.clear();
}

void ModemStream::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_dle = false;
    // Set when line() switches to audio for a line that ended in CR: its LF is still to come and
    // would otherwise reach the handler as sound.
    m_skipLf = mode == Mode::Audio && m_lineEnd == '\r';
    m_line.clear();
    m_lineTooLong = false;
}

void ModemStream::feed(const char* data, size_t size)
{
    size_t i = 0;
    while (i < size) {
        if (m_dle) {
            m_dle = false;
            const char code = data[i++];
            if (code == kDle) {
                if (m_mode == Mode::Audio)
                    m_handler.audio(&kDle, 1);
            } else if (code == kEtx) {
                if (m_mode == Mode::Audio) {
                    // Changed before the callback, so the handler sees line mode and may switch
                    // again.
                    m_mode = Mode::Lines;
                    m_line.clear();
                    m_handler.endOfStream();
                }
            } else {
                shielded(code);
            }
            continue;
        }
        if (m_mode == Mode::Audio) {
            if (m_skipLf) {
                m_skipLf = false;
                if (data[i] == '\n') {
                    ++i;
                    continue;
                }
            }
            // Hand on the whole run up to the next DLE at once.
            size_t end = i;
            while (end < size && data[end] != kDle)
                ++end;
            if (end > i)
                m_handler.audio(data + i, end - i);
            i = end;
            if (i < size) {
                m_dle = true;
                ++i;
            }
            continue;
        }
        const char c = data[i++];
        if (c == kDle)
            m_dle = true;
        else if (c == '\r' || c == '\n')
            endLine(c);
        else if (m_line.size() < kMaxLine)
            m_line.append(c);
        else
            m_lineTooLong = true;
    }
}

void ModemStream::endLine(char terminator)
{
    // A copy, with m_line cleared first, since line() may call setMode() or reset(). The LF of a
    // CR LF pair then finds an empty line and reports nothing.
    const QByteArray text = m_line;
    const bool keep = !m_line.isEmpty() && !m_lineTooLong;
    m_line.clear();
    m_lineTooLong = false;
    if (keep) {
        m_lineEnd = terminator;
        m_handler.line(text);
        m_lineEnd = 0;
    }
}

void ModemStream::shielded(char code)
{
    if (code == '/') {
        m_inKeyFrame = true;
        m_frameKey = 0;
        return;
    }
    if (endsKeyFrame(code)) {
        m_inKeyFrame = false;
        return;
    }
    if (isKey(code)) {
        if (m_inKeyFrame) {
            // Inside a frame the codes / 5 5 ~ give one key 5; without the frame, 5 5 gives two.
            if (m_frameKey == code)
                return; // a repeat of the framed key
            m_frameKey = code; // a lost end marker must not swallow the next key
        }
        m_handler.key(code);
        return;
    }
    m_handler.event(code);
}

} // namespace platform::modem
