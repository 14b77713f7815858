/*
 * Speaks a sentence with a volume tag and a gesture, then restarts the countdown that may hide the
 * character. say works on the shared CharacterState, clearing requestDone and moving gestureCount
 * on. Settings are read at each use, so a change takes effect from the next sentence or timer run.
 */
#include "character/Speech.h"

namespace character {

Speech::Speech(CharacterState& state, settings::SettingsStore& settings, platform::Clock& clock)
    : m_state(state), m_settings(settings), m_idleTimer(clock, [this] { onIdleTimerFired(); })
{
    m_idleTimer.setInterval(kIdleTimerInterval);
    m_idleTimer.setEnabled(true);
}

QString Speech::volumeTag(const QString& vol)
{
    static const char* const tags[] = {"1000", "4000", "6000", "9000", "15535", "25535", "35535", "45535", "55535", "65535"};
    // Compared as text, so "3" gives "6000" while "03" or "11" matches no step.
    for (int step = 1; step <= 10; ++step)
        if (vol == QString::number(step))
            return QLatin1String(tags[step - 1]);
    return {};
}

QString Speech::gestureName(int gestureCount)
{
    switch (gestureCount) {
    case 1:
        return QStringLiteral("Acknowledge");
    case 2:
        return QStringLiteral("Announce");
    case 3:
        return QStringLiteral("Congratulate");
    case 4:
        return QStringLiteral("GestureDown");
    case 5:
        return QStringLiteral("GestureUp");
    default:
        return {};
    }
}

void Speech::say(const QString& text)
{
    if (m_settings.get(settings::keys::noagent) == QLatin1String("True"))
        return;
    platform::AgentCharacter* c = m_state.live();
    const bool balloon = m_settings.get(settings::keys::balloon) == QLatin1String("True");
    if (c)
        c->setBalloonStyle(balloon ? kBalloonStyleOn : kBalloonStyleOff);
    const QString tag = volumeTag(m_settings.get(settings::keys::vol));
    if (c) {
        // Cuts off what is still being said or played, so sentences don't queue up behind each
        // other.
        c->Stop();
        c->Show();
    }
    // Cleared before Speak, so a completion noted earlier isn't taken for this sentence's.
    m_state.requestDone = false;
    if (c) {
        c->Speak(QStringLiteral("\\Vol=") + tag + QStringLiteral("\\") + text);
        const QString gesture = gestureName(m_state.gestureCount);
        if (!gesture.isEmpty())
            c->Play(gesture);
    }
    // Runs 1, 2, 3, 4, 5 and back to 1, even with no character loaded. A count of 0 plays no
    // gesture and then joins the cycle at 1.
    m_state.gestureCount += 1;
    if (m_state.gestureCount == 6)
        m_state.gestureCount = 1;
    m_idleTimer.setInterval(0);
    // Switching the timer off and on starts a full interval, so the ten seconds count from the
    // latest sentence.
    m_idleTimer.setEnabled(false);
    m_idleTimer.setInterval(kIdleTimerInterval);
    m_idleTimer.setEnabled(true);
}

void Speech::onIdleTimerFired()
{
    if (m_settings.get(settings::keys::charhide) == QLatin1String("True"))
        if (platform::AgentCharacter* c = m_state.live())
            c->Hide();
}

} // namespace character
