#include "shell/OptionPages.h"

#include "platform/Files.h"
#include "platform/Registry.h"

#include <QLineEdit>

#include <climits>
#include <cmath>

namespace shell {

namespace {
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");
const QString kRunValueName = QStringLiteral("Orvanto");
} // namespace

OptionPages::OptionPages(MainWindowControls& controls, ShellContext& context, CharacterPort& character, character::Sayer& sayer)
    : m_c(controls), m_ctx(context), m_character(character), m_sayer(sayer)
{
    Settings1Page& s1 = m_c.settings1;
    Settings2Page& s2 = m_c.settings2;
    AgentPage& ag = m_c.agent;

    // A mouse release over the box stores allcalls, and so does every other change of the tick (its
    // caption label, the keyboard), so the box always shows what is stored.
    QObject::connect(s1.chk_allcalls, &ReleaseCheckBox::mouseReleased, s1.chk_allcalls, [this](Qt::MouseButton) { chk_allcalls_MouseUp(); });
    QObject::connect(s1.chk_allcalls, &QCheckBox::toggled, s1.chk_allcalls, [this](bool) { chk_allcalls_MouseUp(); });
    QObject::connect(s1.chk_ansa, &QCheckBox::toggled, s1.chk_ansa, [this](bool on) { chk_ansa_Click(on); });
    QObject::connect(s1.chk_lww, &QCheckBox::toggled, s1.chk_lww, [this](bool on) { chk_lww_Click(on); });

    connectStore(s2.chk_opt1, settings::keys::answithheld);
    connectStore(s2.chk_opt2, settings::keys::ansunavailable);
    connectStore(s2.chk_opt3, settings::keys::noid);
    connectStore(s2.chk_opt4, settings::keys::ansall);

    QObject::connect(s2.Command2, &QPushButton::clicked, s2.Command2, [this] { stepper(m_c.settings2.txt_rings, settings::keys::rings, -1, 1, INT_MAX); });
    QObject::connect(s2.Command5, &QPushButton::clicked, s2.Command5, [this] { stepper(m_c.settings2.txt_rings, settings::keys::rings, +1, INT_MIN, 100); });
    QObject::connect(s2.Command3, &QPushButton::clicked, s2.Command3, [this] { stepper(m_c.settings2.txt_transfer, settings::keys::transfer, -1, 1, INT_MAX); });
    QObject::connect(s2.Command6, &QPushButton::clicked, s2.Command6, [this] { stepper(m_c.settings2.txt_transfer, settings::keys::transfer, +1, INT_MIN, INT_MAX); });

    toggleWith(s1.Label3, s1.chk_lww);
    toggleWith(s1.Label7, s1.chk_allcalls);
    toggleWith(s2.Label8, s2.chk_opt1);
    toggleWith(s1.Label9, s1.chk_ansa);
    toggleWith(s2.Label20, s2.chk_opt2);
    toggleWith(s2.Label21, s2.chk_opt4);
    toggleWith(s2.Label22, s2.chk_opt3);
    toggleWith(ag.Label41, ag.chk_balloon);
    toggleWith(ag.Label42, ag.chk_hide);
    toggleWith(ag.Label45, ag.chk_effects);
    toggleWith(ag.Label46, ag.chk_noagent);
}

QString OptionPages::runValue() const { return platform::Files::join(m_ctx.programFolder, m_ctx.executableName); }

double OptionPages::leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    while (end < t.size() && (t[end].isDigit() || t[end] == QLatin1Char('.')))
        ++end;
    // A second "." ends the number as well.
    const int secondDot = t.indexOf(QLatin1Char('.'), t.indexOf(QLatin1Char('.')) + 1);
    if (secondDot >= 0 && secondDot < end)
        end = secondDot;
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? v : 0.0;
}

void OptionPages::connectStore(QCheckBox* box, const settings::keys::Key& key)
{
    QObject::connect(box, &QCheckBox::toggled, box, [this, key](bool on) { m_ctx.store.set(key, on ? kTrue : kFalse); });
}

void OptionPages::chk_allcalls_MouseUp()
{
    m_ctx.store.set(settings::keys::allcalls, m_c.settings1.chk_allcalls->isChecked() ? kTrue : kFalse);
}

void OptionPages::chk_ansa_Click(bool ticked)
{
    if (!ticked) {
        m_ctx.store.set(settings::keys::ansa, kFalse);
        return;
    }
    m_ctx.store.set(settings::keys::ansa, kTrue);
    if (!m_c.settings1.chk_allcalls->isChecked()) {
        m_c.settings1.chk_allcalls->setChecked(true);
        m_ctx.store.set(settings::keys::allcalls, kTrue);
    }
}

void OptionPages::chk_lww_Click(bool ticked)
{
    m_ctx.systemUtilities.writeRegistryString(platform::RegRoot::LocalMachine, platform::Registry::runKey(), kRunValueName,
                                ticked ? runValue() : QString());
}

void OptionPages::stepper(QLineEdit* box, const settings::keys::Key& key, int step, int above, int below)
{
    const double whole = std::floor(leadingNumber(box->text()));
    if (!(whole > above && whole < below))
        return;
    box->setText(QString::number(qint64(whole) + step));
    m_ctx.store.set(key, box->text());
    m_character.stop();
    m_sayer.say(box->text());
}

void OptionPages::toggleWith(ClickLabel* label, QCheckBox* box)
{
    QObject::connect(label, &ClickLabel::clicked, box, [box] { box->setChecked(!box->isChecked()); });
}

} // namespace shell
