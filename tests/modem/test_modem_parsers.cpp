// The voice modem's byte stream, caller-ID reports, voice formats, modem.ini and the recording file.
#include "platform/WavFile.h"
#include "platform/modem/CallerIdReport.h"
#include "platform/modem/ModemSettings.h"
#include "platform/modem/ModemStream.h"
#include "platform/modem/RecordingFile.h"
#include "platform/modem/VoiceFormat.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace platform::modem;

namespace {

// Writes down what the stream hands on; audio runs are merged, so splitting cannot change it.
class Collector : public ModemStream::Handler {
public:
    QStringList items;
    QByteArray audioRun;
    // Lines that put the stream into receive mode, as the line device does at CONNECT.
    bool audioOnConnect = true;
    // Must be set before the first feed(), since line() dereferences it on CONNECT.
    ModemStream* stream = nullptr;

    // Called first by the other callbacks, so audio that came before a key or line is listed
    // before it. An empty run adds no item.
    void flushAudio()
    {
        if (!audioRun.isEmpty())
            items << QStringLiteral("audio:") + QString::fromLatin1(audioRun.toHex());
        audioRun.clear();
    }
    // The mode changes inside the callback, while feed() may still hold bytes of the same read.
    // What follows CONNECT's line end must already count as audio, even when it came in one chunk
    // with it.
    void line(const QByteArray& text) override
    {
        flushAudio();
        items << QStringLiteral("line:") + QString::fromLatin1(text);
        if (audioOnConnect && text == "CONNECT")
            stream->setMode(ModemStream::Mode::Audio);
    }
    void event(char code) override { flushAudio(); items << QStringLiteral("event:") + QLatin1Char(code); }
    void key(char k) override { flushAudio(); items << QStringLiteral("key:") + QLatin1Char(k); }
    void audio(const char* d, size_t n) override { audioRun.append(d, qsizetype(n)); }
    void endOfStream() override { flushAudio(); items << QStringLiteral("end"); }
};

// Feeds the bytes to a fresh stream in pieces. The cuts are ascending offsets: {3, 5} on 8 bytes
// gives [0,3), [3,5) and [5,8), and an empty list gives a single feed.
QStringList parse(const QByteArray& bytes, const std::vector<size_t>& cuts)
{
    Collector c;
    ModemStream s(c);
    c.stream = &s;
    size_t at = 0;
    for (size_t cut : cuts) {
        s.feed(bytes.constData() + at, cut - at);
        at = cut;
    }
    s.feed(bytes.constData() + at, size_t(bytes.size()) - at);
    // Audio at the very end has no later callback to flush it, so its item would be missing
    // without this.
    c.flushAudio();
    return c.items;
}

struct StreamCase {
    const char* what;
    QByteArray bytes;
    QStringList expected;
};

} // namespace

TEST(ModemStream, GivesTheSameItemsHoweverTheReadsAreSplit)
{
    // DLE, which marks the next byte as a code instead of data, in command mode as well as in
    // audio.
    const QByteArray D("\x10", 1);
    // In the doubled DLE case 80 81 10 10 7f goes in after CONNECT and 80 81 10 7f comes out. In
    // the framed cases DLE / opens a key press and DLE ~ or DLE - closes it, so repeated codes in
    // between count once. Without the close, the change from 1 to 2 still gives a second key.
    const std::vector<StreamCase> cases = {
        {"result lines with CR LF, empty lines skipped", "\r\nOK\r\n\r\nRING\r\n", {"line:OK", "line:RING"}},
        {"caller ID lines", "\r\nDATE = 1219\r\nNMBR=P\r\n", {"line:DATE = 1219", "line:NMBR=P"}},
        {"a shielded event amid command mode", "\r\nRI" + D + "bNG\r\n", {"event:b", "line:RING"}},
        {"audio after CONNECT, a doubled DLE is one data byte",
         "CONNECT\r\n" + QByteArray("\x80\x81", 2) + D + D + QByteArray("\x7f", 1),
         {"line:CONNECT", "audio:80811" "07f"}},
        {"keys and busy tone inside the audio are taken out of it",
         "CONNECT\r\n" + QByteArray("\x01\x02", 2) + D + "5" + QByteArray("\x03", 1) + D + "b",
         {"line:CONNECT", "audio:0102", "key:5", "audio:03", "event:b"}},
        {"DLE ETX ends the stream; what follows are lines again",
         "CONNECT\r\n" + QByteArray("\x11", 1) + D + QByteArray("\x03", 1) + "\r\nOK\r\n",
         {"line:CONNECT", "audio:11", "end", "line:OK"}},
        {"a framed key is one key press",
         D + "/" + D + "7" + D + "7" + D + "7" + D + "~" + D + "/" + D + "#" + D + "#" + D + "-",
         {"key:7", "key:#"}},
        {"a frame whose end was lost does not swallow the next key",
         D + "/" + D + "1" + D + "1" + D + "2" + D + "2" + D + QByteArray("\x7f", 1), {"key:1", "key:2"}},
        {"plain keys: each code is a press", D + "1" + D + "1" + D + "*", {"key:1", "key:1", "key:*"}},
    };
    for (const StreamCase& c : cases) {
        const QStringList whole = parse(c.bytes, {});
        EXPECT_EQ(whole, c.expected) << c.what;
        // The cuts also fall between DLE and its code, inside a doubled DLE and between CR and LF,
        // so the parser's state has to survive from one feed() to the next.
        for (size_t cut = 1; cut < size_t(c.bytes.size()); ++cut)
            EXPECT_EQ(parse(c.bytes, {cut}), c.expected) << c.what << ", split at " << cut;
        std::vector<size_t> everyByte;
        for (size_t i = 1; i < size_t(c.bytes.size()); ++i)
            everyByte.push_back(i);
        EXPECT_EQ(parse(c.bytes, everyByte), c.expected) << c.what << ", one byte a read";
    }
}

TEST(ModemStream, DropsOverlongLinesAndKeepsGoing)
{
    // The drop has to last until this line's own CR LF; otherwise a tail of x would appear as an
    // item before OK.
    const QByteArray junk(5000, 'x');
    EXPECT_EQ(parse(junk + "\r\nOK\r\n", {}), QStringList{"line:OK"});
}

TEST(CallerIdReport, ReadsTheCommonSpellings)
{
    struct Case {
        const char* what;
        QList<QByteArray> lines;
        QString number, name;
        bool withheld, unavailable;
    };
    // A number already read outranks a later P, so withheld stays false for 0201234. Blanks inside
    // a number go: "0171 555" becomes 0171555. The name literal is split after \x85 because the
    // hex escape would otherwise take in the 01 that follows.
    const std::vector<Case> cases = {
        {"blanks around =", {"DATE = 1219", "TIME = 1712", "NMBR = 01234567890", "NAME = John Smith"},
         "01234567890", "John Smith", false, false},
        {"no blanks", {"DATE=1219", "NMBR=5551234", "NAME=ACME"}, "5551234", "ACME", false, false},
        {"P is withheld", {"NMBR = P"}, "", "", true, false},
        {"PRIVATE is withheld", {"NMBR=PRIVATE"}, "", "", true, false},
        {"O is unavailable", {"NMBR = O"}, "", "", false, true},
        {"OUT-OF-AREA is unavailable", {"NMBR=OUT-OF-AREA", "NAME=O"}, "", "", false, true},
        {"no NMBR at all is unavailable", {"DATE = 1219", "TIME = 0930"}, "", "", false, true},
        {"a masking second NMBR keeps the first number", {"NMBR = 0201234", "NMBR = P"}, "0201234", "", false, false},
        {"P in the name field", {"NMBR = P", "NAME = P"}, "", "", true, false},
        {"colon form", {"CALLER NUMBER: 0171 555", "CALLER NAME: Jo"}, "0171555", "Jo", false, false},
        {"control characters and log-line forgery never pass",
         {"NMBR = 0123\x1b[J;rm", "NAME = Eve\t\x7f\x85" "01/01 Withheld"}, "0123", "Eve01/01 Withheld", false, false},
        {"a number of no digits is no number", {"NMBR = ----", "NMBR = 4477"}, "4477", "", false, false},
    };
    for (const Case& c : cases) {
        CallerIdReport r;
        // The return value says that the line belongs to caller ID, not that it gave a value: DATE
        // and "NMBR = ----" are claimed too.
        for (const QByteArray& l : c.lines)
            EXPECT_TRUE(r.take(l)) << c.what << ": " << l.constData();
        const auto id = r.result();
        EXPECT_EQ(id.number, c.number) << c.what;
        EXPECT_EQ(id.name, c.name) << c.what;
        EXPECT_EQ(id.withheld, c.withheld) << c.what;
        EXPECT_EQ(id.unavailable, c.unavailable) << c.what;
    }
}

TEST(CallerIdReport, LeavesOtherLinesAndBoundsWhatItKeeps)
{
    CallerIdReport r;
    // A separator alone is not enough to claim a line: "+VCID: 1" has the colon and "X = 1" the
    // equals sign, but neither has a known key.
    for (const char* other : {"OK", "RING", "CONNECT", "+VCID: 1", "=P", "X = 1"})
        EXPECT_FALSE(r.take(other)) << other;
    EXPECT_TRUE(r.empty());
    r.take("NMBR = " + QByteArray(400, '1'));
    r.take("NAME = " + QByteArray(400, 'a'));
    EXPECT_LE(r.result().number.size(), 32);
    EXPECT_LE(r.result().name.size(), 50);
}

TEST(VoiceFormat, ChoosesByTheMethodsNameNotItsNumber)
{
    struct Case {
        const char* what;
        QList<QByteArray> lines;
        bool wide;
        std::optional<int> id;
        VoiceCoding coding;
    };
    // Where 8-bit linear and mu-law both offer 8000 Hz, mu-law wins, here 132 over 128. 16-bit
    // linear needs the wide port: the same two methods give 5 without it and 4 with it. Lines
    // count with or without the +VSM: prefix, and the rate may stand in brackets or bare.
    const std::vector<Case> cases = {
        {"8-bit or mu-law: mu-law", {"128,\"8-BIT LINEAR\",8,0,(7200,8000,11025),(0),(0)", "132,\"ULAW\",8,0,(8000),(0),(0)"},
         false, 132, VoiceCoding::MuLaw},
        {"another make numbers 8-bit linear 1", {"1,\"UNSIGNED PCM\",8,0,8000,0,0", "2,\"ADPCM\",4,0,8000,0,0"}, false, 1,
         VoiceCoding::Linear8},
        {"16-bit only on a wide port", {"+VSM: 4,\"16-BIT LINEAR\",16,0,(8000),(0),(0)", "+VSM: 5,\"G.711U\",8,0,(8000),(0),(0)"},
         false, 5, VoiceCoding::MuLaw},
        {"16-bit on a wide port", {"4,\"16-BIT LINEAR\",16,0,(8000),(0),(0)", "5,\"G.711U\",8,0,(8000),(0),(0)"}, true, 4,
         VoiceCoding::Linear16},
        {"nothing at 8000 Hz", {"128,\"8-BIT LINEAR\",8,0,(7200,11025),(0),(0)"}, false, std::nullopt, VoiceCoding::Linear8},
        {"only methods it cannot code", {"2,\"ADPCM\",4,0,8000,0,0", "3,\"A-LAW\",8,0,8000,0,0"}, false, std::nullopt,
         VoiceCoding::Linear8},
    };
    for (const Case& c : cases) {
        const auto f = chooseVoiceFormat(c.lines, c.wide);
        // Stops the test on a mismatch, because *c.id is read below after checking f alone.
        ASSERT_EQ(f.has_value(), c.id.has_value()) << c.what;
        if (f) {
            EXPECT_EQ(f->id, *c.id) << c.what;
            EXPECT_EQ(f->coding, c.coding) << c.what;
        }
    }
}

TEST(VoiceFormat, CodingsRoundTrip)
{
    const std::vector<int16_t> samples = {0, 1, -1, 1000, -1000, 32767, -32768, 4096, 0x1010};
    for (VoiceCoding coding : {VoiceCoding::Linear16, VoiceCoding::Linear8, VoiceCoding::MuLaw}) {
        QByteArray bytes;
        encodeVoice(coding, samples.data(), samples.size(), bytes);
        // One decoder serves the whole run, as it has to keep the first byte of a 16-bit sample
        // until the second arrives.
        VoiceDecoder decoder(coding);
        std::vector<int16_t> back;
        // Fed one byte at a time: a 16-bit sample split across reads stays whole.
        for (char b : bytes)
            decoder.decode(&b, 1, back);
        ASSERT_EQ(back.size(), samples.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            // Linear8 has 256 levels for 65536 values, so one step is 256. Mu-law steps grow with
            // loudness: its loudest code stands for 32124, which puts 32767 off by 643.
            const int tolerance = coding == VoiceCoding::Linear16 ? 0 : coding == VoiceCoding::Linear8 ? 256 : 1100;
            EXPECT_NEAR(back[i], samples[i], tolerance) << int(coding) << " sample " << i;
        }
    }
    // Mu-law has two codes for zero, 0x7f and 0xff. Both decode to 0, and 0 encodes as 0xff, so
    // 0x7f alone does not return to itself.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(muLawOf(linearOfMuLaw(uint8_t(code))), code == 0x7f ? 0xff : code) << code;
}

TEST(ModemSettings, ReadsSectionsInNumberOrderWithDefaults)
{
    TempFolder dir;
    // modem10 comes before modem2 in the file and would in a text sort too, so the expected order
    // needs a comparison by number. modem3 is skipped for lack of a port, [other] for its section
    // name. The further = signs in init belong to its value.
    const QString ini = dir.write("modem.ini",
                                  "[modem10]\nport=/dev/ttyS1\n"
                                  "[modem2]\nport=/dev/ttyACM0\nname=Kitchen line\ninit=AT+VCID=1 AT-SCID=1\nspeed=115200\n"
                                  "[modem3]\nname=no port\n"
                                  "[other]\nport=/dev/ttyUSB9\n");
    const auto ports = ModemSettingsFile(ini).ports();
    ASSERT_EQ(ports.size(), 2);
    EXPECT_EQ(ports[0].port, "/dev/ttyACM0");
    EXPECT_EQ(ports[0].name, "Kitchen line");
    EXPECT_EQ(ports[0].init, "AT+VCID=1 AT-SCID=1");
    EXPECT_EQ(ports[0].speed, 115200);
    EXPECT_EQ(ports[1].port, "/dev/ttyS1");
    EXPECT_EQ(ports[1].name, "Voice modem on /dev/ttyS1");
    EXPECT_EQ(ports[1].speed, 57600);
    EXPECT_TRUE(ModemSettingsFile(dir.file("missing.ini")).ports().isEmpty());
}

TEST(RecordingFile, AppearsOnlyWhenFinishedWithCorrectSizes)
{
    TempFolder dir;
    const QString path = dir.file("1-1-0123.wav");
    RecordingFile rec;
    ASSERT_TRUE(rec.start(path));
    rec.append({1, 2, 3});
    rec.append({-4, 0x1010});
    // Until finish() the samples are kept under path + ".recording", so nobody looking for the
    // final name finds a half-written message.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(rec.finish());
    const auto fmt = platform::WavFile::readFormat(path);
    ASSERT_TRUE(fmt);
    EXPECT_EQ(fmt->sampleRate, 8000);
    EXPECT_EQ(fmt->bitsPerSample, 16);
    EXPECT_EQ(fmt->channels, 1);
    const auto sound = platform::WavFile::readAsLineSound(path);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->samples, (std::vector<int16_t>{1, 2, 3, -4, 0x1010}));
    const QByteArray bytes = dir.read("1-1-0123.wav");
    // A 44-byte header and 5 samples of 2 bytes. The size at offset 4 counts what follows that
    // field, 54 - 8 = 46; the one at offset 40 counts the sample data, 10.
    EXPECT_EQ(bytes.size(), 44 + 10);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), 36u + 10u);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), 10u);
    EXPECT_FALSE(QFile::exists(path + ".recording"));
}

TEST(RecordingFile, IsWholeOnDiskAfterEachSecondWhileItRecords)
{
    TempFolder dir;
    const QString path = dir.file("1-2-Withheld.wav");
    RecordingFile rec;
    ASSERT_TRUE(rec.start(path));
    // One second at 8000 Hz, enough to make the recorder bring the file on disk up to date.
    rec.append(std::vector<int16_t>(8000, 7));
    rec.append(std::vector<int16_t>(100, 7)); // not yet flushed: at most this is lost
    // Read while rec is still open and finish() has not run, so the header must already carry
    // sizes that match the 8000 flushed samples.
    const auto sofar = platform::WavFile::readAsLineSound(path + ".recording");
    ASSERT_TRUE(sofar) << "a crash now would leave no readable message";
    EXPECT_EQ(sofar->samples.size(), 8000u);
}
