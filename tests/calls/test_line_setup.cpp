/*
 * Checks what a pick in the device box does: which settings are written, whether the line ends up
 * open, and what the user hears or reads. Most tests send the box's activated signal and then look
 * at the recorders and the simulated line. Errors are planted on that line before the signal,
 * since closing and opening happen while it is handled. The last test builds its own objects,
 * because it needs a second provider beside the simulated one.
 */
#include "CallsFixture.h"

#include "platform/line/LineDevices.h"

using namespace platform;
using namespace platform::line;

TEST_F(CallsFixture, TheDeviceBoxShowsItsInitialTextAndTip)
{
    EXPECT_EQ(lineDeviceCombo.placeholderText(), "Please select a modem from this list");
    EXPECT_EQ(lineDeviceCombo.toolTip(),
              "Select the modem you wish to use from this list. The modem will be initialised after selection");
}

// The choice is stored either way; "okay" is said only for a line that opened, and a line that
// did not is explained in a box by its reason.
TEST_F(CallsFixture, APickOfALineThatDoesNotOpenIsExplainedNotCalledOkay)
{
    // Errors 101 to 104 each have their own sentence. kLineErrFailed has none, so it takes the
    // general one that ends in its number, here 1.
    const std::pair<LineResult, const char*> cases[] = {
        {101, "The modem you selected could not be opened: another program uses its network port."},
        {102, "The modem you selected could not be opened: the registrar refused the account (check the user and the password)."},
        {103, "The modem you selected could not be opened: the registrar cannot be reached."},
        {104, "The modem you selected could not be opened: the network is gone."},
        {kLineErrFailed, "The modem you selected could not be opened: the line reported error 1."},
    };
    for (auto [error, text] : cases) {
        line.setOpenError(error);
        sayer.said.clear();
        // The list of boxes keeps growing over the rounds while the sayer is emptied, so new boxes
        // are counted from here.
        const size_t boxes = dialogs.shown().size();
        emit lineDeviceCombo.activated(0);
        EXPECT_FALSE(controls.line.DeviceActive());
        ASSERT_EQ(dialogs.shown().size(), boxes + 1);
        EXPECT_EQ(dialogs.shown().back().text, text);
        EXPECT_EQ(dialogs.shown().back().title, "Orvanto");
        EXPECT_TRUE(sayer.said.empty());
        EXPECT_EQ(settings.get(settings::keys::modem), "0");
        EXPECT_EQ(settings.get(settings::keys::modemname), "Orvanto simulated line");
        calls->onLampTimerFired();
        EXPECT_TRUE(monitoringLamp.isHidden()) << "the lamp stays dark";
    }
    // The planted error stays until it is replaced, so it must be taken back before a pick can
    // succeed.
    line.setOpenError(kLineOk);
    emit lineDeviceCombo.activated(0);
    EXPECT_TRUE(controls.line.DeviceActive());
    EXPECT_EQ(sayer.said, (std::vector<QString>{"The modem you selected, is okay!"}));
    EXPECT_EQ(processEnded, 0);
}

TEST_F(CallsFixture, PickingTheOpenDeviceAgainClosesChecksStoresAndReopensIt)
{
    emit lineDeviceCombo.activated(0);
    ASSERT_TRUE(controls.line.DeviceActive());
    // A wrong name is put in so that the check below proves the second pick writes the name again.
    settings.set(settings::keys::modemname, "stale");
    emit lineDeviceCombo.activated(0);
    EXPECT_TRUE(controls.line.DeviceActive());
    EXPECT_EQ(line.openCount(), 2);
    EXPECT_EQ(settings.get(settings::keys::modemname), "Orvanto simulated line");
    EXPECT_EQ(lineDeviceCombo.currentIndex(), 0);
    EXPECT_EQ(sayer.said.size(), 2u);
    EXPECT_EQ(line.lastOpenRequest().mediaModes, 20);
}

TEST_F(CallsFixture, ACloseErrorIsAnIncompatibleModemThatForgetsTheChoiceAndEndsTheProcess)
{
    emit lineDeviceCombo.activated(0);
    // Planted after the first pick, so only the close that begins the second pick meets it.
    line.setCloseError(kLineErrIncompatible);
    sayer.said.clear();
    emit lineDeviceCombo.activated(0);
    EXPECT_EQ(sayer.said, (std::vector<QString>{
                              "Sorry, your modem does not seem to be compatible. Please try to get the latest drivers!"}));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const auto& box = dialogs.shown()[0];
    EXPECT_EQ(box.icon, MsgIcon::Critical);
    EXPECT_EQ(box.buttons, MsgButtons::Ok);
    EXPECT_EQ(box.title, "Orvanto");
    EXPECT_EQ(box.text, "Sorry, there is a problem with your modem. This could be because it is not a VOICE modem or "
                        "that it is not 100% TAPI compliant, or you need to download the latest drivers or that you "
                        "simply need to re boot your computer.");
    EXPECT_FALSE(settings.contains("withheld", "data", "modem"));
    EXPECT_FALSE(settings.contains("withheld", "data", "modemname"));
    // A second store on the same file shows what has reached the disk, not what the first one
    // holds in memory.
    settings::SettingsStore reread(tmp.file("settings.ini"));
    EXPECT_FALSE(reread.contains("withheld", "data", "modem")) << "gone from the file before the process ends";
    EXPECT_EQ(processEnded, 1);
    EXPECT_FALSE(controls.line.DeviceActive());
}

TEST_F(CallsFixture, AUniversalModemDriverProviderInAnyCaseSwitchesPlayerVolumeOff)
{
    const std::vector<std::pair<QString, bool>> cases{{"Universal Modem Driver", false},
                                                      {"TSP: universal modem driver v5", false},
                                                      {"UNIVERSAL MODEM DRIVER", false},
                                                      {"Orvanto simulated line provider", true}};
    // The second name shows that the words may stand anywhere in the provider's text. The true
    // case comes last, after three that switched volume off, so it also proves that a later pick
    // switches it on again.
    for (const auto& [provider, volume] : cases) {
        line.setProviderInfo(provider);
        emit lineDeviceCombo.activated(0);
        EXPECT_EQ(controls.play.VolumeEnabled(), volume) << provider.toStdString();
        EXPECT_EQ(line.volumeEnabled(), volume) << provider.toStdString();
    }
}

namespace {
class SecondProvider final : public LineProvider {
public:
    explicit SecondProvider(Clock& clock) : line(clock, "sip: no speaker") {}
    int deviceCount() const override { return 1; }
    // The pointer leads into this object, so the provider has to outlive the LineDevices that uses
    // it.
    LineDevice* device(int i) override { return i == 0 ? &line : nullptr; }
    SimulatedLine line;
};
} // namespace

TEST(LineSetupDevices, ALineWithoutWaveOutputLeavesThePlayersDeviceAsItWas)
{
    VirtualClock clock;
    SimulatedLineProvider sim(clock);
    SecondProvider sip(clock);
    sip.line.setAssociatedDevices({false, false, true});
    // Devices are numbered through the providers in this order: 0 is the simulated line and 1 the
    // sip line, which is the index sent below.
    LineDevices devices{{&sim, &sip}};
    LineControls controls(devices);
    RecordingSayer sayer;
    TempFolder tmp;
    settings::SettingsStore settings(tmp.file("s.ini"));
    ScriptedDialogs dialogs(clock);
    QComboBox box;
    calls::CallHooks hooks;
    calls::LineSetup setup(controls, &box, sayer, settings, dialogs, hooks);
    emit box.activated(1);
    EXPECT_TRUE(controls.line.DeviceActive());
    // The starting 0 must survive for play and phone; of the three controls, only record moves to
    // device 1.
    EXPECT_EQ(controls.play.DeviceID(), 0);
    EXPECT_EQ(controls.phone.DeviceID(), 0);
    EXPECT_EQ(controls.record.DeviceID(), 1);
    EXPECT_EQ(settings.get(settings::keys::modem), "1");
    EXPECT_EQ(settings.get(settings::keys::modemname), "sip: no speaker");
}
