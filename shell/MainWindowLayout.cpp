#include "shell/MainWindowLayout.h"

#include "platform/Files.h"

#include <QFont>
#include <QFontMetrics>
#include <QPixmap>

namespace shell {

namespace {

class Builder {
public:
    Builder(const Twips& twips, QString skinFolder) : m_tw(twips), m_skin(std::move(skinFolder)) {}

    template <class W>
    W* make(QWidget* parent, const char* name, double l, double t, double w, double h)
    {
        auto* widget = new W(parent);
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(m_tw.rect(l, t, w, h));
        return widget;
    }

    // Labels never interpret their text: what they show is plain text.
    template <class L = QLabel>
    L* label(QWidget* parent, const char* name, const QString& text, double l, double t, double w, double h, bool wrap = false)
    {
        auto* lab = make<L>(parent, name, l, t, w, h);
        lab->setTextFormat(Qt::PlainText);
        lab->setText(text);
        lab->setWordWrap(wrap);
        lab->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return lab;
    }

    template <class B = QPushButton>
    B* button(QWidget* parent, const char* name, const QString& text, double l, double t, double w, double h, const QString& tip = {})
    {
        auto* b = make<B>(parent, name, l, t, w, h);
        b->setText(text);
        if (!tip.isEmpty())
            b->setToolTip(tip);
        return b;
    }

    template <class C = QCheckBox>
    C* box(QWidget* parent, const char* name, double l, double t, const QString& tip)
    {
        auto* c = make<C>(parent, name, l, t, 255, 255);
        c->setToolTip(tip);
        return c;
    }

    QLineEdit* edit(QWidget* parent, const char* name, double l, double t, double w, double h, bool locked, const QString& tip = {})
    {
        auto* e = make<QLineEdit>(parent, name, l, t, w, h);
        e->setReadOnly(locked);
        if (!tip.isEmpty())
            e->setToolTip(tip);
        return e;
    }

    QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, double l, double t, double w, double h)
    {
        auto* f = make<QGroupBox>(parent, name, l, t, w, h);
        f->setTitle(caption);
        return f;
    }

    QLabel* picture(QWidget* parent, const char* name, const char* file, double l, double t, double w, double h)
    {
        auto* p = make<QLabel>(parent, name, l, t, w, h);
        load(p, file);
        p->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return p;
    }

    QLabel* picture(QWidget* parent, const char* name, const char* file, double l, double t, double w, double h, const QString& tip)
    {
        QLabel* p = picture(parent, name, file, l, t, w, h);
        p->setToolTip(tip);
        return p;
    }

    ClickLabel* clickPicture(QWidget* parent, const char* name, const char* file, double l, double t, double w, double h, const QString& tip)
    {
        auto* p = make<ClickLabel>(parent, name, l, t, w, h);
        load(p, file);
        p->setToolTip(tip);
        p->setCursor(Qt::PointingHandCursor);
        return p;
    }

    void load(QLabel* target, const char* file)
    {
        if (!*file)
            return;
        const auto path = platform::Files::findExisting(platform::Files::join(m_skin, QLatin1String(file)));
        QPixmap pix;
        if (path && pix.load(*path))
            target->setPixmap(pix);
    }

    QWidget* page(QTabWidget* tabs, const char* caption)
    {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("SSTab1_") + QString::number(tabs->count()));
        tabs->addTab(w, QLatin1String(caption));
        return w;
    }

private:
    Twips m_tw;
    QString m_skin;
};

QFont font(const char* family, double points, bool bold = false)
{
    QFont f{QLatin1String(family)};
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void colour(QWidget* w, const QColor& text)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, text);
    w->setPalette(p);
}

void buildStrip(Builder& b, QWidget* form, StripControls& s)
{
    s.Image5 = b.picture(form, "Image5", "strip.png", 0, 0, 6150, 2610, QStringLiteral("Orvanto from Draymoor"));
    s.Image1 = b.picture(form, "Image1", "logo.png", 3450, 240, 1335, 1455, QStringLiteral("This is Orvanto from Draymoor"));
    s.Image4 = b.clickPicture(form, "Image4", "menu.png", 4860, 150, 615, 210, QStringLiteral("Click here to show or hide the menus"));
    s.Image3 = b.clickPicture(form, "Image3", "minimise.png", 5510, 150, 240, 210, QStringLiteral("Click here to minimise this window"));
    s.Image2 = b.clickPicture(form, "Image2", "exit.png", 5760, 150, 225, 210, QStringLiteral("Click here to exit this program"));

    // Status lamps, top to bottom, each beside its caption.
    struct Lamp {
        QLabel** lamp;
        const char* lampName;
        QLabel** caption;
        const char* captionName;
        const char* text;
    };
    const Lamp lamps[] = {
        {&s.l1, "l1", &s.Label1, "Label1", "Monitoring line"},
        {&s.l2, "l2", &s.Label2, "Label2", "Recording the line"},
        {&s.l3, "l3", &s.Label4, "Label4", "Playing message to caller"},
        {&s.l4, "l4", &s.Label6, "Label6", "Keypress detected"},
        {&s.l5, "l5", &s.Label5, "Label5", "Modem activity detected"},
    };
    double top = 330;
    for (const Lamp& l : lamps) {
        *l.lamp = b.picture(form, l.lampName, "lamp.png", 240, top + 15, 180, 180);
        (*l.lamp)->hide();
        *l.caption = b.label(form, l.captionName, QLatin1String(l.text), 510, top, 2850, 240);
        (*l.caption)->setFont(font("MS Sans Serif", 8.25));
        colour(*l.caption, QColor(200, 230, 255));
        top += 255;
    }

    // Counters: caption, tens and units images, action label.
    const QFont caption = font("Times New Roman", 12);
    const QFont action = font("MS Sans Serif", 9.75, true);
    s.Label13 = b.label(form, "Label13", QStringLiteral("New Messages"), 240, 1700, 1410, 285);
    s.new1 = b.picture(form, "new1", "", 240, 2040, 240, 360);
    s.new2 = b.picture(form, "new2", "", 480, 2040, 240, 360);
    s.Label10 = b.label<ClickLabel>(form, "Label10", QStringLiteral("Play"), 840, 2160, 480, 240);
    s.Label10->setToolTip(QStringLiteral("Click here to play any new messages that are showing"));
    s.Label14 = b.label(form, "Label14", QStringLiteral("Old Messages"), 2520, 1700, 1305, 285);
    s.old1 = b.picture(form, "old1", "", 2520, 2040, 240, 360);
    s.old2 = b.picture(form, "old2", "", 2760, 2040, 240, 360);
    s.Label18 = b.label<ClickLabel>(form, "Label18", QStringLiteral("Play"), 3120, 2160, 480, 240);
    s.Label18->setToolTip(QStringLiteral("Click here to play any old messages that are showing"));
    s.Label16 = b.label(form, "Label16", QStringLiteral("New Calls"), 4680, 1700, 960, 285);
    s.newcall1 = b.picture(form, "newcall1", "", 4680, 2040, 240, 360);
    s.newcall2 = b.picture(form, "newcall2", "", 4920, 2040, 240, 360);
    s.Label19 = b.label<ClickLabel>(form, "Label19", QStringLiteral("Reset"), 5280, 2160, 630, 240);
    s.Label19->setToolTip(QStringLiteral("Click here to reset the new calls indicator"));
    for (QLabel* l : {s.Label13, s.Label14, s.Label16}) {
        l->setFont(caption);
        colour(l, Qt::white);
    }
    for (QLabel* l : {static_cast<QLabel*>(s.Label10), static_cast<QLabel*>(s.Label18)}) {
        l->setFont(action);
        colour(l, Qt::yellow);
    }
    s.Label19->setFont(action);
    colour(s.Label19, Qt::red);
    for (QLabel* l : {static_cast<QLabel*>(s.Label10), static_cast<QLabel*>(s.Label18), static_cast<QLabel*>(s.Label19)})
        l->setCursor(Qt::PointingHandCursor);

    s.imgicon = b.picture(form, "imgicon", "orvanto.png", 0, 0, 480, 480);
    s.imgicon->hide();
}

void buildCalls(Builder& b, QWidget* page, CallsPage& c)
{
    c.page = page;
    c.Label15 = b.label(page, "Label15", QStringLiteral("Recent calls"), 120, 120, 2000, 285);
    c.Command4 = b.button(page, "Command4", QStringLiteral("Reset"), 5010, 120, 975, 255,
                          QStringLiteral("Click here to reset the incoming calls list"));
    c.txt_reccalls = b.make<QPlainTextEdit>(page, "txt_reccalls", 120, 480, 5850, 2535);
    c.txt_reccalls->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c.txt_reccalls->setFont(font("Times New Roman", 11.25));
    c.txt_reccalls->setToolTip(QStringLiteral("This is a list of your incoming calls"));
    QPalette p = c.txt_reccalls->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    c.txt_reccalls->setPalette(p);
}

void buildSettings1(Builder& b, QWidget* page, Settings1Page& s)
{
    s.page = page;
    s.chk_allcalls = b.box<ReleaseCheckBox>(page, "chk_allcalls", 120, 150,
                                            QStringLiteral("Click here to enable or disable the answer all calls feature."));
    s.Label7 = b.label<ClickLabel>(page, "Label7",
                                   QStringLiteral("Answer all calls to this line. If you don't select this option, then ONLY withheld, "
                                                  "unavailable or non caller ID calls will be answered."),
                                   480, 150, 5550, 600, true);
    s.chk_ansa = b.box(page, "chk_ansa", 120, 840, QStringLiteral("Function as a normal answering machine."));
    s.Label9 = b.label<ClickLabel>(page, "Label9",
                                   QStringLiteral("Function as an answering machine. Normally, this program will try to connect ALL "
                                                  "answered calls to you.  Selecting this option will allow all caller ID calls (ones "
                                                  "with caller ID numbers) to leave a message without being transferred"),
                                   480, 840, 5550, 990, true);
    s.chk_lww = b.box(page, "chk_lww", 120, 1920, QStringLiteral("Click here to enable or disable the load with windows feature"));
    s.Label3 = b.label<ClickLabel>(page, "Label3", QStringLiteral("Start 'Orvanto' when windows loads"), 480, 1920, 5550, 255);
    s.ComboDevice = b.make<QComboBox>(page, "ComboDevice", 120, 2340, 5850, 315);
    s.ComboDevice->setEditable(true);
    s.ComboDevice->setInsertPolicy(QComboBox::NoInsert);
    s.ComboDevice->setEditText(QStringLiteral("Please select a modem from this list"));
    s.ComboDevice->setToolTip(QStringLiteral("Select the modem you wish to use from this list. The modem will be initialised after selection"));
    s.Label17 = b.label(page, "Label17", QStringLiteral("This modem is currently in use on line 1"), 120, 2730, 5850, 255);
    s.Command1 = b.button(page, "Command1", QStringLiteral("START"), 4800, 2730, 1095, 255);
    s.Command1->hide();
}

void buildSettings2(Builder& b, QWidget* page, Settings2Page& s)
{
    s.page = page;
    s.Frame1 = b.frame(page, "Frame1", QStringLiteral("Caller Interrogation"), 120, 50, 5895, 1530);
    struct Row {
        QCheckBox** box;
        const char* boxName;
        ClickLabel** label;
        const char* labelName;
        const char* text;
        const char* tip;
    };
    const Row rows[] = {
        {&s.chk_opt1, "chk_opt1", &s.Label8, "Label8", "Interrogate withheld callers", "Enabling this will interrogate withheld callers"},
        {&s.chk_opt2, "chk_opt2", &s.Label20, "Label20", "Interrogate out of area/unavailable callers",
         "Enabling this will interrogate unavailable callers"},
        {&s.chk_opt3, "chk_opt3", &s.Label22, "Label22", "Interrogate callers when no caller ID is recieved.",
         "Enabling this will interrogate any calls that dont have caller ID data"},
        {&s.chk_opt4, "chk_opt4", &s.Label21, "Label21", "Interrogate all callers, with or without caller ID",
         "Enabling this will interrogate ALL callers to this line"},
    };
    double top = 330;
    for (const Row& r : rows) {
        *r.box = b.box(s.Frame1, r.boxName, 120, top, QLatin1String(r.tip));
        *r.label = b.label<ClickLabel>(s.Frame1, r.labelName, QLatin1String(r.text), 480, top, 5300, 255);
        top += 285;
    }

    s.Frame2 = b.frame(page, "Frame2", QStringLiteral("Answer and transfer delays"), 120, 1680, 5895, 1260);
    const QString less = QStringLiteral("Click here to decrease the ammount of rings before answer");
    const QString more = QStringLiteral("Click here to increase the ammount of rings before answer");
    s.Label11 = b.label(s.Frame2, "Label11", QStringLiteral("Answer all calls after"), 120, 405, 3300, 255);
    s.Command2 = b.button(s.Frame2, "Command2", QStringLiteral("<"), 3480, 360, 315, 315, less);
    s.txt_rings = b.edit(s.Frame2, "txt_rings", 3840, 360, 600, 315, true);
    s.Command5 = b.button(s.Frame2, "Command5", QStringLiteral(">"), 4485, 360, 315, 315, more);
    s.Label12 = b.label(s.Frame2, "Label12", QStringLiteral("rings"), 4890, 405, 900, 255);
    s.Label23 = b.label(s.Frame2, "Label23", QStringLiteral("Try to transfer interrogated calls for"), 120, 825, 3300, 255);
    s.Command3 = b.button(s.Frame2, "Command3", QStringLiteral("<"), 3480, 780, 315, 315, less);
    s.txt_transfer = b.edit(s.Frame2, "txt_transfer", 3840, 780, 600, 315, true);
    s.Command6 = b.button(s.Frame2, "Command6", QStringLiteral(">"), 4485, 780, 315, 315, more);
    s.Label24 = b.label(s.Frame2, "Label24", QStringLiteral("seconds"), 4890, 825, 900, 255);
}

void buildPictures(Builder& b, QWidget* page, PicturesPage& p)
{
    p.page = page;
    p.Frame3 = b.frame(page, "Frame3", QStringLiteral("Callers pictures"), 120, 50, 5895, 2940);
    p.Label25 = b.label(p.Frame3, "Label25",
                        QStringLiteral("This window allows you to associate pictures with callers. To add a new picture, just click "
                                       "on Add, then enter the telephone number to associate, then select the picture file you "
                                       "wish to see when the caller calls."),
                        120, 270, 5655, 780, true);
    p.Label26 = b.label(p.Frame3, "Label26", QStringLiteral("Telephone number"), 120, 1140, 1700, 255);
    p.txt_phone = b.edit(p.Frame3, "txt_phone", 1860, 1095, 2340, 315, false, QStringLiteral("Enter the telephone number to associate in here"));
    p.Command7 = b.button(p.Frame3, "Command7", QStringLiteral("Add a new picture to the above number"), 120, 1515, 4080, 330,
                          QStringLiteral("Click here to add a callers picture to the above number"));
    p.Command8 = b.button(p.Frame3, "Command8", QStringLiteral("Delete associated picture to above number"), 120, 1905, 4080, 330,
                          QStringLiteral("Click here to delete a picture thats associated to the above number"));
    p.Frame5 = b.frame(p.Frame3, "Frame5", QString(), 4320, 1020, 1455, 1215);
    p.Command9 = b.button(p.Frame5, "Command9", QStringLiteral("<"), 150, 420, 540, 420, QStringLiteral("Click here to go back one picture"));
    p.Command10 = b.button(p.Frame5, "Command10", QStringLiteral(">"), 765, 420, 540, 420, QStringLiteral("Click here to move forward one picture"));
    p.Label35 = b.label(p.Frame3, "Label35",
                        QStringLiteral("Use the < and > buttons to browse through your callers pictures that you have already associated"),
                        120, 2340, 5655, 510, true);
}

void buildAudio(Builder& b, QWidget* page, AudioPage& a)
{
    a.page = page;
    a.Frame4 = b.frame(page, "Frame4", QStringLiteral("Location of audio files"), 60, 50, 5955, 2880);
    struct Row {
        const char* label;
        const char* text;
        const char* box;
        const char* play;
        const char* change;
        QLineEdit** named;
    };
    const Row rows[7] = {
        {"Label30", "Good morning", "txt_morning", "Command18", "Command11", &a.txt_morning},
        {"Label31", "Good afternoon", "txt_afternoon", "Command24", "Command12", &a.txt_afternoon},
        {"Label32", "Good evening", "txt_evening", "Command23", "Command16", &a.txt_evening},
        {"Label33", "Enter your number", "txt_number", "Command22", "Command15", &a.txt_number},
        {"Label29", "Trying to connect you", "txt_connect", "Command21", "Command14", &a.txt_connect},
        {"Label28", "Nobody available message", "txt_nobody", "Command20", "Command13", &a.txt_nobody},
        {"Label34", "Please leave a message", "txt_leavemessage", "Command19", "Command17", &a.txt_leavemessage},
    };
    const double tops[7] = {310, 680, 1040, 1410, 1770, 2130, 2490};
    for (int i = 0; i < 7; ++i) {
        const Row& r = rows[i];
        AudioRow& row = a.rows[size_t(i)];
        row.caption = b.label(a.Frame4, r.label, QLatin1String(r.text), 120, tops[i] + 40, 2010, 255);
        row.path = b.edit(a.Frame4, r.box, 2160, tops[i], 4455 - 2160, 285, true);
        row.play = b.button(a.Frame4, r.play, QStringLiteral("Play"), 4500, tops[i], 495, 255,
                            QStringLiteral("Click here to play the selected wave file"));
        row.change = b.button(a.Frame4, r.change, QStringLiteral("Change"), 5040, tops[i], 735, 255,
                              QStringLiteral("Click here to load a new wave file"));
        *r.named = row.path;
    }
}

void buildAgent(Builder& b, QWidget* page, AgentPage& a)
{
    a.page = page;
    a.Frame8 = b.frame(page, "Frame8", QStringLiteral("MsAgent settings (speaking character)"), 60, 50, 3540, 2940);
    struct Row {
        QCheckBox** box;
        const char* boxName;
        ClickLabel** label;
        const char* labelName;
        const char* text;
        const char* tip;
        double top;
        double height;
    };
    const Row rows[] = {
        {&a.chk_noagent, "chk_noagent", &a.Label46, "Label46", "Do NOT use the MsAgent character (not character at all)",
         "Click here to stop the MsAgent character from loading", 300, 480},
        {&a.chk_balloon, "chk_balloon", &a.Label41, "Label41", "Use a word balloon when speaking",
         "Click here to enable or disable the character word balloon", 840, 255},
        {&a.chk_effects, "chk_effects", &a.Label45, "Label45", "Enable characters sound effects",
         "Click here to enable or disable the characters sound effects", 1170, 255},
        {&a.chk_hide, "chk_hide", &a.Label42, "Label42", "Hide the character when not in use",
         "Click here to make the character hide or show", 1500, 255},
    };
    for (const Row& r : rows) {
        *r.box = b.box(a.Frame8, r.boxName, 120, r.top, QLatin1String(r.tip));
        *r.label = b.label<ClickLabel>(a.Frame8, r.labelName, QLatin1String(r.text), 450, r.top, 3000, r.height, true);
    }
    a.Label43 = b.label(a.Frame8, "Label43", QStringLiteral("Speech volume. 1 is quietest and 10 is the loudest"), 120, 1890, 2970, 480, true);
    a.Command25 = b.button(a.Frame8, "Command25", QStringLiteral("<"), 120, 2430, 360, 315);
    a.txt_vol = b.edit(a.Frame8, "txt_vol", 525, 2430, 600, 315, true);
    a.txt_vol->setText(QStringLiteral("10"));
    a.Command26 = b.button(a.Frame8, "Command26", QStringLiteral(">"), 1170, 2430, 360, 315);

    a.Frame9 = b.frame(page, "Frame9", QStringLiteral("Load a new character"), 3660, 50, 2385, 2940);
    a.Label44 = b.label(a.Frame9, "Label44",
                        QStringLiteral("To load a new MsAgent character, highlight the characters name in the right hand window, "
                                       "then click on the 'Load' button below."),
                        120, 270, 2145, 1020, true);
    a.File1 = b.make<FileListBox>(a.Frame9, "File1", 120, 1320, 2145, 1080);
    a.File1->setPattern(QStringLiteral("*.acs"));
    a.File1->setToolTip(QStringLiteral("Select a new character from this list, then click on the Load button"));
    a.Command27 = b.button(a.Frame9, "Command27", QStringLiteral("Load"), 120, 2475, 2145, 345,
                           QStringLiteral("When you have selected a character from the right hand list, click on the LOAD button"));
}

void buildDirectory(Builder& b, QWidget* page, DirectoryPage& d)
{
    d.page = page;
    d.Frame10 = b.frame(page, "Frame10", QStringLiteral("Telephone directory"), 120, 50, 5895, 2940);
    d.contacts = b.make<QListWidget>(d.Frame10, "contacts", 120, 600, 5655, 2205);
    d.contacts->setSortingEnabled(true);
    d.contacts->setToolTip(QStringLiteral("This is a list of your contacts"));
    d.Command28 = b.button(d.Frame10, "Command28", QStringLiteral("Add new contact"), 120, 280, 1695, 255,
                           QStringLiteral("Click here to add a new entry to the telephone directory"));
    d.Command29 = b.button(d.Frame10, "Command29", QStringLiteral("Delete contact"), 1920, 280, 1695, 255,
                           QStringLiteral("Click here to delete the selected contact"));
}

// Fonts differ from machine to machine: a label whose text does not fit its box gets a smaller size.
void fitText(QLabel* label)
{
    if (label->text().isEmpty())
        return;
    QFont f = label->font();
    const QRect box(QPoint(0, 0), label->size());
    const int flags = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
    while (f.pointSizeF() > 6.0) {
        const QRect need = QFontMetrics(f).boundingRect(box, flags | Qt::AlignLeft | Qt::AlignTop, label->text());
        if (need.width() <= box.width() && need.height() <= box.height())
            break;
        f.setPointSizeF(f.pointSizeF() - 0.5);
    }
    if (f != label->font())
        label->setFont(f);
}

void link(ClickLabel* l, const QColor& c)
{
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    colour(l, c);
    l->setCursor(Qt::PointingHandCursor);
}

void buildAbout(Builder& b, QWidget* page, AboutPage& a)
{
    a.page = page;
    a.Label37 = b.label<ClickLabel>(page, "Label37", QStringLiteral("Click here to visit the 'Orvanto' web site"), 120, 240, 5850, 285);
    link(a.Label37, Qt::red);
    a.Frame7 = b.frame(page, "Frame7", QStringLiteral("Other great software from Draymoor"), 120, 780, 5895, 2160);
    a.Label38 = b.label<ClickLabel>(a.Frame7, "Label38", QStringLiteral("Fenwick Clock - an alarm clock for your desktop"), 240, 420, 5415, 285);
    a.Label39 = b.label<ClickLabel>(a.Frame7, "Label39", QStringLiteral("Tallow Mail - tells you when new e-mail arrives"), 240, 960, 5415, 285);
    a.Label40 = b.label<ClickLabel>(a.Frame7, "Label40", QStringLiteral("Quill Notes - sticky notes that never get lost"), 240, 1500, 5415, 285);
    for (ClickLabel* l : {a.Label38, a.Label39, a.Label40})
        link(l, QColor(0, 0, 128));
}

} // namespace

MainWindowControls buildMainWindowControls(QWidget* form, const Twips& twips, const QString& programFolder)
{
    Builder b(twips, platform::Files::join(programFolder, QStringLiteral("skin")));
    MainWindowControls c;
    // The window's own font, small like a classic dialog font, so the pages hold their texts.
    QFont base = form->font();
    base.setPointSizeF(8);
    form->setFont(base);
    buildStrip(b, form, c.strip);

    c.SSTab1 = b.make<QTabWidget>(form, "SSTab1", 0, 2640, 7380, 3495);
    c.SSTab1->setUsesScrollButtons(false);
    c.SSTab1->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 3px; }"));
    buildCalls(b, b.page(c.SSTab1, kTabCaptions[0]), c.calls);
    buildSettings1(b, b.page(c.SSTab1, kTabCaptions[1]), c.settings1);
    buildSettings2(b, b.page(c.SSTab1, kTabCaptions[2]), c.settings2);
    buildPictures(b, b.page(c.SSTab1, kTabCaptions[3]), c.pictures);
    buildAudio(b, b.page(c.SSTab1, kTabCaptions[4]), c.audio);
    buildAgent(b, b.page(c.SSTab1, kTabCaptions[5]), c.agent);
    buildDirectory(b, b.page(c.SSTab1, kTabCaptions[6]), c.directory);
    buildAbout(b, b.page(c.SSTab1, kTabCaptions[7]), c.about);

    // Everything on the strip lies in front of the skin picture.
    c.strip.Image5->lower();
    for (QLabel* label : form->findChildren<QLabel*>())
        fitText(label);
    return c;
}

} // namespace shell
