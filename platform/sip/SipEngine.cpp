#include "platform/sip/SipEngine.h"

#include "platform/Timer.h"
#include "platform/sip/Sockets.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <linphone++/linphone.hh>

#include <unistd.h>

#include <atomic>
#include <set>

namespace platform::sip {

namespace {

std::string str(const QString& s) { return s.toStdString(); }
QString qstr(const std::string& s) { return QString::fromStdString(s); }

// The stack is iterated every 20 ms while a call is there or SIP traffic comes and goes. While the line
// only waits for a call it is iterated once a second for its timers, and at once when a SIP packet
// arrives on one of its sockets: an idle program costs next to nothing, and a call is not kept waiting.
constexpr int kIterateBusyMs = 20;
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

// The call's own file player.
class LinphonePlayer final : public InCallPlayer, public linphone::PlayerListener {
public:
    explicit LinphonePlayer(std::shared_ptr<linphone::Player> player) : m_player(std::move(player)) {}

    void hook(const std::shared_ptr<LinphonePlayer>& self) { m_player->addListener(self); }
    void unhook(const std::shared_ptr<LinphonePlayer>& self)
    {
        if (!m_callGone) {
            m_player->close();
            m_player->removeListener(self);
        }
        m_callGone = true;
    }
    // The stack is ending the call: the player's media go with it, so from here on nothing reaches
    // them (the program lets go of the player only later, from the event loop).
    void callGone(const std::shared_ptr<LinphonePlayer>& self)
    {
        if (m_callGone)
            return;
        m_callGone = true;
        m_eof = false;
        m_player->removeListener(self);
    }

    bool open(const QString& path) override { return !m_callGone && m_player->open(str(path)) == 0; }
    bool start() override { return !m_callGone && m_player->start() == 0; }
    void close() override
    {
        m_eof = false;
        if (!m_callGone)
            m_player->close();
    }
    void expectEndAfter(qint64 ms) override
    {
        if (m_expectEnd)
            m_expectEnd(ms);
    }
    // May come from the media thread: only noted here, handed on by the next iteration.
    void onEofReached(const std::shared_ptr<linphone::Player>&) override { m_eof = true; }

    // Asks for the stack to be iterated about when the file ends, so the next one follows at once.
    std::function<void(qint64 ms)> m_expectEnd;

    void poll()
    {
        if (m_eof.exchange(false) && onEndOfFile)
            onEndOfFile();
    }

private:
    std::shared_ptr<linphone::Player> m_player;
    std::atomic<bool> m_eof{false};
    bool m_callGone = false;
};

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
        config->setInt("sound", "echocancellation", 0);
        // Only what the line uses: the player into the call and the call's recording. Concealment,
        // equaliser, volume meters, in-band keys and local playing would run every 10 ms for nothing.
        config->setString("sound", "features", "REMOTE_PLAYING|MIXED_RECORDING");
        config->setInt("misc", "max_calls", 1);
        config->setInt("video", "capture", 0);
        config->setInt("video", "display", 0);
        m_core = factory->createCoreWithConfig(config, nullptr);
        if (!m_core)
            return EngineError::StackFailed;
        m_core->addListener(shared_from_this());
        m_core->setUserAgent("Orvanto", "1.6.0");
        m_core->setUseFiles(true);
        m_core->setPlayFile("");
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
            m_audio = false;
            const SipCaller caller = callerOf(call);
            post([this, caller] {
                if (m_events.incoming)
                    m_events.incoming(caller);
            });
            return;
        }
        if (call != m_call)
            return;
        if (state == S::StreamsRunning && !m_audio) {
            m_audio = true;
            if (auto p = call->getPlayer()) {
                m_player = std::make_shared<LinphonePlayer>(p);
                m_player->hook(m_player);
                m_player->m_expectEnd = [this](qint64 ms) { iterateAround(ms); };
            }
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
        if (m_player)
            m_player->callGone(m_player);
        m_call.reset();
        m_audio = false;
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
            m_player->unhook(m_player);
            m_player.reset();
        }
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

    bool answer(const QString& recordFile)
    {
        if (!m_call || m_call->getState() != linphone::Call::State::IncomingReceived)
            return false;
        auto params = m_core->createCallParams(m_call);
        if (!params)
            return false;
        params->enableVideo(false);
        params->setRecordFile(str(recordFile));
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
        if (!m_call || !m_audio || target.isEmpty())
            return false;
        auto to = linphone::Factory::get()->createAddress(str(target));
        if (!to || m_call->transferTo(to) != 0)
            return false;
        m_transferPending = true;
        return true;
    }

    bool startRecording()
    {
        if (!m_call || !m_audio)
            return false;
        m_call->startRecording();
        return true;
    }

    void stopRecording()
    {
        if (m_call)
            m_call->stopRecording();
    }

    Clock& m_clock;
    Events m_events;
    QTimer m_iterate;
    std::shared_ptr<linphone::Core> m_core;
    std::shared_ptr<linphone::Account> m_account;
    std::shared_ptr<linphone::Call> m_call;
    std::shared_ptr<LinphonePlayer> m_player;
    quint64 m_generation = 0;
    TaskId m_graceTask = 0;
    qint64 m_lastActivityMs = 0;
    SocketWatch m_sockets{[this] { activity(); }};
    bool m_iterating = false;
    bool m_audio = false;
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
bool SipEngine::answer(const QString& recordFile) { return m_impl->answer(recordFile); }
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
bool SipEngine::startRecording() { return m_impl->startRecording(); }
void SipEngine::stopRecording() { m_impl->stopRecording(); }

} // namespace platform::sip
