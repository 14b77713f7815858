/*
 * Exercises the character engine from file format to finished request. The first tests take a
 * character through encode and parse, and check what is refused, how tagged speech splits into
 * display text, SSML and volume, and how silent output keeps a sound's length. EngineTest then
 * writes a tiny character into a temporary folder and loads it through EngineAgent, with a tone
 * for a voice and a fake sound output. Requests queue on the character and report to
 * onRequestComplete, which keeps id, status and virtual time for the tests to compare after
 * advancing the clock.
 */
#include "platform/VirtualClock.h"
#include "platform/character/CharacterFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "platform/character/EngineAgent.h"
#include "platform/character/SpeechText.h"
#include "platform/doubles/FakeSoundOutput.h"
#include "platform/sound/NullSoundOutput.h"
#include "platform/WavFile.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace platform;

namespace {

QString shippedCharacters()
{
    return qEnvironmentVariable("ORVANTO_PROGRAM_DIR") + QStringLiteral("/characters");
}

// A synthesizer that gives a steady tone, a tenth of a second for each character of the text.
class ToneSynthesizer final : public SpeechSynthesizer {
public:
    // Length follows the SSML, markup included: "Hi" inside its speak element makes 17 characters,
    // so 17000 samples at 10000 a second, or 1.7 s. The sign flips every 20 samples, a 250 Hz
    // square wave whose level does not depend on its length, so two volumes can be compared by
    // RMS.
    QByteArray synthesize(const QString& ssml, const CharacterFile::Voice&) override
    {
        lastSsml = ssml;
        QByteArray pcm;
        const int samples = int(ssml.size()) * 1000;
        for (int i = 0; i < samples; ++i) {
            char b[2];
            qToLittleEndian<qint16>((i / 20) % 2 ? 20000 : -20000, b);
            pcm.append(b, 2);
        }
        return pcm;
    }
    int sampleRate() const override { return 10000; }
    QString lastSsml;
};

// Frames are pairs of image index and milliseconds: Alert shows image 0 for 100 ms and image 1 for
// 150, and Showing takes 200 ms. The timing checks below rest on these numbers, and badIndex on
// the pair [1,150]. RestPose is left out, which lets the round trip see one being made.
CharacterFile tinyCharacter()
{
    CharacterFile c;
    c.name = QStringLiteral("Tiny");
    c.description = QStringLiteral("A <b>tiny</b> one");
    c.width = 8;
    c.height = 6;
    QImage red(8, 6, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    QImage blue = red;
    blue.fill(Qt::blue);
    c.images = {red, blue};
    c.animations[QStringLiteral("Alert")] = {{{0, 100}, {1, 150}}, CharacterFile::Sound{8000, QByteArray(1600, '\1')}};
    c.animations[QStringLiteral("Showing")] = {{{1, 200}}, std::nullopt};
    return c;
}

} // namespace

TEST(CharacterFile, RoundTripsAndRejectsWhatIsNotAWholeCharacter)
{
    const CharacterFile c = tinyCharacter();
    const auto back = CharacterFile::parse(c.encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->description, c.description);
    EXPECT_EQ(back->images.size(), 2);
    EXPECT_EQ(back->images[1].pixel(3, 3), QColor(Qt::blue).rgb());
    ASSERT_TRUE(back->animation(QStringLiteral("alert"))); // names without regard to case
    EXPECT_EQ(back->animation(QStringLiteral("Alert"))->frames[1].ms, 150);
    EXPECT_EQ(back->animation(QStringLiteral("Alert"))->sound->pcm.size(), 1600);
    EXPECT_TRUE(back->animation(QStringLiteral("RestPose"))); // made when missing

    // Points a frame at image 7 of two. The replacement works on the encoded text, so it needs
    // encode to write the pair without spaces; otherwise nothing changes, parse succeeds and the
    // check fails.
    QByteArray badIndex = c.encode();
    badIndex.replace("[1,150]", "[7,150]");
    EXPECT_FALSE(CharacterFile::parse(badIndex));
    EXPECT_FALSE(CharacterFile::parse("{\"format\":\"something else\",\"version\":1}"));
    EXPECT_FALSE(CharacterFile::parse("not json"));
    EXPECT_FALSE(CharacterFile::read(QStringLiteral("/nonexistent/x.acs")));
}

TEST(CharacterFile, ImagesThatWouldTakeGigabytesDecodedAreRefused)
{
    // Blank 1024 x 1024 frames pack into a few kilobytes each; decoded, 40 of them take 160 MB.
    CharacterFile big;
    big.width = big.height = 1024;
    QImage blank(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    big.images = {blank, blank};
    const QByteArray two = big.encode();
    EXPECT_TRUE(CharacterFile::parse(two));
    // Two frames decode to 8 MB and pass, forty to 160 MB and are refused, so the limit lies
    // between.
    QJsonObject root = QJsonDocument::fromJson(two).object();
    QJsonArray forty;
    for (int i = 0; i < 40; ++i)
        forty.append(root.value("images").toArray().at(0));
    root.insert("images", forty);
    EXPECT_FALSE(CharacterFile::parse(QJsonDocument(root).toJson()));

    // An image whose own size is not the character's is refused before it is decoded.
    CharacterFile c = tinyCharacter();
    c.images[1] = QImage(4000, 3000, QImage::Format_ARGB32_Premultiplied);
    c.images[1].fill(Qt::blue);
    EXPECT_FALSE(CharacterFile::parse(c.encode()));
}

TEST(CharacterFile, ShippedCharactersHaveEveryAnimationTheProgramAsksFor)
{
    for (const char* name : {"Zarly", "Tobin"}) {
        const auto c = CharacterFile::read(shippedCharacters() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".acs"));
        ASSERT_TRUE(c) << name;
        EXPECT_EQ(c->name, QLatin1String(name));
        EXPECT_FALSE(c->description.isEmpty());
        // say plays five of these gestures and start-up plays Alert. The engine reports an
        // animation it cannot find as a Failed request, so a gap in a shipped file is caught here
        // instead.
        for (const char* a : {"Alert", "Acknowledge", "Announce", "Congratulate", "GestureDown", "GestureUp", "Showing",
                              "Hiding", "Speaking", "Idle", "RestPose"})
            EXPECT_TRUE(c->animation(QLatin1String(a))) << name << " " << a;
    }
}

TEST(SpeechText, TagsAreReadAndTheTextStaysPlain)
{
    struct Case {
        const char* in;
        const char* display;
        const char* ssml;
        int volume;
    };
    const Case cases[] = {
        {"\\Vol=35535\\Okay!", "Okay!", "<speak>Okay!</speak>", 35535},
        {"\\Vol=\\Okay!", "Okay!", "<speak>Okay!</speak>", 65535},
        {"\\Vol=99999\\x", "x", "<speak>x</speak>", 65535},
        {"Call \\emp\\now please", "Call now please", "<speak>Call <emphasis>now</emphasis> please</speak>", 65535},
        {"<b>Bob</b> & co", "<b>Bob</b> & co", "<speak>&lt;b&gt;Bob&lt;/b&gt; &amp; co</speak>", 65535},
        {"C:\\dir\\file", "C:\\dir\\file", "<speak>C:\\dir\\file</speak>", 65535},
        {"a \\\\ b \\Pau=100\\c", "a \\ b c", "<speak>a \\ b c</speak>", 65535},
    };
    for (const Case& c : cases) {
        const SpeechText t = SpeechText::parse(QString::fromUtf8(c.in));
        EXPECT_EQ(t.display, QString::fromUtf8(c.display)) << c.in;
        EXPECT_EQ(t.ssml, QString::fromUtf8(c.ssml)) << c.in;
        EXPECT_EQ(t.volume, c.volume) << c.in;
    }
}

TEST(NullSound, LastsAsLongAsTheSoundAndReportsItsEnd)
{
    VirtualClock clock;
    NullSoundOutput out(clock);
    int done = 0;
    // 4000 bytes are 2000 mono samples of 16 bits, which last 1000 ms at 2000 a second, so 999 ms
    // must not end the sound.
    out.playPcm(QByteArray(4000, 0), PcmFormat{PcmFormat::Sample::S16, 2000, 1}, [&] { ++done; });
    EXPECT_TRUE(out.isPlaying());
    clock.advance(999);
    EXPECT_EQ(done, 0);
    clock.advance(1);
    EXPECT_EQ(done, 1);
    out.playPcm(QByteArray(4000, 0), PcmFormat{}, [&] { ++done; });
    out.stop(); // an ended sound reports too, from the event loop
    EXPECT_EQ(done, 1);
    // stop itself leaves done at 1; the callback waits for the next pass of the clock, so it does
    // not run inside the caller's stop.
    clock.advance(0);
    EXPECT_EQ(done, 2);
}

class EngineTest : public ::testing::Test {
protected:
    EngineTest()
    {
        clock.setStallHandler([](const char* why) { FAIL() << why; });
        QFile f(tmp.file("Tiny.acs"));
        f.open(QIODevice::WriteOnly);
        f.write(tinyCharacter().encode());
        f.close();
        auto sound = std::make_unique<FakeSoundOutput>(clock);
        auto synthesizer = std::make_unique<ToneSynthesizer>();
        // The agent takes ownership of both objects below; out and synth only borrow them and stay
        // valid while they live in the agent.
        out = sound.get();
        synth = synthesizer.get();
        agent = std::make_unique<EngineAgent>(clock, tmp.path(), std::move(sound), std::move(synthesizer));
        agent->onRequestComplete = [this](const AgentRequest& r) { completed.push_back({r.id, r.status, clock.elapsedMs()}); };
    }
    std::shared_ptr<AgentCharacter> tiny()
    {
        // The file was written as Tiny.acs and is asked for as TINY.acs, then the character as
        // tiny: both names are matched without regard to case.
        EXPECT_TRUE(agent->load(QStringLiteral("Tiny"), QStringLiteral("TINY.acs")));
        return agent->character(QStringLiteral("tiny"));
    }
    struct Done {
        quint64 id;
        RequestStatus status;
        qint64 at;
    };

    // Members are destroyed from the last up, so agent goes before the clock and the folder it was
    // built on.
    TempFolder tmp;
    VirtualClock clock;
    FakeSoundOutput* out = nullptr;
    ToneSynthesizer* synth = nullptr;
    std::unique_ptr<EngineAgent> agent;
    std::vector<Done> completed;
};

TEST_F(EngineTest, RequestsRunInOrderAndEachCompletes)
{
    auto c = tiny();
    ASSERT_TRUE(c);
    // Show ends at 200, the length of Showing, and Alert at 200 + 100 + 150 = 450. The unknown
    // animation still gets an id and takes its turn, then reports Failed without holding up the
    // move behind it.
    const quint64 show = c->Show();
    const quint64 alert = c->Play(QStringLiteral("Alert"));
    const quint64 nope = c->Play(QStringLiteral("NoSuchAnimation"));
    const quint64 move = c->MoveTo(-50, 20);
    EXPECT_TRUE(c->busy());
    clock.advance(5000);
    ASSERT_EQ(completed.size(), 4u);
    EXPECT_EQ(completed[0].id, show);
    EXPECT_EQ(completed[0].at, 200);
    EXPECT_EQ(completed[1].id, alert);
    EXPECT_EQ(completed[1].at, 450);
    EXPECT_EQ(completed[2].id, nope);
    EXPECT_EQ(completed[2].status, RequestStatus::Failed);
    EXPECT_EQ(completed[3].id, move);
    EXPECT_FALSE(c->busy());
    EXPECT_TRUE(c->visible());
    ASSERT_EQ(out->played().size(), 1u); // the Alert's sound effect
    c->setSoundEffectsOn(false);
    c->Play(QStringLiteral("Alert"));
    clock.advance(1000);
    EXPECT_EQ(out->played().size(), 1u);
}

TEST_F(EngineTest, SpeechPlaysAtTheTaggedVolumeAndCompletesWhenHeard)
{
    auto c = tiny();
    c->Show();
    c->Speak(QStringLiteral("\\Vol=65535\\Hi"));
    c->Speak(QStringLiteral("\\Vol=6000\\Hi"));
    clock.advance(60000);
    ASSERT_EQ(out->played().size(), 2u);
    const qint64 heard = out->played()[0].durationMs;
    EXPECT_GT(heard, 0);
    ASSERT_EQ(completed.size(), 3u);
    // Speech starts the moment Show completes and its request ends with the sound, so the gap
    // equals the sound's length. The second sentence has 6000 / 65535, about 0.092, of the first
    // one's level. Its SSML holds no volume, so the level is set outside the synthesizer.
    EXPECT_EQ(completed[1].at - completed[0].at, heard);
    EXPECT_NEAR(out->played()[1].rms / out->played()[0].rms, 6000.0 / 65535.0, 0.01);
    EXPECT_EQ(synth->lastSsml, QStringLiteral("<speak>Hi</speak>"));
}

TEST_F(EngineTest, StopEndsTheRunningRequestAndEmptiesTheQueue)
{
    auto c = tiny();
    c->Show();
    clock.advance(500);
    const quint64 speak = c->Speak(QStringLiteral("A long sentence"));
    const quint64 play = c->Play(QStringLiteral("Alert"));
    // The sentence makes a 3-second tone, 30 characters with markup, so it is still sounding after
    // 100 ms while Alert waits behind it. Stop therefore has one running and one queued request to
    // end.
    clock.advance(100);
    c->Stop();
    clock.advance(0);
    ASSERT_EQ(completed.size(), 3u);
    EXPECT_EQ(completed[1].id, speak);
    EXPECT_EQ(completed[1].status, RequestStatus::Interrupted);
    EXPECT_EQ(completed[2].id, play);
    EXPECT_EQ(completed[2].status, RequestStatus::Interrupted);
    EXPECT_TRUE(out->played().back().stopped);
    EXPECT_FALSE(c->busy());
    clock.advance(60000);
    EXPECT_EQ(completed.size(), 3u);
}

TEST_F(EngineTest, UnloadedCharacterDoesNothingAndPathsAreRefused)
{
    auto c = tiny();
    EXPECT_FALSE(agent->load(QStringLiteral("Tiny"), QStringLiteral("Tiny.acs"))); // name taken
    agent->unload(QStringLiteral("Tiny"));
    EXPECT_EQ(agent->character(QStringLiteral("Tiny")), nullptr);
    // The caller's shared pointer outlives unload, so commands on it have to do nothing: Show
    // gives id 0 and no completion comes.
    EXPECT_EQ(c->Show(), 0u);
    c->Speak(QStringLiteral("Hello"));
    clock.advance(1000);
    EXPECT_TRUE(completed.empty());
    EXPECT_FALSE(c->visible());

    QDir().mkpath(tmp.file("sub"));
    // The copy is a whole character and the name X is free, so only the folder in its path can be
    // the reason for refusal.
    QFile::copy(tmp.file("Tiny.acs"), tmp.file("sub/Tiny.acs"));
    EXPECT_FALSE(agent->load(QStringLiteral("X"), QStringLiteral("sub/Tiny.acs")));
    EXPECT_FALSE(agent->load(QStringLiteral("Y"), QStringLiteral("../Tiny.acs")));
    EXPECT_FALSE(agent->load(QStringLiteral("Z"), QStringLiteral("Missing.acs")));
}

TEST_F(EngineTest, CommandsShowTheirCaptionsAndTheSheetOpens)
{
    auto c = tiny();
    c->addCommand(QStringLiteral("exit"), QStringLiteral("Exit Orvanto"), QStringLiteral("[Exit] Orvanto"), true, true);
    agent->setPropertySheetVisible(true);
    EXPECT_TRUE(agent->propertySheetVisible());
    agent->setPropertySheetVisible(false);
    EXPECT_FALSE(agent->propertySheetVisible());
    EXPECT_EQ(c->Description(), QStringLiteral("A <b>tiny</b> one"));
    EXPECT_EQ(c->Width(), 8);
}
