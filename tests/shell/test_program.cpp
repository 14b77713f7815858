// The program as composed: the main window over the real line controls and call handling, on the
// simulated line and virtual time.

#include "ProgramFixture.h"
#include "platform/WavFile.h"

#include <gtest/gtest.h>


// With no modem stored, the line is listed in the combo but stays closed until the user picks it.
TEST(Program, AFirstRunPickOfTheSimulatedLineOpensItAndLightsMonitoringLine)
{
    ProgramFixture f;
    f.start();
    ASSERT_EQ(f.c().settings1.lineDeviceCombo->count(), 1);
    EXPECT_EQ(f.c().settings1.lineDeviceCombo->itemText(0), QString("Orvanto simulated line"));
    EXPECT_FALSE(f.simulated.line().isOpen());

    // The signal is emitted by hand because activated() stands for a user's choice; setting the
    // index from code would not send it.
    emit f.c().settings1.lineDeviceCombo->activated(0);
    EXPECT_TRUE(f.simulated.line().isOpen());
    EXPECT_EQ(f.store.get(settings::keys::modem), QString("0"));
    EXPECT_EQ(f.store.get(settings::keys::modemname), QString("Orvanto simulated line"));
    f.clock.advance(1000);
    EXPECT_TRUE(f.lamp(f.c().strip.monitoringLamp));
    EXPECT_FALSE(f.lamp(f.c().strip.modemActivityLamp));
}

TEST(Program, ALaterRunOpensTheStoredLineAndARingingCallBlinksTheActivityLamp)
{
    ProgramFixture f;
    // Index and name are stored together, as the pick in the test above leaves them, so start-up
    // can open the line without asking.
    f.store.set(settings::keys::modem, "0");
    f.store.set(settings::keys::modemname, "Orvanto simulated line");
    f.start();
    ASSERT_TRUE(f.simulated.line().isOpen());
    EXPECT_EQ(f.c().settings1.lineDeviceCombo->currentText(), QString("Orvanto simulated line"));

    ASSERT_TRUE(f.simulated.line().offerCall());
    // One sample is taken per virtual second, and each must differ from the one before: on, off,
    // on, off or the reverse. Which state comes first is left open.
    std::vector<bool> modemActivityLamp;
    for (int i = 0; i < 4; ++i) {
        f.clock.advance(1000);
        modemActivityLamp.push_back(f.lamp(f.c().strip.modemActivityLamp));
    }
    EXPECT_NE(modemActivityLamp[0], modemActivityLamp[1]);
    EXPECT_NE(modemActivityLamp[1], modemActivityLamp[2]);
    EXPECT_NE(modemActivityLamp[2], modemActivityLamp[3]);

    // Exit: standby hangs up and the line is closed for good.
    EXPECT_FALSE(f.program->mainWindow().onWindowUnloading());
    EXPECT_FALSE(f.simulated.line().isOpen());
    EXPECT_EQ(f.simulated.line().callState(), platform::line::SimulatedLine::CallState::None);
}

TEST(Program, StartUpLoadsTheCharacterThatWelcomesTheUser)
{
    ProgramFixture f;
    f.store.set(settings::keys::modem, "0");
    f.start();
    const QStringList log = f.agent->log();
    // Gives the index of the first log entry with this prefix, or -1 when there is none.
    const auto at = [&](const QString& prefix) {
        for (int i = 0; i < log.size(); ++i)
            if (log[i].startsWith(prefix))
                return i;
        return -1;
    };
    // This has to be asserted first: an absent Show would give -1, which is less than any real
    // index and would pass the next comparison. An absent Alert or Speak fails by itself, since -1
    // is not greater than the index before it.
    ASSERT_GE(at("Zarly: Show"), 0) << log.join("\n").toStdString();
    EXPECT_LT(at("Zarly: Show"), at("Zarly: Play Alert"));
    EXPECT_LT(at("Zarly: Play Alert"), at("Zarly: Speak"));
    EXPECT_TRUE(f.agent->logged("Zarly: Speak").last().endsWith("Welcome to Orvanto!"));
    EXPECT_EQ(f.store.get(settings::keys::zarlyused), QString("1"));
}

TEST(Program, StartUpGoesOnAtOnceWhenTheCharacterFileIsMissing)
{
    ProgramFixture f;
    f.store.set(settings::keys::modem, "0");
    // Must be cleared before start(), which would otherwise find the character file in place.
    f.plantZarly = false;
    f.start();
    // The clock is virtual, so this shows that start-up does not sit out a wait for a character
    // that cannot load.
    EXPECT_LT(f.clock.elapsedMs(), 100);
    EXPECT_TRUE(f.simulated.line().isOpen());
    EXPECT_TRUE(f.agent->logged("Zarly:").isEmpty());
}

TEST(Program, StartUpShowsTheRecordsAndThePlayLabelPlaysTheOldestNewMessage)
{
    ProgramFixture f;
    f.folder.write("calls.txt", "first call\r\nsecond call\r\n");
    f.folder.write("directory.ini", "0123,Alice\r\n");
    f.folder.write("1-1-0123.wav", "message");
    f.start();
    // The box lists the calls in reverse: the last line of calls.txt comes first.
    EXPECT_EQ(f.c().calls.recentCallsBox->toPlainText().split('\n', Qt::SkipEmptyParts),
              (QStringList{"second call", "first call"}));
    ASSERT_EQ(f.c().directory.contactsList->count(), 1);
    EXPECT_EQ(f.c().directory.contactsList->item(0)->text(), QString("Number: 0123, Name: Alice"));
    EXPECT_EQ(f.program->records().lookupContact("0123"), QString("Alice"));

    // Set by hand so that the zero checked below is the work of the play label and not just a
    // starting value.
    f.program->calls().state().newcallcount = 3;
    emit f.c().strip.playNewMessagesLink->clicked();
    // Playing renames the message from a leading 1 to a leading 2 and also leaves a copy in
    // temp.wav, so the same bytes are expected in both places.
    EXPECT_EQ(f.folder.read("2-1-0123.wav"), QByteArray("message"));
    EXPECT_EQ(f.folder.read("temp.wav"), QByteArray("message"));
    EXPECT_FALSE(QFile::exists(f.folder.file("1-1-0123.wav")));
    EXPECT_EQ(f.program->calls().state().newcallcount, 0);
    EXPECT_TRUE(f.program->records().display().isOpen());
}

TEST(Program, StartUpMakesEveryMessageAnEarlierRunLeftOpenReachable)
{
    ProgramFixture f;
    platform::PcmSound voice;
    voice.samples.assign(800, 1000);
    QByteArray open = platform::WavFile::encode(voice);
    // In a plain 44-byte WAV header, bytes 4 to 7 hold the RIFF size and bytes 40 to 43 the data
    // size. With both zeroed the header claims no audio, although 800 samples of two bytes follow.
    open.replace(4, 4, QByteArray(4, '\0')); // the sizes a recorder writes before the first sample
    open.replace(40, 4, QByteArray(4, '\0'));
    f.folder.write("1-2-0123.wav", open); // message 1 was played before the program ended
    f.folder.write("1-3-0456.wav", platform::WavFile::encode(platform::PcmSound{})); // no audio ever came
    f.start();
    EXPECT_FALSE(QFile::exists(f.folder.file("1-3-0456.wav")));
    // Start-up has done two things here: it moved message 2 down to the free number 1 and restored
    // the sizes, so that all 1600 bytes are read again.
    const auto played = platform::WavFile::read(f.folder.file("1-1-0123.wav"));
    ASSERT_TRUE(played.has_value());
    EXPECT_EQ(played->data.size(), 1600);
    emit f.c().strip.playNewMessagesLink->clicked();
    EXPECT_TRUE(QFile::exists(f.folder.file("2-1-0123.wav")));
}
