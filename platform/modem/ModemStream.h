#pragma once

#include <QByteArray>

#include <cstddef>

namespace platform::modem {

inline constexpr char kDle = 0x10;
inline constexpr char kEtx = 0x03;
inline constexpr char kCan = 0x18;

// Splits what a voice modem sends into result lines, DLE-shielded events, keys and audio. A plain
// class fed with bytes as they arrive: a code or a line may be split across any two reads.
class ModemStream {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        // A result code or report line, without its CR LF; never longer than kMaxLine.
        virtual void line(const QByteArray& text) = 0;
        // A DLE-shielded event that is not a key ('b' busy, 'd' dial tone, 'R' ring, ...).
        virtual void event(char code) = 0;
        // One key press ('0'-'9', '*', '#', 'A'-'D'), also when the modem frames and repeats it.
        virtual void key(char key) = 0;
        // Caller's audio with the shielding removed (receive mode only).
        virtual void audio(const char* data, size_t size) = 0;
        // DLE ETX ended the receive stream; the stream is back in line mode.
        virtual void endOfStream() = 0;
    };

    enum class Mode { Lines, Audio };
    static constexpr int kMaxLine = 256;

    explicit ModemStream(Handler& handler) : m_handler(handler) {}

    // A handler may change the mode from inside a callback; the rest of the read follows it.
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    void feed(const char* data, size_t size);
    void reset();

private:
    void shielded(char code);
    void endLine(char terminator);

    Handler& m_handler;
    Mode m_mode = Mode::Lines;
    bool m_dle = false;       // the last byte was an unpaired DLE
    bool m_inKeyFrame = false; // between DLE '/' and its end marker
    char m_frameKey = 0;        // the key of the open frame, 0 before it came
    bool m_lineTooLong = false;
    char m_lineEnd = 0;     // what ended the line being handed on
    bool m_skipLf = false;  // audio begins after CONNECT's CR LF, not inside it
    QByteArray m_line;
};

} // namespace platform::modem
