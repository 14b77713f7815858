#include "platform/WavFile.h"
#include "support/LineSounds.h"
#include "support/TempFolder.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace platform;

namespace {
// A PCM WAV of any shape, built by hand so the reader is not checked against its own writer.
QByteArray pcmWav(int rate, int channels, int bits, const QByteArray& data)
{
    QByteArray b;
    auto p32 = [&](quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); };
    auto p16 = [&](quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); };
    b.append("RIFF");
    p32(4 + 8 + 16 + 8 + 6 + 8 + quint32(data.size()));
    b.append("WAVEfmt ");
    p32(16); p16(1); p16(quint16(channels)); p32(quint32(rate));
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
    QByteArray mulaw = pcmWav(8000, 1, 8, QByteArray(100, 0));
    mulaw[20] = 7; // format tag: mu-law
    EXPECT_FALSE(WavFile::parseAsLineSound(mulaw));
}

TEST(WavFile, ADataSizeBeyondTheFileIsCutToTheFile)
{
    QByteArray bytes = WavFile::encode(toneSound(100));
    qToLittleEndian<quint32>(0xFFFFFF00u, bytes.data() + 40); // as a recorder that died mid-write leaves it
    const auto s = WavFile::parseAsLineSound(bytes);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->durationMs(), 100);
}
