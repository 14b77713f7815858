/*
 * Checks reading, converting, writing, joining and repairing WAV files. Much of the input is built
 * byte by byte by a helper, and some of it is then bent at known offsets to make broken or unusual
 * headers. The sound read back is compared as samples, durations or byte counts; line sound is
 * mono, 16-bit, 8000 samples a second, so one second is 8000 samples or 16000 bytes. One writer
 * test reads the file while it is still open, since the sizes in its header must be right after
 * each flush.
 */
#include "platform/WavFile.h"
#include "platform/WavWriter.h"
#include "support/LineSounds.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sys/stat.h>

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
    // What follows this field: the WAVE mark, the three chunks with 8 bytes of head each, and the
    // sound. The sound itself begins at byte 58.
    p32(4 + 8 + 16 + 8 + 6 + 8 + quint32(data.size()));
    b.append("WAVEfmt ");
    p32(16); p16(tag); p16(quint16(channels)); p32(quint32(rate));
    // Bytes a second, bytes a frame, bits a sample: 16000 Hz stereo 16-bit gives 64000, 4 and 16.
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
    // Checked in the middle, clear of the ends: (1000 + 3000) / 2 = 2000.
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
    // Byte 40 is the data size in the 44-byte header that encode writes; the 1600 bytes really
    // there decide the length.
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
    // 1001 bytes are 500 frames and one odd byte, so 1000 remain.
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
    // Writes the lowest byte first and leaves out what does not fit; the shift keeps the sign, so
    // negative values come out in two's complement.
    auto le = [](qint64 v, int bytes) { QByteArray b; for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xFF)); return b; };
    float fh = 0.5f, fl = -0.5f;
    QByteArray floatHigh(reinterpret_cast<const char*>(&fh), 4), floatLow(reinterpret_cast<const char*>(&fl), 4);
    // The rows stand for about half of full scale, 16384 in 16 bits. The wider integer encodings
    // shift it up by 8 or 16 bits, and 8-bit sound is counted from 128.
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
            // The companded codes have no exact 16384: mu-law 0x8F decodes to 16764 and A-law 0xBA
            // to 16128, so the margin has to be at least 380.
            EXPECT_NEAR(line->samples[size_t(i)], want, 700) << c.name << " sample " << i;
        }
        const WavSound pcm16 = WavFile::toPcm16(*WavFile::parse(pcmWav(8000, 1, c.bits, data, c.tag)));
        EXPECT_EQ(pcm16.format.sample, PcmFormat::Sample::S16) << c.name;
        // 16 frames of two bytes, whatever the width of the source.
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
    // One second is 8000 samples of 2 bytes, and the size in the header already covers them.
    EXPECT_EQ(WavFile::audioBytes(path), 16000);

    ASSERT_TRUE(w.append(second.samples.data(), qint64(second.samples.size())));
    // Counts both appends, so a flush does not start the count again.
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
    // The count passed is in samples, not frames, and must fill whole stereo frames. A refused
    // append adds nothing: after the two samples that follow, the writer holds one frame.
    EXPECT_FALSE(w.append(three, 3)); // half a frame
    EXPECT_TRUE(w.append(three, 2));
    EXPECT_EQ(w.frames(), 1);
}

TEST(WavFile, RepairsTheSizesOfARecordingThatNeverClosed)
{
    TempFolder tmp;
    // A header written at the start with zero sizes, then the sound as it came.
    QByteArray killed = pcmWav(8000, 1, 16, QByteArray());
    // With no sound the data size is zero already, so this clears the other size, the one at byte
    // 4.
    qToLittleEndian(quint32(0), killed.data() + 4);
    killed.append(QByteArray(8000, '\x07'));
    const QString path = tmp.write("killed.wav", killed);
    // A data size of zero with bytes after it counts as a recording cut off, so the bytes up to
    // the end of the file are the sound.
    EXPECT_EQ(WavFile::audioBytes(path), 8000);
    ASSERT_TRUE(WavFile::repairSizes(path));
    const QByteArray fixed = tmp.read("killed.wav");
    // The first size leaves out the 8 bytes up to its own end: 8058 bytes in all give 8050. The
    // second sits in the 4 bytes right before the sound.
    EXPECT_EQ(qFromLittleEndian<quint32>(fixed.constData() + 4), quint32(fixed.size() - 8));
    EXPECT_EQ(qFromLittleEndian<quint32>(fixed.constData() + fixed.size() - 8000 - 4), 8000u);
    EXPECT_EQ(WavFile::read(path)->data.size(), 8000);

    EXPECT_FALSE(WavFile::repairSizes(tmp.write("text.wav", "RIFX not a wave file")));
    EXPECT_FALSE(WavFile::repairSizes(tmp.file("missing.wav")));
}

TEST(WavFile, GivesBareSoundAHeaderInPlace)
{
    TempFolder tmp;
    // Three samples and half of a fourth: only whole samples are sound.
    const QString path = tmp.write("bare.wav", QByteArray::fromHex("0100feff3000" "07"));
    ASSERT_TRUE(WavFile::addHeader(path, PcmFormat{PcmFormat::Sample::S16, 8000, 1}));
    const auto sound = WavFile::readAsLineSound(path);
    ASSERT_TRUE(sound);
    // Little-endian pairs: 01 00 is 1, fe ff is -2, 30 00 is 48.
    EXPECT_EQ(sound->samples, (std::vector<int16_t>{1, -2, 48}));
    // The odd seventh byte is gone from the file, not just skipped in reading.
    EXPECT_EQ(QFileInfo(path).size(), 44 + 6);
    EXPECT_FALSE(WavFile::addHeader(tmp.file("missing.wav"), PcmFormat{}));
}

TEST(WavFile, JoinsFilesOfOneFormatSampleForSampleAndRefusesMixedOnes)
{
    TempFolder tmp;
    const QString a = tmp.write("a.wav", pcmWav(8000, 1, 16, QByteArray::fromHex("01000200")));
    const QString b = tmp.write("b.wav", pcmWav(8000, 1, 16, QByteArray::fromHex("fdff")));
    const QString out = tmp.file("joined.wav");
    // A file may be given twice. The LIST chunks of the inputs do not end up in the sound.
    ASSERT_TRUE(WavFile::join({a, b, a}, out));
    const auto joined = WavFile::readAsLineSound(out);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->samples, (std::vector<int16_t>{1, 2, -3, 1, 2}));

    struct Case {
        const char* what;
        QStringList files;
    };
    // The first file is good in the first four rows, so the refusal comes from the second.
    const Case refused[] = {
        {"another rate", {a, tmp.write("22k.wav", pcmWav(22050, 1, 16, QByteArray(4, '\1')))}},
        {"another channel count", {a, tmp.write("stereo.wav", pcmWav(8000, 2, 16, QByteArray(4, '\1')))}},
        {"not 16-bit", {a, tmp.write("8bit.wav", pcmWav(8000, 1, 8, QByteArray(4, '\1')))}},
        {"a missing file", {a, tmp.file("missing.wav")}},
        {"no file at all", {}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // Removes what an earlier join left, so that a file found afterwards can only come from
        // this one.
        QFile::remove(out);
        EXPECT_FALSE(WavFile::join(c.files, out));
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

TEST(WavFile, AudioBytesCountsTheSoundTheFileReallyHolds)
{
    TempFolder tmp;
    QByteArray trailing = pcmWav(8000, 1, 16, QByteArray(100, '\1'));
    trailing.append("LIST").append(QByteArray("\x04\0\0\0INFO", 8)); // a chunk after the sound is no sound
    QByteArray tooLong = pcmWav(8000, 1, 16, QByteArray(100, '\1'));
    // The data size sits in the 4 bytes before the 100 bytes of sound; it now claims 5000.
    qToLittleEndian(quint32(5000), tooLong.data() + tooLong.size() - 100 - 4);
    // 0 and -1 are different answers: 0 is a WAV without sound, -1 is a file that is missing or
    // has no sound chunk to be found.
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

TEST(WavFile, OddButValidHeadersPlayAndBrokenOnesAreRefused)
{
    // 24-bit stereo in an extensible header, with a fact chunk and an odd-sized chunk before the data.
    QByteArray ext;
    auto p32 = [&](quint32 v) { char c[4]; qToLittleEndian(v, c); ext.append(c, 4); };
    auto p16 = [&](quint16 v) { char c[2]; qToLittleEndian(v, c); ext.append(c, 2); };
    QByteArray data;
    for (int i = 0; i < 800; ++i) {
        // Both channels are equal, so mixing to mono changes nothing. The sign flips every frame,
        // and the shift by 8 makes 24-bit values.
        const qint32 left = (i % 2 ? 8000 : -8000) << 8, right = left;
        for (qint32 v : {left, right})
            data.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)).append(char((v >> 16) & 0xFF));
    }
    ext.append("RIFF");
    p32(0); // filled in below
    ext.append("WAVEfmt ");
    p32(40); p16(0xFFFE); p16(2); p32(16000); p32(16000 * 6); p16(6); p16(24);
    p16(22); p16(24); p32(3); // valid bits, front left and right
    p32(1); ext.append("\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12); // the PCM sub-format
    ext.append("fact"); p32(4); p32(800);
    // Chunks start at even offsets, so three bytes of content are followed by one of padding that
    // the size leaves out.
    ext.append("junk"); p32(3); ext.append("abc\0", 4);
    ext.append("data"); p32(quint32(data.size()));
    ext.append(data);
    qToLittleEndian(quint32(ext.size() - 8), ext.data() + 4);

    const auto sound = WavFile::parse(ext);
    ASSERT_TRUE(sound);
    // Parsing turns the 24-bit sound into 16-bit, while the format read from the file below still
    // says 24.
    EXPECT_EQ(sound->format.sample, PcmFormat::Sample::S16);
    EXPECT_EQ(sound->format.channels, 2);
    EXPECT_EQ(sound->durationMs(), 50);
    const auto line = WavFile::parseAsLineSound(ext);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->samples.size(), 400u);
    // Neighbouring frames have opposite signs, so averaging them to halve the rate would give
    // about 0; the sound has to come through at its full 8000.
    EXPECT_NEAR(std::abs(line->samples[100]), 8000, 10);

    TempFolder tmp;
    const auto fmt = WavFile::readFormat(tmp.write("ext.wav", ext));
    ASSERT_TRUE(fmt);
    EXPECT_TRUE(fmt->extensible);
    EXPECT_EQ(fmt->bitsPerSample, 24);

    const QByteArray good = pcmWav(8000, 1, 16, QByteArray(200, '\1'));
    QByteArray noChannels = good;
    // Offsets into the hand-built header: channels at 22, format chunk size at 16, sample rate at
    // 24. Each copy is bent in one place.
    qToLittleEndian<quint16>(0, noChannels.data() + 22);
    QByteArray hugeFmt = good;
    qToLittleEndian<quint32>(0x7FFFFFF0u, hugeFmt.data() + 16);
    QByteArray slowRate = good;
    qToLittleEndian<quint32>(1, slowRate.data() + 24);
    // The cut at 12 + 24 + 14 keeps the RIFF head, the format and the LIST chunk and stops just
    // before the data chunk.
    const struct {
        const char* name;
        QByteArray bytes;
    } broken[] = {
        {"no channels", noChannels},
        {"no data chunk", good.left(12 + 24 + 14)},
        {"format chunk beyond the file", hugeFmt},
        {"1 Hz", slowRate},
        {"cut inside the header", good.left(30)},
        {"RIFF of another kind", QByteArray(good).replace(8, 4, "AVI ")},
        // A chunk claiming 4 GB in a small file: the library would count through all of it.
        {"list chunk beyond the file", QByteArray(good).insert(12, QByteArray("LIST\x66\xff\xff\xff", 8) + QByteArray(64, '\xff'))},
    };
    for (const auto& b : broken)
        EXPECT_FALSE(WavFile::parse(b.bytes)) << b.name;

    // A sound file that is no WAV (here AIFF, big-endian 16-bit) is not played either.
    QByteArray aiff("FORM\0\0\0\x4c" "AIFF" "COMM\0\0\0\x12" "\0\x01" "\0\0\0\x10" "\0\x10"
                    "\x40\x0b\xfa\0\0\0\0\0\0\0" "SSND\0\0\0\x28" "\0\0\0\0\0\0\0\0",
                    4 + 4 + 4 + 8 + 18 + 8 + 8);
    // These 32 bytes and the 8 before them make up the 0x28 that the sound chunk declares.
    aiff.append(QByteArray(32, '\x10'));
    EXPECT_FALSE(WavFile::parse(aiff));
    EXPECT_FALSE(WavFile::read(tmp.write("sound.aiff", aiff)));

    // A pipe chosen as a prompt is refused at once rather than waited on.
    const QString pipe = tmp.file("pipe.wav");
    // Nothing ever writes to this pipe, so a plain blocking open for reading would wait and the
    // test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(WavFile::read(pipe));
    EXPECT_FALSE(WavFile::readFormat(pipe));
}
