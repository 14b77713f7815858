/*
 * These tests build small WAV files byte by byte and run them through the conversion, size repair
 * and silence writer. Results are read back both with the SIP side's own wavInfo and with the
 * platform's WavFile, so the two readers must agree on what a good file is. Broken or missing
 * input has to be refused with false.
 */
#include "platform/WavFile.h"
#include "platform/sip/WavTools.h"

#include "support/TempFolder.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::sip;

namespace {

// Produces a 44-byte header followed by the data. The RIFF size sits at offset 4 and the data size
// at offset 40, which the size repair test relies on when it overwrites them.
QByteArray wavBytes(int formatTag, int channels, int rate, int bits, const QByteArray& data)
{
    QByteArray out("RIFF....WAVEfmt ");
    auto le32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    auto le16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    le32(16);
    le16(quint16(formatTag));
    le16(quint16(channels));
    le32(quint32(rate));
    le32(quint32(rate * channels * bits / 8));
    le16(quint16(channels * bits / 8));
    le16(quint16(bits));
    out.append("data");
    le32(quint32(data.size()));
    out.append(data);
    // The RIFF size leaves out its own first 8 bytes and is known only once everything is
    // appended: 16000 data bytes make a 16044-byte file and a size of 16036.
    qToLittleEndian(quint32(out.size() - 8), out.data() + 4);
    return out;
}

// Eight-bit WAV samples are unsigned with silence at 128, so the 1000 Hz wave swings between 28
// and 228, eight samples to a cycle.
QByteArray tone8bit(int samples)
{
    QByteArray d;
    for (int i = 0; i < samples; ++i)
        d.append(char(128 + int(100 * std::sin(2 * M_PI * 1000 * i / 8000.0))));
    return d;
}

} // namespace

TEST(SipWavTools, ConvertsOtherFormatsToPcm16AndKeepsTheSound)
{
    TempFolder dir;
    const QString eight = dir.write("eight.wav", wavBytes(1, 1, 8000, 8, tone8bit(8000)));
    // mu-law: 0xFF is silence, so a run of alternating codes is a loud square-ish wave.
    QByteArray ulaw;
    for (int i = 0; i < 4000; ++i)
        ulaw.append(char(i % 2 ? 0x80 : 0x00));
    const QString mulaw = dir.write("mulaw.wav", wavBytes(7, 1, 8000, 8, ulaw));

    const WavInfo before = wavInfo(eight);
    ASSERT_TRUE(before.valid);
    // The format tag is PCM, but 8-bit samples still need converting.
    EXPECT_FALSE(before.pcm16);
    EXPECT_EQ(before.durationMs(), 1000);

    for (const QString& src : {eight, mulaw}) {
        const QString out = src + QStringLiteral(".pcm16.wav");
        ASSERT_TRUE(convertToPcm16(src, out)) << src.toStdString();
        const WavInfo after = wavInfo(out);
        EXPECT_TRUE(after.pcm16);
        // Frames are compared rather than bytes, since going from 8 to 16 bits doubles the data
        // size.
        EXPECT_EQ(after.frames, wavInfo(src).frames);
        const auto sound = platform::WavFile::readAsLineSound(out);
        ASSERT_TRUE(sound);
        int peak = 0;
        for (int16_t s : sound->samples)
            peak = std::max(peak, std::abs(int(s)));
        // Full conversion gives a peak near 25600 for the tone (100 × 256) and more for the mu-law
        // wave, so the limit leaves ample room.
        EXPECT_GT(peak, 10000) << "converted sound is near silent: " << src.toStdString();
    }
    EXPECT_FALSE(convertToPcm16(dir.write("text.wav", "not a sound"), dir.file("x.wav")));
}

TEST(SipWavTools, RewritesTheSizesTheCallRecorderLeavesWrong)
{
    TempFolder dir;
    QByteArray pcm(16000, '\0');
    QByteArray file = wavBytes(1, 1, 8000, 16, pcm);
    // As the stack leaves it: both sizes 44 bytes too large.
    qToLittleEndian(quint32(file.size() - 8 + 44), file.data() + 4);
    // The data size becomes 16044 instead of 16000, which would read as 8022 frames instead of
    // 8000.
    qToLittleEndian(quint32(pcm.size() + 44), file.data() + 40);
    const QString path = dir.write("rec.wav", file);

    ASSERT_TRUE(fixWavSizes(path));
    const QByteArray fixed = dir.read("rec.wav");
    EXPECT_EQ(qFromLittleEndian<quint32>(fixed.constData() + 4), quint32(fixed.size() - 8));
    EXPECT_EQ(qFromLittleEndian<quint32>(fixed.constData() + 40), quint32(pcm.size()));
    const auto format = platform::WavFile::readFormat(path);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->durationMs(), 1000);

    EXPECT_FALSE(fixWavSizes(dir.write("junk.wav", "RIFX")));
    EXPECT_FALSE(fixWavSizes(dir.file("missing.wav")));
}

TEST(SipWavTools, SilenceIsAnEightKilohertzPcm16File)
{
    TempFolder dir;
    // The length is in milliseconds: 1000 samples at 8000 Hz would last only 125 ms.
    ASSERT_TRUE(writeSilence(dir.file("s.wav"), 1000));
    const WavInfo info = wavInfo(dir.file("s.wav"));
    EXPECT_TRUE(info.pcm16);
    EXPECT_EQ(info.sampleRate, 8000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.durationMs(), 1000);
}
