#include "RecordsFixture.h"

#include "platform/WavFile.h"
#include "records/CallRoadRecords.h"
#include "records/MessageStore.h"

#include <QFileInfo>
#include <QtEndian>

namespace {
// An 8 kHz 16-bit mono WAV whose header declares dataSize, followed by sampleBytes of audio.
QByteArray wav(quint32 dataSize, int sampleBytes)
{
    QByteArray b;
    auto u32 = [&b](quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    };
    auto u16 = [&b](quint16 v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    };
    b += "RIFF";
    u32(36 + dataSize);
    b += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    b += "data";
    u32(dataSize);
    b += QByteArray(sampleBytes, '\x11');
    return b;
}

quint32 sizeAt(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
} // namespace

TEST_F(RecordsTest, PlayingDuringARecordingNeverHidesAMessage)
{
    touch("1-1-first.wav", "first");
    // The SIP line's file appears only when recording stops: the held number is taken all the same.
    const QString sip = rec->reserveNewMessage("0111");
    EXPECT_EQ(sip, folder.file("1-2-0111.wav"));

    rec->playNewMessage(); // message 1 goes old; the store is not closed up across the recording
    EXPECT_EQ(folder.read("2-1-first.wav"), "first");
    const QString second = rec->reserveNewMessage("0222"); // a second recording meanwhile
    EXPECT_EQ(second, folder.file("1-1-0222.wav"));
    touch("1-1-0222.wav", "second");
    touch("1-2-0111.wav", "sip"); // the SIP recording's file appears now
    rec->releaseNewMessage(sip);
    rec->releaseNewMessage(second);
    rec->checkMessages();
    EXPECT_EQ(newCounter(), "02");

    rec->playNewMessage();
    rec->playNewMessage();
    EXPECT_EQ(folder.read("2-2-0222.wav"), "second");
    EXPECT_EQ(folder.read("2-3-0111.wav"), "sip");
    EXPECT_EQ(newCounter(), "00");
    EXPECT_EQ(oldCounter(), "03");
}

TEST_F(RecordsTest, ARecordingStillBeingWrittenIsNeitherPlayedNorMoved)
{
    const QString file = rec->reserveNewMessage("0123");
    touch("1-1-0123.wav", "growing"); // the simulated line writes as it goes
    touch("1-3-later.wav", "later"); // left above a gap by a failed rename
    rec->playNewMessage();
    EXPECT_EQ(sayer.said, std::vector<QString>{"You dont have any new messages!"});
    EXPECT_EQ(folder.read("1-1-0123.wav"), "growing");
    rec->checkMessages(); // moves down only to just above the held number
    EXPECT_TRUE(QFile::exists(folder.file("1-2-later.wav")));
    rec->releaseNewMessage(file);
    rec->playNewMessage();
    EXPECT_EQ(folder.read("2-1-0123.wav"), "growing");
    EXPECT_EQ(newMessages(), QStringList{"1-1-later.wav"});
}

TEST_F(RecordsTest, ACallersTextMakesASafeFieldThatFitsTheNameAndShowsAsFiled)
{
    const QString longNumber(300, QLatin1Char('7'));
    const QString longName = QString(120, QLatin1Char('a')) + QString(100, QChar(0x00e9)) + QStringLiteral("\U0001F600");
    struct Case {
        QString caller;
        QString field;
    } const cases[] = {
        {"Withheld", "Withheld"},
        {"", ""},
        {"+44.20.7946.0000", "+44_20_7946_0000"}, // "." would end the caller field
        {"../../etc/x", "______etc_x"},
        {longNumber, QString(records::MessageStore::kMaxCallerFieldBytes, QLatin1Char('7'))},
        {longName, QString(120, QLatin1Char('a')) + QString(63, QChar(0x00e9))}, // cut on a character
    };
    for (const Case& c : cases) {
        const QString file = rec->reserveNewMessage(c.caller);
        const QString name = QFileInfo(file).fileName();
        EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
        EXPECT_EQ(records::MessageStore::callerField(name), c.field) << c.caller.toStdString();
        // The longest name it can take, as old message 98, still fits.
        EXPECT_LE((QStringLiteral("2-98-") + c.field + QStringLiteral(".wav")).toUtf8().size(), 255);
        folder.write(name, "x");
        EXPECT_TRUE(QFile::exists(file)) << name.toStdString();
        rec->releaseNewMessage(file);
    }
    rec->checkMessages();
    EXPECT_EQ(newCounter(), "06");
    rec->playNewMessage();
    rec->playNewMessage();
    rec->playNewMessage(); // the dotted number, shown as filed
    EXPECT_EQ(rec->display().numberLabel()->text(), "+44_20_7946_0000");
    for (int i = 0; i < 3; ++i)
        rec->playNewMessage();
    EXPECT_EQ(oldCounter(), "06");
}

TEST_F(RecordsTest, StartPutsRightRecordingsLeftOpenAndClosesUpTheStore)
{
    touch("1-2-open.wav", wav(0, 1000)); // the program ended while recording
    touch("1-3-empty.wav", wav(0, 0)); // no audio ever came
    touch("1-4-whole.wav", wav(400, 400));
    touch("1-5-text.wav", "not a wave file");
    touch("1-6-modem.wav.recording", wav(300, 300)); // a line's scratch name, never renamed into place
    touch("1-8-over.wav", wav(0xFFFFFFFF, 6)); // a placeholder size
    rec->tidyMessages();
    rec->checkMessages();

    EXPECT_EQ(newMessages(),
              (QStringList{"1-1-open.wav", "1-2-whole.wav", "1-3-text.wav", "1-4-modem.wav", "1-5-over.wav"}));
    const QByteArray open = folder.read("1-1-open.wav");
    EXPECT_EQ(sizeAt(open, 4), 36u + 1000u);
    EXPECT_EQ(sizeAt(open, 40), 1000u);
    EXPECT_EQ(open.mid(44), QByteArray(1000, '\x11')); // the audio itself untouched
    EXPECT_EQ(folder.read("1-2-whole.wav"), wav(400, 400));
    EXPECT_EQ(folder.read("1-3-text.wav"), "not a wave file");
    EXPECT_EQ(folder.read("1-4-modem.wav"), wav(300, 300));
    EXPECT_EQ(sizeAt(folder.read("1-5-over.wav"), 40), 6u);
    const auto played = platform::WavFile::read(folder.file("1-1-open.wav"));
    ASSERT_TRUE(played.has_value());
    EXPECT_EQ(played->data.size(), 1000);
    EXPECT_EQ(newCounter(), "05");
}

TEST_F(RecordsTest, KeepingAMessageOnTheDesktopNeverLosesIt)
{
    // The desktop on another file system: the rename fails and the message is copied over.
    const QString shm = QStringLiteral("/dev/shm");
    if (!QFileInfo(shm).isDir() || QFileInfo(shm).isSymLink())
        GTEST_SKIP() << "no second file system";
    QTemporaryDir windows(shm + QStringLiteral("/orvanto-records-XXXXXX"));
    QDir().mkpath(windows.filePath("desktop"));
    windowsFolder = windows.path();
    touch("2-1-a.wav", "aaaa");
    touch("2-2-b.wav", "bbbb");
    dialogs.answerMessage(platform::MsgResult::No);
    rec->playOldMessage();
    QFile kept(windows.filePath("desktop/message1.wav"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "aaaa");
    EXPECT_EQ(wavs().filter(QStringLiteral("2-")), QStringList{"2-1-b.wav"});

}

TEST_F(RecordsTest, AMissingWithheldPictureShowsTheDefaultPictureInTheCallerPopup)
{
    QFile::remove(folder.file("withheld.gif"));
    records::CallRoadRecords road(*rec);
    road.showPopup(folder.file("withheld.gif"), "Withheld");
    ASSERT_TRUE(rec->display().isOpen());
    EXPECT_EQ(rec->display().photoPicture()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              QImage(folder.file("default.gif")).convertToFormat(QImage::Format_ARGB32));
}
