// A second real caller for the SIP end-to-end tests, for what the softphone there cannot send: keys
// as SIP INFO, a privacy request and a network-asserted identity. Prints what happens, one event a line.
//
//   sip_test_caller <work folder> <local port> <from> <to> [--info] [--privacy id] [--pai <address>]
//                   [--keys 12#] [--hold <seconds>] [--ring <seconds>]
#include <linphone++/linphone.hh>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <ctime>

namespace {

// Keeps the call's latest state for main, which polls it. The library calls back from within its
// own calls on main's thread, such as iterate(), so the field needs no lock.
struct Listener final : linphone::CoreListener {
    linphone::Call::State state = linphone::Call::State::Idle;
    void onCallStateChanged(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Call>&,
                            linphone::Call::State s, const std::string& message) override
    {
        state = s;
        std::printf("caller state %d %s\n", int(s), message.c_str());
        std::fflush(stdout);
    }
};

} // namespace

// Ends with 2 on bad usage and 1 when the core or the call cannot start or the call ends before
// sound flows. It ends with 0 after a full call, and also when nobody answered in time.
int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <work> <port> <from> <to> [--info] [--privacy id] [--pai a] [--keys k] [--hold s]\n", argv[0]);
        return 2;
    }
    const std::string work = argv[1];
    const int port = std::atoi(argv[2]);
    const std::string from = argv[3], to = argv[4];
    bool info = false, privacy = false;
    std::string pai, keys;
    int hold = 3;
    int ringFor = 30; // hang up unanswered after this many seconds
    // An option whose value is missing, like a last "--keys", matches no branch and is skipped, as
    // unknown words are.
    for (int i = 5; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--info")
            info = true;
        else if (a == "--privacy" && i + 1 < argc)
            privacy = std::string(argv[++i]) == "id";
        else if (a == "--pai" && i + 1 < argc)
            pai = argv[++i];
        else if (a == "--keys" && i + 1 < argc)
            keys = argv[++i];
        else if (a == "--hold" && i + 1 < argc)
            hold = std::atoi(argv[++i]);
        else if (a == "--ring" && i + 1 < argc)
            ringFor = std::atoi(argv[++i]);
    }
    linphone::LoggingService::get()->setLogLevel(linphone::LogLevel::Fatal);
    auto factory = linphone::Factory::get();
    ::mkdir((work + "/plugins").c_str(), 0700);
    // Plugins, data and configuration are looked for in the work folder, so what is installed for
    // the user plays no part.
    factory->setMspluginsDir(work + "/plugins");
    factory->setDataDir(work + "/");
    factory->setConfigDir(work + "/");
    auto config = factory->createConfigFromString("");
    // The library's own network monitoring is off; setNetworkReachable(true) after the start says
    // it instead.
    config->setInt("sip", "auto_net_state_mon", 0);
    auto core = factory->createCoreWithConfig(config, nullptr);
    auto listener = std::make_shared<Listener>();
    core->addListener(listener);
    // Files take the place of the sound card, so the caller runs on a machine without one.
    core->setUseFiles(true);
    core->setPlayFile("");
    core->enableVideoCapture(false);
    core->enableVideoDisplay(false);
    // -1 lets the system pick a free port, so several callers can run side by side.
    core->setAudioPort(-1);
    auto transports = factory->createTransports();
    transports->setUdpPort(port);
    // 0 switches TCP off; signalling goes over UDP from the given port.
    transports->setTcpPort(0);
    core->setTransports(transports);
    // Leaves one voice codec, and telephone-event, which carries the keys when they are not sent
    // as INFO.
    for (const auto& pt : core->getAudioPayloadTypes())
        pt->enable(pt->getMimeType() == "PCMU" || pt->getMimeType() == "telephone-event");
    // The two ways of sending keys are set as opposites, so a key goes out one way and not twice.
    core->setUseInfoForDtmf(info);
    core->setUseRfc2833ForDtmf(!info);
    core->setPrimaryContact(from);
    if (core->start() != 0)
        return 1;
    core->setNetworkReachable(true);

    auto params = core->createCallParams(nullptr);
    params->enableVideo(false);
    if (privacy)
        params->setPrivacy(unsigned(linphone::Privacy::Id));
    // The caller writes this header itself, in the place of a network that would assert the
    // identity.
    if (!pai.empty())
        params->addCustomHeader("P-Asserted-Identity", pai);
    auto call = core->inviteAddressWithParams(factory->createAddress(to), params);
    if (!call)
        return 1;
    using S = linphone::Call::State;
    // iterate() drives the library's network, timers and callbacks, so a plain sleep would freeze
    // the call. Each pause in this program goes through here.
    auto wait = [&](int ms) {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
             std::chrono::steady_clock::now() < end;) {
            core->iterate();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    // Deadline: the test's own, so this caller never outlives it.
    for (int i = 0; i < ringFor * 50 && listener->state != S::StreamsRunning; ++i) {
        if (listener->state == S::End || listener->state == S::Error || listener->state == S::Released)
            return 1;
        // 50 rounds of 20 ms make a second: the default 30 gives 1500 rounds.
        wait(20);
    }
    if (listener->state != S::StreamsRunning) {
        call->terminate();
        // Time for the cancellation to go out before the core stops.
        wait(300);
        core->stop();
        std::printf("caller gave up\n");
        return 0;
    }
    wait(500);
    for (char k : keys) {
        call->sendDtmf(k);
        // Stamped right after the key is handed over, to be set against the driver's "digit" line.
        // The 400 ms that follow keep two keys apart.
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        std::printf("%lld caller key %c\n", (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000, k);
        std::fflush(stdout);
        wait(400);
    }
    // Counted from the last key: "12#" with the default hold keeps the call for about 0.5 + 3 *
    // 0.4 + 3 = 4.7 s.
    wait(hold * 1000);
    // The other side may have hung up during the hold; only a call still up is ended here.
    if (listener->state != S::End && listener->state != S::Released)
        call->terminate();
    wait(300);
    core->stop();
    std::printf("caller done\n");
    return 0;
}
