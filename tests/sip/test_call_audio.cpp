/*
 * Drives CallAudio by hand in place of the media thread: fill() pulls what the caller hears in
 * 80-sample frames, while heard() and heardTick() push in the caller's sound and the passing of
 * time. CallAudioPlayer and CallRecorder are each tested on a shared CallAudio, the first feeding
 * it from a WAV file and the second draining its capture into one. End of sound and captured
 * samples are collected by separate calls, so the order of pushing, polling and collecting
 * matters.
 */
#include "platform/WavFile.h"
#include "platform/sip/CallAudio.h"
#include "platform/sip/CallAudioPlayer.h"
#include "platform/sip/CallRecorder.h"

#include "support/TempFolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <numeric>
#include <sys/stat.h>

using namespace platform::sip;
using platform::PcmSound;
using platform::WavFile;

namespace {

constexpr size_t kFrame = 80; // what the media thread asks for each 10 ms

// Consecutive values make a lost, repeated or shifted sample show up in a comparison.
CallAudio::Sound ramp(int from, int count)
{
    auto s = std::make_shared<std::vector<int16_t>>(size_t(count));
    std::iota(s->begin(), s->end(), int16_t(from));
    return s;
}

// What the caller hears over n frames.
std::vector<int16_t> heardOver(CallAudio& audio, int frames)
{
    std::vector<int16_t> out(kFrame * size_t(frames));
    // One fill() per frame, so a sound has to carry its position from one call to the next.
    for (int i = 0; i < frames; ++i)
        audio.fill(out.data() + kFrame * size_t(i), kFrame);
    return out;
}

std::vector<int16_t> numbers(int from, int count)
{
    std::vector<int16_t> out(static_cast<size_t>(count));
    std::iota(out.begin(), out.end(), int16_t(from));
    return out;
}

} // namespace

TEST(SipCallAudio, PlaysASoundOnceThenSilenceAndTellsItsEndOnce)
{
    CallAudio audio;
    audio.play(ramp(1, 100), false);
    const auto heard = heardOver(audio, 2);
    EXPECT_EQ(std::vector<int16_t>(heard.begin(), heard.begin() + 100), numbers(1, 100));
    // Two frames ask for 160 samples: the first gets 1 to 80, the second 81 to 100 and then 60
    // zeros.
    EXPECT_EQ(std::vector<int16_t>(heard.begin() + 100, heard.end()), std::vector<int16_t>(60, 0));
    EXPECT_TRUE(audio.takeEnd());
    // Taking the end also clears it, so a second look finds nothing.
    EXPECT_FALSE(audio.takeEnd());
}

TEST(SipCallAudio, ARepeatedSoundGoesRoundWithNoGapUntilRepeatIsTurnedOff)
{
    CallAudio audio;
    audio.play(ramp(1, 30), true); // shorter than a frame: it wraps inside one
    const auto heard = heardOver(audio, 3);
    // The 240 samples are exactly eight rounds of 30, so sample 30 is 1 again and no zero may
    // appear at a seam.
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], int16_t(1 + i % 30)) << "at sample " << i;
    EXPECT_FALSE(audio.takeEnd());
    // The eighth round has just ended, yet one more full round is expected before the silence:
    // turning repeat off never cuts a sound short.
    audio.setRepeat(false);
    const auto rest = heardOver(audio, 1); // the pass that began plays to its end, then silence
    EXPECT_TRUE(audio.takeEnd());
    EXPECT_EQ(std::vector<int16_t>(rest.begin(), rest.begin() + 30), numbers(1, 30));
    EXPECT_EQ(std::vector<int16_t>(rest.begin() + 30, rest.end()), std::vector<int16_t>(50, 0));
}

TEST(SipCallAudio, AStopIsSilenceFromTheNextFrameAndNoEnd)
{
    CallAudio audio;
    audio.play(ramp(1, 8000), false);
    heardOver(audio, 1);
    // Only 80 of 8000 samples have been played, so the sound is cut in the middle; takeEnd() must
    // not report that as an end.
    audio.stop();
    EXPECT_EQ(heardOver(audio, 1), std::vector<int16_t>(kFrame, 0));
    EXPECT_FALSE(audio.takeEnd());
    audio.play(ramp(5, 10), false); // a new sound starts from its beginning
    EXPECT_EQ(heardOver(audio, 1)[0], 5);
    audio.play(std::make_shared<std::vector<int16_t>>(), true); // an empty sound ends at once
    EXPECT_TRUE(audio.takeEnd());
}

TEST(SipCallAudio, CapturesOnlyWhileOnAndKeepsTimeWhenTheCallerSendsNothing)
{
    CallAudio audio;
    const auto voice = numbers(1, 160);
    audio.heard(voice.data(), voice.size()); // before the capture: not kept
    audio.startCapture();
    // Steady 20 ms packets: what came, as it came.
    for (int tick = 0; tick < 10; ++tick) {
        // Packets of 160 samples come on every second tick of 80, so the clock runs a frame ahead
        // in between. No silence may be filled in for that: five packets must give exactly 800
        // samples.
        if (tick % 2 == 1)
            audio.heard(voice.data(), voice.size());
        audio.heardTick(kFrame);
    }
    std::vector<int16_t> got;
    audio.takeCaptured(got);
    ASSERT_EQ(got.size(), 5 * voice.size());
    EXPECT_EQ(std::vector<int16_t>(got.begin(), got.begin() + 160), voice);
    // A second with nothing from the caller (silence suppression) is kept as a second of silence,
    // all but what may still come late.
    for (int tick = 0; tick < 100; ++tick)
        audio.heardTick(kFrame);
    got.clear();
    audio.takeCaptured(got);
    EXPECT_GE(got.size(), size_t(CallAudio::kRate - CallAudio::kLateAllowance));
    EXPECT_LE(got.size(), size_t(CallAudio::kRate));
    EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](int16_t s) { return s == 0; }));
    audio.stopCapture();
    audio.heard(voice.data(), voice.size());
    got.clear();
    audio.takeCaptured(got);
    EXPECT_TRUE(got.empty());
}

TEST(SipCallAudio, ACaptureNobodyCollectsDropsTheNewestAndKeepsItsOrder)
{
    CallAudio audio;
    audio.startCapture();
    std::vector<int16_t> block(1000);
    // Each block is filled with its own number, so the first and last samples kept tell which
    // blocks survived. The sums need a capacity that is a multiple of 1000; then exactly five
    // blocks are too many.
    for (size_t i = 0; i * block.size() < CallAudio::kCaptureCapacity + 5000; ++i) {
        std::fill(block.begin(), block.end(), int16_t(i));
        audio.heard(block.data(), block.size());
    }
    EXPECT_EQ(audio.droppedSamples(), 5000u);
    std::vector<int16_t> got;
    audio.takeCaptured(got);
    ASSERT_EQ(got.size(), CallAudio::kCaptureCapacity);
    EXPECT_EQ(got.front(), 0);
    // Blocks count from 0, so the last one that fitted is numbered one below the number of blocks
    // that fit.
    EXPECT_EQ(got.back(), int16_t(CallAudio::kCaptureCapacity / 1000 - 1));
    // Collected, it wraps round the ring in order.
    audio.heard(numbers(7, 3).data(), 3);
    got.clear();
    audio.takeCaptured(got);
    EXPECT_EQ(got, numbers(7, 3));
}

TEST(SipCallAudioPlayer, PlaysAnyWavAsTheLinesSoundAndTellsItsEnd)
{
    TempFolder dir;
    auto audio = std::make_shared<CallAudio>();
    CallAudioPlayer player(audio);
    int ends = 0;
    player.onEndOfFile = [&] { ++ends; };
    // 100 ms at 16 kHz stereo: heard as 100 ms at 8 kHz mono.
    platform::WavSound wide{platform::PcmFormat{platform::PcmFormat::Sample::S16, 16000, 2}, QByteArray(16000 * 2 * 2 / 10, 0)};
    // Samples are little-endian, so setting the high byte to 0x10 gives 0x1000, or 4096. A
    // constant level should survive mixing and rate conversion unchanged, which lets the test
    // simply count samples.
    for (qsizetype i = 0; i < wide.data.size(); i += 2)
        wide.data[i + 1] = char(0x10); // 4096 in every sample
    ASSERT_TRUE(WavFile::write(dir.file("wide.wav"), wide));
    EXPECT_FALSE(player.open(dir.file("missing.wav")));
    // A failed open() must leave nothing to start.
    EXPECT_FALSE(player.start());
    ASSERT_TRUE(player.open(dir.file("wide.wav")));
    ASSERT_TRUE(player.start());
    // Eleven frames are 880 samples, 80 more than the converted sound has, so its end is certainly
    // passed.
    const auto heard = heardOver(*audio, 11);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), int16_t(4096)), 800);
    player.poll();
    player.poll();
    EXPECT_EQ(ends, 1);
}

TEST(SipCallRecorder, WritesWhatTheCallerSaidAsAPrivateWavWholeAtTheStopAndRepairableBefore)
{
    TempFolder dir;
    auto audio = std::make_shared<CallAudio>();
    CallRecorder recorder(audio);
    const QString path = dir.file("call-1.wav");
    // Longer than the new recording, so anything left of it would show in the final size.
    ASSERT_TRUE(WavFile::write(path, PcmSound{numbers(0, 8000)})); // an older file is replaced
    ASSERT_TRUE(recorder.start(path));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const auto voice = numbers(100, 800);
    audio->heard(voice.data(), voice.size());
    recorder.collect();
    // Killed here: the sizes are put right afterwards, and what was collected is there.
    const QString copy = dir.file("killed.wav");
    // The copy stands for the file a killed process leaves behind, while the original goes on
    // being recorded.
    ASSERT_TRUE(QFile::copy(path, copy));
    ASSERT_TRUE(WavFile::repairSizes(copy));
    auto cut = WavFile::readAsLineSound(copy);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->samples, voice);

    audio->heard(voice.data(), voice.size());
    // The second 800 samples were not collected by hand, so stop() has to fetch them before it
    // closes the file; otherwise only 800 frames would be found below.
    recorder.stop();
    EXPECT_FALSE(audio->capturing());
    const auto format = WavFile::readFormat(path);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->sampleRate, 8000);
    EXPECT_EQ(format->channels, 1);
    EXPECT_EQ(format->bitsPerSample, 16);
    EXPECT_EQ(format->frames, 1600);
    // A 44-byte header and 1600 samples of two bytes make 3244 bytes.
    EXPECT_EQ(QFileInfo(path).size(), 44 + 1600 * 2);
}
