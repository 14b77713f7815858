#include "platform/sip/SipEngine.h"

#include "platform/Timer.h"
#include "platform/sip/CallAudio.h"
#include "platform/sip/CallAudioPlayer.h"
#include "platform/sip/CallRecorder.h"
#include "platform/sip/KeyWake.h"
#include "platform/sip/LineSoundCard.h"
#include "platform/sip/Sockets.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <linphone++/linphone.hh>
#include <linphone/core.h>
#include <ortp/rtpsession.h>

#include <unistd.h>

#include <atomic>
#include <set>

namespace platform::sip {

namespace {

std::string str(const QString& s) { return s.toStdString(); }
QString qstr(const std::string& s) { return QString::fromStdString(s); }

// The stack is iterated at once when a SIP packet arrives on one of its sockets or a key in the call's
// audio, and else for its timers: every 100 ms while a call is there or SIP traffic comes and goes,
// once a second while the line only waits for a call. The sound itself needs no turn of the loop.
constexpr int kIterateBusyMs = 100;
constexpr int kIterateIdleMs = 1000;
constexpr qint64 kBusyAfterActivityMs = 3000;
// The program decides when to answer; the stack must not decline a call that rings for long.
constexpr int kIncomingTimeoutS = 600;
// An answered call from which no audio arrives for this long is over (the network went away).
constexpr int kNoRtpTimeoutS = 60;
// How long a hang-up waits for the caller to accept a hand-over before it ends the call anyway.
constexpr int kTransferGraceMs = 4000;

} // namespace

void SipEngine::quietStackLog()
{
    linphone::LoggingService::get()->setLogLevel(!qEnvironmentVariableIsEmpty("ORVANTO_SIP_DEBUG")
                                                     ? linphone::LogLevel::Message
                                                     : linphone::LogLevel::Fatal);
}

class SipEngine::Impl final : public linphone::CoreListener, public std::enable_shared_from_this<Impl> {
public:
    Impl(Clock& clock, Events events) : m_clock(clock), m_events(std::move(events))
    {
        // One timer for the life of the engine: the stack is iterated 50 times a second in a call, and a
        // timer made anew for each turn costs more than the turn itself.
        m_iterate.setTimerType(Qt::PreciseTimer);
        m_iterate.setInterval(kIterateIdleMs);
        QObject::connect(&m_iterate, &QTimer::timeout, [this] { iterate(); });
    }

    ~Impl() override = default;

    EngineError start(const EngineSettings& s)
    {
        stop();
        if (portInUse(s.port))
            return EngineError::PortInUse;
        quietStackLog();
        auto factory = linphone::Factory::get();
        // No media plugins: one of them would pull a second GUI toolkit into the process.
        const QString plugins = s.workFolder + QStringLiteral("/no-plugins");
        QDir().mkpath(plugins);
        factory->setMspluginsDir(str(plugins));
        factory->setDataDir(str(s.workFolder + QLatin1Char('/')));
        factory->setConfigDir(str(s.workFolder + QLatin1Char('/')));
        factory->setDownloadDir(str(s.workFolder + QLatin1Char('/')));

        auto config = factory->createConfigFromString("");
        config->setInt("sip", "inc_timeout", kIncomingTimeoutS);
        config->setInt("sip", "auto_net_state_mon", s.watchNetwork ? 1 : 0);
        config->setInt("rtp", "nortp_timeout", kNoRtpTimeoutS);
        // G.711 has one rate: nothing to adapt, so no quality analyser on every packet.
        config->setInt("net", "adaptive_rate_control", 0);
        config->setInt("sound", "echocancellation", 0);
        // The line plays and records through a sound card of its own: concealment, equaliser, volume
        // meters, in-band keys, the stack's players and its recorder would run every 10 ms for nothing.
        config->setString("sound", "features", "NONE");
        config->setInt("sound", "tone_indications", 0);
        config->setInt("misc", "max_calls", 1);
        config->setInt("video", "capture", 0);
        config->setInt("video", "display", 0);
        m_core = factory->createCoreWithConfig(config, nullptr);
        if (!m_core)
            return EngineError::StackFailed;
        m_core->addListener(shared_from_this());
        m_core->setUserAgent("Orvanto", "1.6.0");
        if (!useLineSoundCard()) {
            stop();
            return EngineError::StackFailed;
        }
        m_core->setRing("");
        m_core->setRingback("");
        m_core->enableVideoCapture(false);
        m_core->enableVideoDisplay(false);
        m_core->setMaxCalls(1);
        m_core->setAudioPort(-1);
        auto transports = factory->createTransports();
        const int port = s.port > 0 ? s.port : -1; // -1: a free port of the stack's choice
        transports->setUdpPort(port);
        transports->setTcpPort(port);
        transports->setTlsPort(0);
        transports->setDtlsPort(0);
        m_core->setTransports(transports);
        for (const auto& pt : m_core->getAudioPayloadTypes()) {
            const std::string mime = pt->getMimeType();
            // G.711 only: the call runs at 8 kHz like a telephone line, and so does its recording.
            pt->enable(mime == "PCMU" || mime == "PCMA" || mime == "telephone-event");
        }
        if (m_core->start() != 0) {
            stop();
            return EngineError::StackFailed;
        }
        if (!s.watchNetwork)
            m_core->setNetworkReachable(true);
        if (s.account && !addAccount(factory, *s.account)) {
            stop();
            return EngineError::StackFailed;
        }
        m_lastActivityMs = m_clock.elapsedMs(); // registering, or the first packets
        m_iterate.start(kIterateBusyMs);
        watchSockets();
        return EngineError::None;
    }

    // The call's sound goes through the line's own card, never a device of the machine.
    bool useLineSoundCard()
    {
        m_mediaFactory = linphone_core_get_ms_factory(static_cast<LinphoneCore*>(linphone::Object::sharedPtrToCPtr(m_core)));
        const std::string card = LineSoundCard::install(m_mediaFactory, m_audio);
        if (card.empty())
            return false;
        m_core->setUseFiles(false);
        m_core->setCaptureDevice(card);
        m_core->setPlaybackDevice(card);
        m_core->setRingerDevice(card);
        m_core->setMediaDevice(card);
        return m_core->getCaptureDevice() == card && m_core->getPlaybackDevice() == card;
    }

    bool addAccount(const std::shared_ptr<linphone::Factory>& factory, const SipAccount& a)
    {
        auto identity = factory->createAddress(str(a.address));
        if (!identity)
            return false;
        std::shared_ptr<linphone::Address> server;
        if (!a.registrar.isEmpty())
            server = factory->createAddress(str(a.registrar));
        else
            server = factory->createAddress("sip:" + identity->getDomain());
        if (!server)
            return false;
        const std::string user = a.user.isEmpty() ? identity->getUsername() : str(a.user);
        const std::string realm = str(a.realm);
        auto auth = factory->createAuthInfo(user, "", "", str(a.ha1), realm, identity->getDomain());
        m_core->addAuthInfo(auth);
        auto params = m_core->createAccountParams();
        params->setIdentityAddress(identity);
        params->setServerAddress(server);
        params->enableRegister(true);
        m_account = m_core->createAccount(params);
        if (!m_account || m_core->addAccount(m_account) != 0)
            return false;
        m_core->setDefaultAccount(m_account);
        return true;
    }

    void stop()
    {
        m_iterate.stop();
        m_sockets.clear();
        ++m_generation; // events still queued belong to the stopped engine
        dropPlayer();
        if (!m_core)
            return;
        auto core = std::move(m_core);
        const bool farewell = m_call || m_account;
        if (m_call) {
            m_call->terminate();
            m_call.reset();
        }
        if (m_account) {
            auto params = m_account->getParams()->clone();
            params->enableRegister(false);
            m_account->setParams(params);
        }
        // A short goodbye: the BYE and the un-REGISTER leave before the sockets close.
        for (int i = 0; farewell && i < 10; ++i) {
            core->iterate();
            ::usleep(10000);
        }
        core->removeListener(shared_from_this());
        core->stop();
        core.reset();
        LineSoundCard::uninstall(m_mediaFactory);
        m_mediaFactory = nullptr;
        m_account.reset();
        m_registered = false;
        m_transferPending = false;
        m_hangUpAfterTransfer = false;
    }

    bool running() const { return m_core != nullptr; }

    void iterate()
    {
        if (!m_core || m_iterating)
            return;
        m_iterating = true;
        m_core->iterate();
        m_iterating = false;
        m_recorder.collect();
        if (m_player)
            m_player->poll();
        if (m_call)
            m_lastActivityMs = m_clock.elapsedMs();
        const bool busy = m_clock.elapsedMs() - m_lastActivityMs < kBusyAfterActivityMs;
        const int pace = busy ? kIterateBusyMs : kIterateIdleMs;
        if (m_iterate.interval() != pace) {
            m_iterate.setInterval(pace);
            watchSockets(); // a connection may have come or gone
        }
    }

    void iterateAround(qint64 ms)
    {
        std::weak_ptr<Impl> weak = weak_from_this();
        for (const qint64 at : {ms, ms + 4, ms + 8, ms + 12})
            m_clock.schedule(at, [weak] {
                if (auto self = weak.lock())
                    self->iterate();
            });
    }

    // A key's event is handed out by the stack's loop a moment after the media thread saw the key.
    void keyArrived()
    {
        activity();
        iterateAround(2);
    }

    void watchKeys(const std::shared_ptr<linphone::Call>& call)
    {
        auto* c = static_cast<LinphoneCall*>(linphone::Object::sharedPtrToCPtr(call));
        for (int i = 0; c && i < linphone_call_get_stream_count(c); ++i)
            if (linphone_call_get_stream_type(c, i) == MSAudio)
                if (RtpTransport* t = linphone_call_get_meta_rtp_transport(c, i))
                    m_keys.watch(t->session);
    }

    void activity()
    {
        m_lastActivityMs = m_clock.elapsedMs();
        iterate();
    }

    void watchSockets()
    {
        std::set<int> ports;
        if (auto used = m_core ? m_core->getTransportsUsed() : nullptr)
            ports = {used->getUdpPort(), used->getTcpPort()};
        ports.erase(0);
        ports.erase(-1);
        m_sockets.update(ports);
    }

    // Events reach the program from the event loop: its handlers wait and let events run, and the
    // stack must not be iterated from inside itself.
    void post(std::function<void()> event)
    {
        const quint64 generation = m_generation;
        std::weak_ptr<Impl> weak = weak_from_this();
        m_clock.schedule(0, [weak, generation, event = std::move(event)] {
            auto self = weak.lock();
            if (self && self->m_generation == generation && event)
                event();
        });
    }

    SipCaller callerOf(const std::shared_ptr<linphone::Call>& call)
    {
        SipCaller c;
        if (auto from = call->getRemoteAddress()) {
            c.fromUser = qstr(from->getUsername());
            c.fromDisplayName = qstr(from->getDisplayName());
        }
        if (auto remote = call->getRemoteParams()) {
            c.privacy = qstr(remote->getCustomHeader("Privacy"));
            if ((remote->getPrivacy() & (unsigned(linphone::Privacy::Id) | unsigned(linphone::Privacy::User))) != 0
                && c.privacy.isEmpty())
                c.privacy = QStringLiteral("id");
            const std::string pai = remote->getCustomHeader("P-Asserted-Identity");
            if (!pai.empty()) {
                // The first identity of the header; a tel: URI carries the number as its path.
                std::string first = pai.substr(0, pai.find(','));
                if (auto a = linphone::Factory::get()->createAddress(first)) {
                    c.assertedUser = qstr(a->getUsername());
                    c.assertedDisplayName = qstr(a->getDisplayName());
                } else {
                    QString t = qstr(first).trimmed();
                    t.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
                    if (t.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                        c.assertedUser = t.mid(4).section(QLatin1Char(';'), 0, 0);
                }
            }
        }
        return c;
    }

    void onCallStateChanged(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Call>& call,
                            linphone::Call::State state, const std::string&) override
    {
        using S = linphone::Call::State;
        if (state == S::IncomingReceived) {
            if (m_call && m_call != call) {
                call->decline(linphone::Reason::Busy);
                return;
            }
            m_call = call;
            m_audioRunning = false;
            const SipCaller caller = callerOf(call);
            post([this, caller] {
                if (m_events.incoming)
                    m_events.incoming(caller);
            });
            return;
        }
        if (call != m_call)
            return;
        if (state == S::StreamsRunning)
            watchKeys(call); // also after an update of the call, which may bring a new audio session
        if (state == S::StreamsRunning && !m_audioRunning) {
            m_audioRunning = true;
            m_audio->stop();
            m_player = std::make_shared<CallAudioPlayer>(m_audio);
            m_player->m_expectEnd = [this](qint64 ms) { iterateAround(ms); };
            post([this] {
                if (m_events.audioRunning)
                    m_events.audioRunning();
            });
        } else if (state == S::End || state == S::Error || state == S::Released) {
            endOfCall();
        }
    }

    void endOfCall()
    {
        if (!m_call)
            return;
        // Nothing more goes into the call, nor into its recording.
        m_recorder.stop();
        m_audio->stop();
        m_keys.forget();
        m_call.reset();
        m_audioRunning = false;
        const bool wasTransfer = m_transferPending;
        m_transferPending = false;
        m_hangUpAfterTransfer = false;
        if (m_graceTask) {
            m_clock.cancel(m_graceTask);
            m_graceTask = 0;
        }
        // The player object dies with the call; the program learns of it from the event.
        post([this, wasTransfer] {
            if (wasTransfer && m_events.transferred)
                m_events.transferred(true);
            if (m_events.callEnded)
                m_events.callEnded();
            // Only now: the program lets go of the player in its handler of the end.
            dropPlayer();
        });
    }

    void dropPlayer()
    {
        if (m_player) {
            m_player->onEndOfFile = nullptr;
            m_player.reset();
        }
        m_recorder.stop();
        m_audio->stop();
    }

    void onDtmfReceived(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Call>& call,
                        int dtmf) override
    {
        if (call != m_call)
            return;
        post([this, dtmf] {
            if (m_events.digit)
                m_events.digit(dtmf);
        });
    }

    void onTransferStateChanged(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Call>& call,
                                linphone::Call::State state) override
    {
        using S = linphone::Call::State;
        if (call != m_call || !m_transferPending)
            return;
        const bool accepted = state == S::OutgoingProgress || state == S::OutgoingRinging || state == S::Connected
                              || state == S::StreamsRunning;
        const bool failed = state == S::Error || state == S::End;
        if (!accepted && !failed)
            return;
        m_transferPending = false;
        post([this, accepted] {
            if (m_events.transferred)
                m_events.transferred(accepted);
        });
        // The caller has the call (or refused it): a hang-up that waited for it goes through now.
        if (m_hangUpAfterTransfer || accepted)
            terminateCall();
    }

    void onAccountRegistrationStateChanged(const std::shared_ptr<linphone::Core>&,
                                           const std::shared_ptr<linphone::Account>& account,
                                           linphone::RegistrationState state, const std::string&) override
    {
        if (account != m_account)
            return;
        using R = linphone::RegistrationState;
        if (state == R::Ok) {
            m_registered = true;
            post([this] {
                if (m_events.registration)
                    m_events.registration(true);
            });
        } else if (state == R::Failed) {
            m_registered = false;
            const auto info = account->getErrorInfo();
            const int code = info ? info->getProtocolCode() : 0;
            // A final answer of the registrar is a refusal; no answer at all means it cannot be reached.
            const EngineError why = (code >= 400 && code != 408 && code != 503) ? EngineError::RegistrarRefused
                                                                               : EngineError::RegistrarUnreachable;
            post([this, why] {
                if (m_events.registration)
                    m_events.registration(false);
                if (m_events.failed)
                    m_events.failed(why);
            });
        }
    }

    void onNetworkReachable(const std::shared_ptr<linphone::Core>&, bool reachable) override
    {
        if (reachable) {
            post([this] {
                if (m_events.networkBack)
                    m_events.networkBack();
            });
            return;
        }
        m_registered = false;
        post([this] {
            if (m_events.failed)
                m_events.failed(EngineError::NetworkGone);
        });
    }

    bool answer()
    {
        if (!m_call || m_call->getState() != linphone::Call::State::IncomingReceived)
            return false;
        auto params = m_core->createCallParams(m_call);
        if (!params)
            return false;
        params->enableVideo(false);
        return m_call->acceptWithParams(params) == 0;
    }

    void hangUp()
    {
        if (!m_call)
            return;
        if (m_transferPending) {
            // Let the caller take the hand-over before the call goes; do not wait for ever.
            m_hangUpAfterTransfer = true;
            std::weak_ptr<Impl> weak = weak_from_this();
            m_graceTask = m_clock.schedule(kTransferGraceMs, [weak] {
                if (auto self = weak.lock()) {
                    self->m_graceTask = 0;
                    self->terminateCall();
                }
            });
            return;
        }
        terminateCall();
    }

    void terminateCall()
    {
        if (!m_call)
            return;
        using S = linphone::Call::State;
        const S state = m_call->getState();
        if (state == S::IncomingReceived)
            m_call->decline(linphone::Reason::Declined);
        else if (state != S::End && state != S::Released && state != S::Error)
            m_call->terminate();
    }

    bool transfer(const QString& target)
    {
        if (!m_call || !m_audioRunning || target.isEmpty())
            return false;
        auto to = linphone::Factory::get()->createAddress(str(target));
        if (!to || m_call->transferTo(to) != 0)
            return false;
        m_transferPending = true;
        return true;
    }

    bool startRecording(const QString& path)
    {
        if (!m_call || !m_audioRunning)
            return false;
        return m_recorder.start(path);
    }

    void stopRecording() { m_recorder.stop(); }

    Clock& m_clock;
    Events m_events;
    QTimer m_iterate;
    std::shared_ptr<linphone::Core> m_core;
    std::shared_ptr<linphone::Account> m_account;
    std::shared_ptr<linphone::Call> m_call;
    std::shared_ptr<CallAudio> m_audio = std::make_shared<CallAudio>();
    MSFactory* m_mediaFactory = nullptr;
    std::shared_ptr<CallAudioPlayer> m_player;
    CallRecorder m_recorder{m_audio};
    quint64 m_generation = 0;
    TaskId m_graceTask = 0;
    qint64 m_lastActivityMs = 0;
    SocketWatch m_sockets{[this] { activity(); }};
    KeyWake m_keys{[this] { keyArrived(); }};
    bool m_iterating = false;
    bool m_audioRunning = false;
    bool m_registered = false;
    bool m_transferPending = false;
    bool m_hangUpAfterTransfer = false;
};

SipEngine::SipEngine(Clock& clock, Events events) : m_impl(std::make_shared<Impl>(clock, std::move(events))) {}

SipEngine::~SipEngine() { m_impl->stop(); }

EngineError SipEngine::start(const EngineSettings& settings) { return m_impl->start(settings); }
void SipEngine::stop() { m_impl->stop(); }
bool SipEngine::running() const { return m_impl->running(); }
bool SipEngine::registered() const { return m_impl->m_registered; }
bool SipEngine::hasCall() const { return m_impl->m_call != nullptr; }
bool SipEngine::answer() { return m_impl->answer(); }
void SipEngine::hangUp() { m_impl->hangUp(); }
bool SipEngine::transfer(const QString& target) { return m_impl->transfer(target); }
bool SipEngine::transferPending() const { return m_impl->m_transferPending; }
void SipEngine::resetTransports()
{
    if (!m_impl->m_core || m_impl->m_call)
        return;
    m_impl->m_core->setNetworkReachable(false);
    m_impl->m_core->setNetworkReachable(true);
    m_impl->watchSockets(); // the stack's sockets are new
}
InCallPlayer* SipEngine::player() { return m_impl->m_player.get(); }
bool SipEngine::startRecording(const QString& path) { return m_impl->startRecording(path); }
void SipEngine::stopRecording() { m_impl->stopRecording(); }

} // namespace platform::sip
