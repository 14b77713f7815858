#include "platform/WavFile.h"
#include "platform/WavWriter.h"
#include "support/LineSounds.h"
#include "support/TempFolder.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace platform;

namespace {
// A PCM WAV of any shape, built by hand so the reader is not checked against its own writer.
QByteArray pcmWav(int rate, int channels, int bits, const QByteArray& data, quint16 tag = 1)
{
    QByteArray b;
    auto p32 = [&](quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); };
    auto p16 = [&](quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); };
    b.append("RIFF");
    p32(4 + 8 + 16 + 8 + 6 + 8 + quint32(data.size()));
    b.append("WAVEfmt ");
    p32(16); p16(tag); p16(quint16(channels)); p32(quint32(rate));
    p32(quint32(rate * channels * bits / 8)); p16(quint16(channels * bits / 8)); p16(quint16(bits));
    b.append("LIST"); p32(6); b.append("INFO\0\0", 6); // a chunk the reader must step over
    b.append("data"); p32(quint32(data.size()));
    b.append(data);
    return b;
}
} // namespace

TEST(WavFile, WritesLinePcmAndReadsTheSameSamplesBack)
{
    TempFolder tmp;
    const PcmSound tone = toneSound(250, 697);
    ASSERT_TRUE(WavFile::write(tmp.file("t.wav"), tone));

    const auto fmt = WavFile::readFormat(tmp.file("t.wav"));
    ASSERT_TRUE(fmt);
    EXPECT_EQ(fmt->formatTag, 1);
    EXPECT_EQ(fmt->sampleRate, 8000);
    EXPECT_EQ(fmt->bitsPerSample, 16);
    EXPECT_EQ(fmt->channels, 1);
    EXPECT_EQ(fmt->durationMs(), 250);

    const auto back = WavFile::readAsLineSound(tmp.file("t.wav"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->samples, tone.samples);
}

TEST(WavFile, OtherRatesAndChannelsBecomeLineSoundOfTheSameLength)
{
    // One second of 16 kHz stereo 16-bit, left 1000 and right 3000: mono 2000, at 8 kHz.
    QByteArray data;
    for (int i = 0; i < 16000; ++i) {
        char c[4];
        qToLittleEndian<qint16>(1000, c);
        qToLittleEndian<qint16>(3000, c + 2);
        data.append(c, 4);
    }
    const auto s = WavFile::parseAsLineSound(pcmWav(16000, 2, 16, data));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->samples.size(), 8000u);
    EXPECT_EQ(s->samples[4000], 2000);

    // 8-bit unsigned: 128 is silence, 192 is half scale up.
    const auto eight = WavFile::parseAsLineSound(pcmWav(8000, 1, 8, QByteArray(800, char(192))));
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->durationMs(), 100);
    EXPECT_EQ(eight->samples[10], 64 * 256);
}

TEST(WavFile, MissingOrNonWavFilesAreNotSounds)
{
    TempFolder tmp;
    EXPECT_FALSE(WavFile::readFormat(tmp.file("none.wav")));
    EXPECT_FALSE(WavFile::readAsLineSound(tmp.write("text.wav", "this is not a wave file")));
    // An encoding we cannot decode (ADPCM) is no sound rather than noise.
    EXPECT_FALSE(WavFile::parseAsLineSound(pcmWav(8000, 1, 4, QByteArray(100, 0), 2)));
}

TEST(WavFile, ADataSizeBeyondTheFileIsCutToTheFile)
{
    QByteArray bytes = WavFile::encode(toneSound(100));
    qToLittleEndian<quint32>(0xFFFFFF00u, bytes.data() + 40); // as a recorder that died mid-write leaves it
    const auto s = WavFile::parseAsLineSound(bytes);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->durationMs(), 100);
}

TEST(WavFile, WritesAndReadsBackAndRefusesBadFiles)
{
    TempFolder tmp;
    WavSound s{PcmFormat{PcmFormat::Sample::S16, 8000, 1}, QByteArray(16000, '\x05')};
    ASSERT_TRUE(WavFile::write(tmp.file("a.wav"), s));
    const auto back = WavFile::read(tmp.file("a.wav"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format.rate, 8000);
    EXPECT_EQ(back->format.durationMs(back->data.size()), 1000);
    EXPECT_EQ(back->data, s.data);
    EXPECT_FALSE(WavFile::read(tmp.write("bad.wav", "RIFF....WAVEjunk")));
    EXPECT_FALSE(WavFile::read(tmp.file("missing.wav")));
    QByteArray cut = WavFile::encode(s).left(44 + 1001); // a half frame at the end is dropped
    EXPECT_EQ(WavFile::parse(cut)->data.size(), 1000);
}

TEST(WavFile, EveryEncodingWeReadBecomesTheSameLineSound)
{
    // One loud positive half-wave then a negative one, 8 frames each, in each encoding.
    struct Case {
        const char* name;
        quint16 tag;
        int bits;
        QByteArray high, low; // one sample
    };
    auto le = [](qint64 v, int bytes) { QByteArray b; for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xFF)); return b; };
    float fh = 0.5f, fl = -0.5f;
    QByteArray floatHigh(reinterpret_cast<const char*>(&fh), 4), floatLow(reinterpret_cast<const char*>(&fl), 4);
    const Case cases[] = {
        {"8-bit", 1, 8, QByteArray(1, char(128 + 64)), QByteArray(1, char(128 - 64))},
        {"16-bit", 1, 16, le(16384, 2), le(-16384, 2)},
        {"24-bit", 1, 24, le(16384 << 8, 3), le(-16384 << 8, 3)},
        {"32-bit", 1, 32, le(qint64(16384) << 16, 4), le(qint64(-16384) << 16, 4)},
        {"float", 3, 32, floatHigh, floatLow},
        {"mu-law", 7, 8, QByteArray(1, char(0x8F)), QByteArray(1, char(0x0F))},
        {"a-law", 6, 8, QByteArray(1, char(0xBA)), QByteArray(1, char(0x3A))},
    };
    for (const Case& c : cases) {
        const QByteArray data = c.high.repeated(8) + c.low.repeated(8);
        const auto line = WavFile::parseAsLineSound(pcmWav(8000, 1, c.bits, data, c.tag));
        ASSERT_TRUE(line) << c.name;
        ASSERT_EQ(line->samples.size(), 16u) << c.name;
        for (int i = 0; i < 16; ++i) {
            const int want = i < 8 ? 16384 : -16384;
            EXPECT_NEAR(line->samples[size_t(i)], want, 700) << c.name << " sample " << i;
        }
        const WavSound pcm16 = WavFile::toPcm16(*WavFile::parse(pcmWav(8000, 1, c.bits, data, c.tag)));
        EXPECT_EQ(pcm16.format.sample, PcmFormat::Sample::S16) << c.name;
        EXPECT_EQ(pcm16.data.size(), 32) << c.name;
    }
}

TEST(WavWriter, EachFlushLeavesAWholeFileWhileTheRecordingGoesOn)
{
    TempFolder tmp;
    const QString path = tmp.file("rec.wav");
    WavWriter w;
    ASSERT_TRUE(w.open(path));
    const PcmSound second = toneSound(1000);
    ASSERT_TRUE(w.append(second.samples.data(), qint64(second.samples.size())));
    ASSERT_TRUE(w.flush());
    // Read while still open, as the next start finds it after a kill.
    const auto flushed = WavFile::readAsLineSound(path);
    ASSERT_TRUE(flushed);
    EXPECT_EQ(flushed->samples, second.samples);
    EXPECT_EQ(WavFile::audioBytes(path), 16000);

    ASSERT_TRUE(w.append(second.samples.data(), qint64(second.samples.size())));
    EXPECT_EQ(w.frames(), 16000);
    ASSERT_TRUE(w.close());
    EXPECT_FALSE(w.isOpen());
    EXPECT_FALSE(w.append(second.samples.data(), 1));
    EXPECT_EQ(WavFile::readAsLineSound(path)->samples.size(), 16000u);
}

TEST(WavWriter, RefusesWhatItCannotWrite)
{
    TempFolder tmp;
    WavWriter w;
    EXPECT_FALSE(w.open(tmp.file("no/such/folder/rec.wav")));
    EXPECT_FALSE(w.isOpen());
    ASSERT_TRUE(w.open(tmp.file("stereo.wav"), 8000, 2));
    const int16_t three[3] = {1, 2, 3};
    EXPECT_FALSE(w.append(three, 3)); // half a frame
    EXPECT_TRUE(w.append(three, 2));
    EXPECT_EQ(w.frames(), 1);
}

TEST(WavFile, RepairsTheSizesOfARecordingThatNeverClosed)
{
    TempFolder tmp;
    // A header written at the start with zero sizes, then the sound as it came.
    QByteArray killed = pcmWav(8000, 1, 16, QByteArray());
    qToLittleEndian(quint32(0), killed.data() + 4);
    killed.append(QByteArray(8000, '\x07'));
    const QString path = tmp.write("killed.wav", killed);
    EXPECT_EQ(WavFile::audioBytes(path), 8000);
    ASSERT_TRUE(WavFile::repairSizes(path));
    const QByteArray fixed = tmp.read("killed.wav");
    EXPECT_EQ(qFromLittleEndian<quint32>(fixed.constData() + 4), quint32(fixed.size() - 8));
    EXPECT_EQ(qFromLittleEndian<quint32>(fixed.constData() + fixed.size() - 8000 - 4), 8000u);
    EXPECT_EQ(WavFile::read(path)->data.size(), 8000);

    EXPECT_FALSE(WavFile::repairSizes(tmp.write("text.wav", "RIFX not a wave file")));
    EXPECT_FALSE(WavFile::repairSizes(tmp.file("missing.wav")));
}

TEST(WavFile, AudioBytesCountsTheSoundTheFileReallyHolds)
{
    TempFolder tmp;
    QByteArray trailing = pcmWav(8000, 1, 16, QByteArray(100, '\1'));
    trailing.append("LIST").append(QByteArray("\x04\0\0\0INFO", 8)); // a chunk after the sound is no sound
    QByteArray tooLong = pcmWav(8000, 1, 16, QByteArray(100, '\1'));
    qToLittleEndian(quint32(5000), tooLong.data() + tooLong.size() - 100 - 4);
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 want;
    } cases[] = {
        {"header only", pcmWav(8000, 1, 16, QByteArray()), 0},
        {"whole", pcmWav(8000, 1, 16, QByteArray(300, '\1')), 300},
        {"chunk after the data", trailing, 100},
        {"size beyond the file", tooLong, 100},
        {"no data chunk", pcmWav(8000, 1, 16, QByteArray()).chopped(8), -1},
        {"not RIFF", QByteArray("this is not a wave file"), -1},
        {"empty", QByteArray(), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WavFile::audioBytes(tmp.write(QString("%1.wav").arg(c.name), c.bytes)), c.want) << c.name;
    EXPECT_EQ(WavFile::audioBytes(tmp.file("missing.wav")), -1);
}
