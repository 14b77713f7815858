/*
 * Builds the widgets of the main window at fixed places given in twips and hands back a struct of
 * pointers to them. buildMainWindowControls sets the window font, fills the strip, adds the tab
 * widget and then runs one build function per page, each filling its own part of the struct
 * through a shared Builder. The Builder carries the twips conversion and the skin folder. Qt's
 * parent chain owns the widgets, so the pointers are valid as long as the window passed in.
 * Stacking order and text fitting come last because they depend on the finished widgets and their
 * fonts. No signals are connected here.
 */
#include "shell/MainWindowLayout.h"

#include "platform/Files.h"

#include <QFont>
#include <QFontMetrics>
#include <QPixmap>

namespace shell {

namespace {

// Wraps the create, name, place and decorate steps, so that the build functions read as tables of
// positions. Coordinates count from the top left corner of the direct parent: a control inside a
// group box is placed relative to that box, not to the page.
class Builder {
public:
    // Keeps its own copies of the conversion and the folder, so neither argument has to outlive
    // the call.
    Builder(const Twips& twips, QString skinFolder) : m_tw(twips), m_skin(std::move(skinFolder)) {}

    // Every widget placed by position goes through here; the tab pages, which the tab widget
    // sizes, come from page() instead. W needs a constructor that takes just the parent.
    template <class W>
    W* make(QWidget* parent, const char* name, double l, double t, double w, double h)
    {
        // The parent deletes the widget, so callers keep plain pointers and must not delete them.
        // A widget created under a parent that is already visible stays hidden until it is shown,
        // so the controls should be built before the window appears.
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

    // Without a tip the tooltip is left unset, as for the two volume buttons. Qt reads an
    // ampersand in a button text as a shortcut marker, so a literal one has to be doubled.
    template <class B = QPushButton>
    B* button(QWidget* parent, const char* name, const QString& text, double l, double t, double w, double h, const QString& tip = {})
    {
        auto* b = make<B>(parent, name, l, t, w, h);
        b->setText(text);
        if (!tip.isEmpty())
            b->setToolTip(tip);
        return b;
    }

    // A bare square of 255 twips without a caption. The words beside it are a separate ClickLabel,
    // which lets them wrap and be clicked on their own.
    template <class C = QCheckBox>
    C* box(QWidget* parent, const char* name, double l, double t, const QString& tip)
    {
        auto* c = make<C>(parent, name, l, t, 255, 255);
        c->setToolTip(tip);
        return c;
    }

    // A locked box refuses typing but still takes setText from the program, and its text can be
    // selected and copied.
    QLineEdit* edit(QWidget* parent, const char* name, double l, double t, double w, double h, bool locked, const QString& tip = {})
    {
        auto* e = make<QLineEdit>(parent, name, l, t, w, h);
        e->setReadOnly(locked);
        if (!tip.isEmpty())
            e->setToolTip(tip);
        return e;
    }

    // The title is drawn inside the rectangle given here, so children need a y that clears it;
    // those below start at 270 twips or lower.
    QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, double l, double t, double w, double h)
    {
        auto* f = make<QGroupBox>(parent, name, l, t, w, h);
        f->setTitle(caption);
        return f;
    }

    // The picture is not scaled: it is drawn at its own size from the top left corner, and
    // whatever exceeds the box is cut off. A replacement skin picture therefore has to match the
    // box.
    QLabel* picture(QWidget* parent, const char* name, const char* file, double l, double t, double w, double h)
    {
        auto* p = make<QLabel>(parent, name, l, t, w, h);
        load(p, file);
        p->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return p;
    }

    // The same picture with a tooltip; it relies on the overload above for loading and alignment.
    QLabel* picture(QWidget* parent, const char* name, const char* file, double l, double t, double w, double h, const QString& tip)
    {
        QLabel* p = picture(parent, name, file, l, t, w, h);
        p->setToolTip(tip);
        return p;
    }

    // Builds a ClickLabel where picture() builds a plain QLabel, and adds the hand cursor. The
    // alignment stays at QLabel's default, which centres vertically, so a picture of another
    // height than its box sits in the middle and not at the top.
    ClickLabel* clickPicture(QWidget* parent, const char* name, const char* file, double l, double t, double w, double h, const QString& tip)
    {
        auto* p = make<ClickLabel>(parent, name, l, t, w, h);
        load(p, file);
        p->setToolTip(tip);
        p->setCursor(Qt::PointingHandCursor);
        return p;
    }

    // Puts a skin file on a label. Failure is silent by design of the checks below: if no file is
    // found or Qt can't read it, the label stays blank but keeps its size and tooltip, and the
    // window still builds.
    void load(QLabel* target, const char* file)
    {
        // An empty name asks for no picture. The test reads the first character, so the pointer
        // itself must not be null.
        if (!*file)
            return;
        const auto path = platform::Files::findExisting(platform::Files::join(m_skin, QLatin1String(file)));
        QPixmap pix;
        if (path && pix.load(*path))
            target->setPixmap(pix);
    }

    // Appends a tab, so the order of the calls decides the tab indexes. The page is created
    // without a parent because addTab takes ownership and puts it inside the tab widget, which
    // also sets its size.
    QWidget* page(QTabWidget* tabs, const char* name, const char* caption)
    {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        tabs->addTab(w, QLatin1String(caption));
        return w;
    }

private:
    Twips m_tw;
    QString m_skin;
};

// If the family is not installed, Qt substitutes another with different letter widths. That is one
// reason why fitText runs over the labels at the end.
QFont font(const char* family, double points, bool bold = false)
{
    QFont f{QLatin1String(family)};
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Changes one role in a copy of the widget's palette and leaves the others as they were.
// WindowText is the role a QLabel draws its text with; edit boxes use Text instead, so this has no
// effect on what they show.
void colour(QWidget* w, const QColor& text)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, text);
    w->setPalette(p);
}

// The strip's widgets are all direct children of the window and siblings of the skin picture, not
// its children. Their coordinates are thus window coordinates, and whether they can be seen over
// the picture depends on the stacking order.
void buildStrip(Builder& b, QWidget* form, StripControls& s)
{
    // The picture is as wide as the window, 6150, and 2610 high. The tab widget begins at 2640,
    // and the shrunk window height of 2590 ends above it, which is how shrinking hides the pages.
    s.skinPicture = b.picture(form, "skinPicture", "strip.png", 0, 0, 6150, 2610, QStringLiteral("Orvanto from Draymoor"));
    s.logoPicture = b.picture(form, "logoPicture", "logo.png", 3450, 240, 1335, 1455, QStringLiteral("This is Orvanto from Draymoor"));
    s.menuPicture = b.clickPicture(form, "menuPicture", "menu.png", 4860, 150, 615, 210, QStringLiteral("Click here to show or hide the menus"));
    s.minimisePicture = b.clickPicture(form, "minimisePicture", "minimise.png", 5510, 150, 240, 210, QStringLiteral("Click here to minimise this window"));
    s.exitPicture = b.clickPicture(form, "exitPicture", "exit.png", 5760, 150, 225, 210, QStringLiteral("Click here to exit this program"));

    // Status lamps, top to bottom, each beside its caption.
    struct Lamp {
        // Address of the field in StripControls, so that the loop can store the new widget
        // straight into it.
        QLabel** lamp;
        const char* lampName;
        QLabel** caption;
        const char* captionName;
        const char* text;
    };
    const Lamp lamps[] = {
        {&s.monitoringLamp, "monitoringLamp", &s.monitoringLabel, "monitoringLabel", "Monitoring line"},
        {&s.recordingLamp, "recordingLamp", &s.recordingLabel, "recordingLabel", "Recording the line"},
        {&s.playingLamp, "playingLamp", &s.playingLabel, "playingLabel", "Playing message to caller"},
        {&s.keypressLamp, "keypressLamp", &s.keypressLabel, "keypressLabel", "Keypress detected"},
        {&s.modemActivityLamp, "modemActivityLamp", &s.modemActivityLabel, "modemActivityLabel", "Modem activity detected"},
    };
    // Rows start at 330 and step by 255: 330, 585, 840, 1095, 1350. The last caption ends at 1590,
    // clear of the counters at 1700; a sixth row would run to 1845 and cover their captions.
    double top = 330;
    // The lamp sits 15 twips below the top of its caption. It is hidden explicitly, because Qt
    // would otherwise show it together with the window; the caption stays visible.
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
    // Bold marks the words that can be clicked, in contrast to the plain counter captions.
    const QFont action = font("MS Sans Serif", 9.75, true);
    s.newMessagesLabel = b.label(form, "newMessagesLabel", QStringLiteral("New Messages"), 240, 1700, 1410, 285);
    // The tens box spans 240 to 480 and the units box starts at 480, so the two digits touch and
    // read as one number. The other two counters repeat this at 2520 and 4680; moving one box
    // means moving its partner.
    s.newMessagesTensPicture = b.picture(form, "newMessagesTensPicture", "", 240, 2040, 240, 360);
    s.newMessagesUnitsPicture = b.picture(form, "newMessagesUnitsPicture", "", 480, 2040, 240, 360);
    s.playNewMessagesLink = b.label<ClickLabel>(form, "playNewMessagesLink", QStringLiteral("Play"), 840, 2160, 480, 240);
    s.playNewMessagesLink->setToolTip(QStringLiteral("Click here to play any new messages that are showing"));
    s.oldMessagesLabel = b.label(form, "oldMessagesLabel", QStringLiteral("Old Messages"), 2520, 1700, 1305, 285);
    s.oldMessagesTensPicture = b.picture(form, "oldMessagesTensPicture", "", 2520, 2040, 240, 360);
    s.oldMessagesUnitsPicture = b.picture(form, "oldMessagesUnitsPicture", "", 2760, 2040, 240, 360);
    s.playOldMessagesLink = b.label<ClickLabel>(form, "playOldMessagesLink", QStringLiteral("Play"), 3120, 2160, 480, 240);
    s.playOldMessagesLink->setToolTip(QStringLiteral("Click here to play any old messages that are showing"));
    s.newCallsLabel = b.label(form, "newCallsLabel", QStringLiteral("New Calls"), 4680, 1700, 960, 285);
    s.newCallsTensPicture = b.picture(form, "newCallsTensPicture", "", 4680, 2040, 240, 360);
    s.newCallsUnitsPicture = b.picture(form, "newCallsUnitsPicture", "", 4920, 2040, 240, 360);
    s.resetNewCallsLink = b.label<ClickLabel>(form, "resetNewCallsLink", QStringLiteral("Reset"), 5280, 2160, 630, 240);
    s.resetNewCallsLink->setToolTip(QStringLiteral("Click here to reset the new calls indicator"));
    for (QLabel* l : {s.newMessagesLabel, s.oldMessagesLabel, s.newCallsLabel}) {
        l->setFont(caption);
        colour(l, Qt::white);
    }
    for (QLabel* l : {static_cast<QLabel*>(s.playNewMessagesLink), static_cast<QLabel*>(s.playOldMessagesLink)}) {
        l->setFont(action);
        colour(l, Qt::yellow);
    }
    s.resetNewCallsLink->setFont(action);
    colour(s.resetNewCallsLink, Qt::red);
    for (QLabel* l : {static_cast<QLabel*>(s.playNewMessagesLink), static_cast<QLabel*>(s.playOldMessagesLink), static_cast<QLabel*>(s.resetNewCallsLink)})
        l->setCursor(Qt::PointingHandCursor);

    // Serves as a holder for the picture and is not meant to be seen. Hidden explicitly, it stays
    // so when the window is shown, while its pixmap can still be read.
    s.iconPicture = b.picture(form, "iconPicture", "orvanto.png", 0, 0, 480, 480);
    s.iconPicture->hide();
}

// The box ends at 3015 twips down the page, so little height is left under it.
void buildCalls(Builder& b, QWidget* page, CallsPage& c)
{
    c.page = page;
    c.recentCallsLabel = b.label(page, "recentCallsLabel", QStringLiteral("Recent calls"), 120, 120, 2000, 285);
    c.resetCallsButton = b.button(page, "resetCallsButton", QStringLiteral("Reset"), 5010, 120, 975, 255,
                          QStringLiteral("Click here to reset the incoming calls list"));
    c.recentCallsBox = b.make<QPlainTextEdit>(page, "recentCallsBox", 120, 480, 5850, 2535);
    c.recentCallsBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c.recentCallsBox->setFont(font("Times New Roman", 11.25));
    c.recentCallsBox->setToolTip(QStringLiteral("This is a list of your incoming calls"));
    // Background and text colour are fixed as a pair. Setting just one could leave the text
    // unreadable under a desktop theme that supplies the other, such as light text on the white
    // base.
    QPalette p = c.recentCallsBox->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    c.recentCallsBox->setPalette(p);
}

// The two answering options have long explanations, so their labels wrap and get 600 and 990 twips
// of height; the boxes stay level with the first line.
void buildSettings1(Builder& b, QWidget* page, Settings1Page& s)
{
    s.page = page;
    s.answerAllCallsCheck = b.box<ReleaseCheckBox>(page, "answerAllCallsCheck", 120, 150,
                                            QStringLiteral("Click here to enable or disable the answer all calls feature."));
    s.answerAllCallsLink = b.label<ClickLabel>(page, "answerAllCallsLink",
                                   QStringLiteral("Answer all calls to this line. If you don't select this option, then ONLY withheld, "
                                                  "unavailable or non caller ID calls will be answered."),
                                   480, 150, 5550, 600, true);
    s.answeringMachineCheck = b.box(page, "answeringMachineCheck", 120, 840, QStringLiteral("Function as a normal answering machine."));
    s.answeringMachineLink = b.label<ClickLabel>(page, "answeringMachineLink",
                                   QStringLiteral("Function as an answering machine. Normally, this program will try to connect ALL "
                                                  "answered calls to you.  Selecting this option will allow all caller ID calls (ones "
                                                  "with caller ID numbers) to leave a message without being transferred"),
                                   480, 840, 5550, 990, true);
    s.startWithSessionCheck = b.box(page, "startWithSessionCheck", 120, 1920, QStringLiteral("Click here to enable or disable the load with windows feature"));
    s.startWithSessionLink = b.label<ClickLabel>(page, "startWithSessionLink", QStringLiteral("Start 'Orvanto' when windows loads"), 480, 1920, 5550, 255);
    s.lineDeviceCombo = b.make<QComboBox>(page, "lineDeviceCombo", 120, 2340, 5850, 315);
    // Must come before setEditText, which has no effect on a combo box that is not editable.
    s.lineDeviceCombo->setEditable(true);
    // Text typed by the user is not added to the list when Enter is pressed. The list thus keeps
    // matching the line devices in order, and an index still identifies a device.
    s.lineDeviceCombo->setInsertPolicy(QComboBox::NoInsert);
    // The prompt is edit text and not a list entry, so it takes up no index.
    s.lineDeviceCombo->setEditText(QStringLiteral("Please select a modem from this list"));
    s.lineDeviceCombo->setToolTip(QStringLiteral("Select the modem you wish to use from this list. The modem will be initialised after selection"));
    s.lineInUseLabel = b.label(page, "lineInUseLabel", QStringLiteral("This modem is currently in use on line 1"), 120, 2730, 5850, 255);
    // Shares the row of lineInUseLabel and lies over its right end, which does not matter while it
    // is hidden.
    s.startButton = b.button(page, "startButton", QStringLiteral("START"), 4800, 2730, 1095, 255);
    s.startButton->hide();
}

// The two groups are filled differently: the four interrogation options come from a table, the two
// delay rows are written out.
void buildSettings2(Builder& b, QWidget* page, Settings2Page& s)
{
    s.page = page;
    s.interrogationGroup = b.frame(page, "interrogationGroup", QStringLiteral("Caller Interrogation"), 120, 50, 5895, 1530);
    struct Row {
        // Points at the field to fill, as in the lamp table.
        QCheckBox** box;
        const char* boxName;
        ClickLabel** label;
        const char* labelName;
        const char* text;
        const char* tip;
    };
    const Row rows[] = {
        {&s.interrogateWithheldCheck, "interrogateWithheldCheck", &s.interrogateWithheldLink, "interrogateWithheldLink", "Interrogate withheld callers", "Enabling this will interrogate withheld callers"},
        {&s.interrogateUnavailableCheck, "interrogateUnavailableCheck", &s.interrogateUnavailableLink, "interrogateUnavailableLink", "Interrogate out of area/unavailable callers",
         "Enabling this will interrogate unavailable callers"},
        {&s.interrogateNoCallerIdCheck, "interrogateNoCallerIdCheck", &s.interrogateNoCallerIdLink, "interrogateNoCallerIdLink", "Interrogate callers when no caller ID is recieved.",
         "Enabling this will interrogate any calls that dont have caller ID data"},
        {&s.interrogateAllCheck, "interrogateAllCheck", &s.interrogateAllLink, "interrogateAllLink", "Interrogate all callers, with or without caller ID",
         "Enabling this will interrogate ALL callers to this line"},
    };
    // Four rows at 330, 615, 900 and 1185. The last ends at 1440, inside the group's height of
    // 1530, so a fifth row needs a taller group and the delays group moved down.
    double top = 330;
    for (const Row& r : rows) {
        *r.box = b.box(s.interrogationGroup, r.boxName, 120, top, QLatin1String(r.tip));
        *r.label = b.label<ClickLabel>(s.interrogationGroup, r.labelName, QLatin1String(r.text), 480, top, 5300, 255);
        // The step of 285 leaves 30 twips between rows that are 255 high.
        top += 285;
    }

    s.delaysGroup = b.frame(page, "delaysGroup", QStringLiteral("Answer and transfer delays"), 120, 1680, 5895, 1260);
    const QString less = QStringLiteral("Click here to decrease the ammount of rings before answer");
    const QString more = QStringLiteral("Click here to increase the ammount of rings before answer");
    // Both delay rows use the same columns, with the buttons at 3480 and 4485 around the box at
    // 3840, and lie 420 apart. The labels start 45 lower than the boxes, 405 against 360, to bring
    // their text level with the text in the boxes.
    s.answerAfterLabel = b.label(s.delaysGroup, "answerAfterLabel", QStringLiteral("Answer all calls after"), 120, 405, 3300, 255);
    s.fewerRingsButton = b.button(s.delaysGroup, "fewerRingsButton", QStringLiteral("<"), 3480, 360, 315, 315, less);
    // Locked, so the number can't be typed and whoever reads it need not expect free text from the
    // user. It starts empty here.
    s.ringsBox = b.edit(s.delaysGroup, "ringsBox", 3840, 360, 600, 315, true);
    s.moreRingsButton = b.button(s.delaysGroup, "moreRingsButton", QStringLiteral(">"), 4485, 360, 315, 315, more);
    s.ringsLabel = b.label(s.delaysGroup, "ringsLabel", QStringLiteral("rings"), 4890, 405, 900, 255);
    s.transferForLabel = b.label(s.delaysGroup, "transferForLabel", QStringLiteral("Try to transfer interrogated calls for"), 120, 825, 3300, 255);
    s.shorterTransferButton = b.button(s.delaysGroup, "shorterTransferButton", QStringLiteral("<"), 3480, 780, 315, 315, less);
    s.transferSecondsBox = b.edit(s.delaysGroup, "transferSecondsBox", 3840, 780, 600, 315, true);
    s.longerTransferButton = b.button(s.delaysGroup, "longerTransferButton", QStringLiteral(">"), 4485, 780, 315, 315, more);
    s.secondsLabel = b.label(s.delaysGroup, "secondsLabel", QStringLiteral("seconds"), 4890, 825, 900, 255);
}

// Everything sits in one group, with a second group nested in it for browsing.
void buildPictures(Builder& b, QWidget* page, PicturesPage& p)
{
    p.page = page;
    p.callerPicturesGroup = b.frame(page, "callerPicturesGroup", QStringLiteral("Callers pictures"), 120, 50, 5895, 2940);
    p.picturesHelpLabel = b.label(p.callerPicturesGroup, "picturesHelpLabel",
                        QStringLiteral("This window allows you to associate pictures with callers. To add a new picture, just click "
                                       "on Add, then enter the telephone number to associate, then select the picture file you "
                                       "wish to see when the caller calls."),
                        120, 270, 5655, 780, true);
    p.phoneNumberLabel = b.label(p.callerPicturesGroup, "phoneNumberLabel", QStringLiteral("Telephone number"), 120, 1140, 1700, 255);
    // The one edit box in this window that accepts typing, so its content can be anything,
    // including nothing, and has to be checked where it is used.
    p.phoneNumberBox = b.edit(p.callerPicturesGroup, "phoneNumberBox", 1860, 1095, 2340, 315, false, QStringLiteral("Enter the telephone number to associate in here"));
    p.addPictureButton = b.button(p.callerPicturesGroup, "addPictureButton", QStringLiteral("Add a new picture to the above number"), 120, 1515, 4080, 330,
                          QStringLiteral("Click here to add a callers picture to the above number"));
    p.deletePictureButton = b.button(p.callerPicturesGroup, "deletePictureButton", QStringLiteral("Delete associated picture to above number"), 120, 1905, 4080, 330,
                          QStringLiteral("Click here to delete a picture thats associated to the above number"));
    // Being nested, this group shifts its children twice: the "<" button at 150 lies at 4470 in
    // the outer group and at 4590 on the page.
    p.browsePicturesGroup = b.frame(p.callerPicturesGroup, "browsePicturesGroup", QString(), 4320, 1020, 1455, 1215);
    p.previousPictureButton = b.button(p.browsePicturesGroup, "previousPictureButton", QStringLiteral("<"), 150, 420, 540, 420, QStringLiteral("Click here to go back one picture"));
    p.nextPictureButton = b.button(p.browsePicturesGroup, "nextPictureButton", QStringLiteral(">"), 765, 420, 540, 420, QStringLiteral("Click here to move forward one picture"));
    p.browsePicturesLabel = b.label(p.callerPicturesGroup, "browsePicturesLabel",
                        QStringLiteral("Use the < and > buttons to browse through your callers pictures that you have already associated"),
                        120, 2340, 5655, 510, true);
}

// Fills both views of the same seven boxes, the rows array and the named fields, so a change made
// through one is seen through the other.
void buildAudio(Builder& b, QWidget* page, AudioPage& a)
{
    a.page = page;
    a.soundFilesGroup = b.frame(page, "soundFilesGroup", QStringLiteral("Location of audio files"), 60, 50, 5955, 2880);
    struct Row {
        const char* label;
        const char* text;
        const char* box;
        const char* play;
        const char* change;
        // The named field of AudioPage that gets the same box as this row.
        QLineEdit** named;
    };
    // The position in this table is the index into AudioPage::rows and must keep the order of
    // settings::keys::kAudioKeys; reordering would attach a path to the wrong sound. The explicit
    // size rejects an eighth entry, but a missing one would compile and leave null pointers that
    // the loop then follows.
    const Row rows[7] = {
        {"morningSoundLabel", "Good morning", "morningSoundBox", "playMorningSoundButton", "changeMorningSoundButton", &a.morningSoundBox},
        {"afternoonSoundLabel", "Good afternoon", "afternoonSoundBox", "playAfternoonSoundButton", "changeAfternoonSoundButton", &a.afternoonSoundBox},
        {"eveningSoundLabel", "Good evening", "eveningSoundBox", "playEveningSoundButton", "changeEveningSoundButton", &a.eveningSoundBox},
        {"enterNumberSoundLabel", "Enter your number", "enterNumberSoundBox", "playEnterNumberSoundButton", "changeEnterNumberSoundButton", &a.enterNumberSoundBox},
        {"connectingSoundLabel", "Trying to connect you", "connectingSoundBox", "playConnectingSoundButton", "changeConnectingSoundButton", &a.connectingSoundBox},
        {"nobodyAvailableSoundLabel", "Nobody available message", "nobodyAvailableSoundBox", "playNobodyAvailableSoundButton", "changeNobodyAvailableSoundButton", &a.nobodyAvailableSoundBox},
        {"leaveMessageSoundLabel", "Please leave a message", "leaveMessageSoundBox", "playLeaveMessageSoundButton", "changeLeaveMessageSoundButton", &a.leaveMessageSoundBox},
    };
    // Listed one by one because the steps are uneven, 370 or 360. The last box ends at 2775,
    // within the group's 2880.
    const double tops[7] = {310, 680, 1040, 1410, 1770, 2130, 2490};
    for (int i = 0; i < 7; ++i) {
        const Row& r = rows[i];
        AudioRow& row = a.rows[size_t(i)];
        row.captionLabel = b.label(a.soundFilesGroup, r.label, QLatin1String(r.text), 120, tops[i] + 40, 2010, 255);
        // The width is written as right edge minus left edge: 4455 - 2160 = 2295, which stops 45
        // twips short of the Play button at 4500. The path is locked, so it can't be edited by
        // hand.
        row.pathBox = b.edit(a.soundFilesGroup, r.box, 2160, tops[i], 4455 - 2160, 285, true);
        row.playButton = b.button(a.soundFilesGroup, r.play, QStringLiteral("Play"), 4500, tops[i], 495, 255,
                            QStringLiteral("Click here to play the selected wave file"));
        row.changeButton = b.button(a.soundFilesGroup, r.change, QStringLiteral("Change"), 5040, tops[i], 735, 255,
                              QStringLiteral("Click here to load a new wave file"));
        *r.named = row.pathBox;
    }
}

// Two groups side by side: the first ends at 3600 and the second starts at 3660.
void buildAgent(Builder& b, QWidget* page, AgentPage& a)
{
    a.page = page;
    a.characterSettingsGroup = b.frame(page, "characterSettingsGroup", QStringLiteral("MsAgent settings (speaking character)"), 60, 50, 3540, 2940);
    struct Row {
        QCheckBox** box;
        const char* boxName;
        ClickLabel** label;
        const char* labelName;
        const char* text;
        const char* tip;
        // Each row has its own top and height, since the first text needs two lines: it runs from
        // 300 to 780 and the next row starts at 840. The other rows are one line high and 330
        // apart.
        double top;
        double height;
    };
    const Row rows[] = {
        {&a.noCharacterCheck, "noCharacterCheck", &a.noCharacterLink, "noCharacterLink", "Do NOT use the MsAgent character (not character at all)",
         "Click here to stop the MsAgent character from loading", 300, 480},
        {&a.balloonCheck, "balloonCheck", &a.balloonLink, "balloonLink", "Use a word balloon when speaking",
         "Click here to enable or disable the character word balloon", 840, 255},
        {&a.soundEffectsCheck, "soundEffectsCheck", &a.soundEffectsLink, "soundEffectsLink", "Enable characters sound effects",
         "Click here to enable or disable the characters sound effects", 1170, 255},
        {&a.hideCharacterCheck, "hideCharacterCheck", &a.hideCharacterLink, "hideCharacterLink", "Hide the character when not in use",
         "Click here to make the character hide or show", 1500, 255},
    };
    for (const Row& r : rows) {
        *r.box = b.box(a.characterSettingsGroup, r.boxName, 120, r.top, QLatin1String(r.tip));
        *r.label = b.label<ClickLabel>(a.characterSettingsGroup, r.labelName, QLatin1String(r.text), 450, r.top, 3000, r.height, true);
    }
    a.volumeLabel = b.label(a.characterSettingsGroup, "volumeLabel", QStringLiteral("Speech volume. 1 is quietest and 10 is the loudest"), 120, 1890, 2970, 480, true);
    a.quieterButton = b.button(a.characterSettingsGroup, "quieterButton", QStringLiteral("<"), 120, 2430, 360, 315);
    a.volumeBox = b.edit(a.characterSettingsGroup, "volumeBox", 525, 2430, 600, 315, true);
    // Starting text, the loudest step of the 1 to 10 scale named in the label above. It is a plain
    // string, so code that changes the volume has to convert it.
    a.volumeBox->setText(QStringLiteral("10"));
    a.louderButton = b.button(a.characterSettingsGroup, "louderButton", QStringLiteral(">"), 1170, 2430, 360, 315);

    a.loadCharacterGroup = b.frame(page, "loadCharacterGroup", QStringLiteral("Load a new character"), 3660, 50, 2385, 2940);
    a.loadCharacterLabel = b.label(a.loadCharacterGroup, "loadCharacterLabel",
                        QStringLiteral("To load a new MsAgent character, highlight the characters name in the right hand window, "
                                       "then click on the 'Load' button below."),
                        120, 270, 2145, 1020, true);
    a.characterFileList = b.make<FileListBox>(a.loadCharacterGroup, "characterFileList", 120, 1320, 2145, 1080);
    a.characterFileList->setPattern(QStringLiteral("*.acs"));
    a.characterFileList->setToolTip(QStringLiteral("Select a new character from this list, then click on the Load button"));
    a.loadCharacterButton = b.button(a.loadCharacterGroup, "loadCharacterButton", QStringLiteral("Load"), 120, 2475, 2145, 345,
                           QStringLiteral("When you have selected a character from the right hand list, click on the LOAD button"));
}

// The list takes up the group below its two buttons, which end at 535 while the list starts at
// 600.
void buildDirectory(Builder& b, QWidget* page, DirectoryPage& d)
{
    d.page = page;
    d.directoryGroup = b.frame(page, "directoryGroup", QStringLiteral("Telephone directory"), 120, 50, 5895, 2940);
    d.contactsList = b.make<QListWidget>(d.directoryGroup, "contactsList", 120, 600, 5655, 2205);
    // The list sorts by text and moves new entries into place, so a row number says nothing about
    // the order of adding and can change with each insertion. Code that maps rows to stored
    // contacts must go by the text or by data on the item.
    d.contactsList->setSortingEnabled(true);
    d.contactsList->setToolTip(QStringLiteral("This is a list of your contacts"));
    d.addContactButton = b.button(d.directoryGroup, "addContactButton", QStringLiteral("Add new contact"), 120, 280, 1695, 255,
                           QStringLiteral("Click here to add a new entry to the telephone directory"));
    d.deleteContactButton = b.button(d.directoryGroup, "deleteContactButton", QStringLiteral("Delete contact"), 1920, 280, 1695, 255,
                           QStringLiteral("Click here to delete the selected contact"));
}

// Fonts differ from machine to machine: a label whose text does not fit its box gets a smaller size.
void fitText(QLabel* label)
{
    // Picture labels have no text and are left alone.
    if (label->text().isEmpty())
        return;
    // Starts from the label's present font, so bold, underline and family survive the shrinking.
    QFont f = label->font();
    // The size is already final, because it was set by setGeometry and no layout changes it later.
    const QRect box(QPoint(0, 0), label->size());
    // With wrapping on, the text is measured broken into lines at the box width, so mostly the
    // height decides; without it, a long text shows up as too wide.
    const int flags = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
    // Sizes above 6 points are measured, in steps of half a point. From 8 the tries are 8, 7.5, 7
    // and 6.5; if none fits, the label gets 6 without another measurement and may still be cut.
    // From 8.25 the last resort is 5.75. A font set in pixels reports -1 here and is left
    // unchanged.
    while (f.pointSizeF() > 6.0) {
        const QRect need = QFontMetrics(f).boundingRect(box, flags | Qt::AlignLeft | Qt::AlignTop, label->text());
        if (need.width() <= box.width() && need.height() <= box.height())
            break;
        f.setPointSizeF(f.pointSizeF() - 0.5);
    }
    // A label that already fits gets no font of its own from this, and so goes on taking its size
    // from the window if it did before.
    if (f != label->font())
        label->setFont(f);
}

// Gives a label the look of a link and does nothing about what a click does. It changes a copy of
// the current font, so the size inherited from the window is kept.
void link(ClickLabel* l, const QColor& c)
{
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    colour(l, c);
    l->setCursor(Qt::PointingHandCursor);
}

// The site link stands directly on the page in red; the three program links sit in a group in dark
// blue.
void buildAbout(Builder& b, QWidget* page, AboutPage& a)
{
    a.page = page;
    a.websiteLink = b.label<ClickLabel>(page, "websiteLink", QStringLiteral("Click here to visit the 'Orvanto' web site"), 120, 240, 5850, 285);
    link(a.websiteLink, Qt::red);
    a.otherProgramsGroup = b.frame(page, "otherProgramsGroup", QStringLiteral("Other great software from Draymoor"), 120, 780, 5895, 2160);
    a.clockProgramLink = b.label<ClickLabel>(a.otherProgramsGroup, "clockProgramLink", QStringLiteral("Fenwick Clock - an alarm clock for your desktop"), 240, 420, 5415, 285);
    a.mailProgramLink = b.label<ClickLabel>(a.otherProgramsGroup, "mailProgramLink", QStringLiteral("Tallow Mail - tells you when new e-mail arrives"), 240, 960, 5415, 285);
    a.notesProgramLink = b.label<ClickLabel>(a.otherProgramsGroup, "notesProgramLink", QStringLiteral("Quill Notes - sticky notes that never get lost"), 240, 1500, 5415, 285);
    for (ClickLabel* l : {a.clockProgramLink, a.mailProgramLink, a.notesProgramLink})
        link(l, QColor(0, 0, 128));
}

} // namespace

// Call it once per window and before the window is shown; a second call would add a second set of
// widgets over the first. The form must not be null. The returned struct holds pointers only, so
// copying it copies no widgets.
MainWindowControls buildMainWindowControls(QWidget* form, const Twips& twips, const QString& programFolder)
{
    Builder b(twips, platform::Files::join(programFolder, QStringLiteral("skin")));
    MainWindowControls c;
    // The window's own font, small like a classic dialog font, so the pages hold their texts.
    QFont base = form->font();
    // Set before anything is built, so that each child takes it over on creation. Widgets given a
    // font of their own, such as the lamp captions, keep that one.
    base.setPointSizeF(8);
    form->setFont(base);
    buildStrip(b, form, c.strip);

    // The top of 2640 plus the height of 3495 gives 6135, the expanded window height; change one
    // and the others must follow. The width goes beyond the window's 6150, so page contents must
    // be kept within the window by their own positions; the furthest right ends at 6045.
    c.pageTabs = b.make<QTabWidget>(form, "pageTabs", 0, 2640, 7380, 3495);
    // Without scroll arrows all tabs stay in one row, and the narrow padding set next keeps that
    // row short.
    c.pageTabs->setUsesScrollButtons(false);
    c.pageTabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 3px; }"));
    // The calls run in tab order, and the index into kTabCaptions has to match the position of the
    // call. Inserting a page in the middle shifts the index of every later tab for code that
    // selects by number.
    buildCalls(b, b.page(c.pageTabs, "callsPage", kTabCaptions[0]), c.calls);
    buildSettings1(b, b.page(c.pageTabs, "settings1Page", kTabCaptions[1]), c.settings1);
    buildSettings2(b, b.page(c.pageTabs, "settings2Page", kTabCaptions[2]), c.settings2);
    buildPictures(b, b.page(c.pageTabs, "picturesPage", kTabCaptions[3]), c.pictures);
    buildAudio(b, b.page(c.pageTabs, "audioPage", kTabCaptions[4]), c.audio);
    buildAgent(b, b.page(c.pageTabs, "agentPage", kTabCaptions[5]), c.agent);
    buildDirectory(b, b.page(c.pageTabs, "directoryPage", kTabCaptions[6]), c.directory);
    buildAbout(b, b.page(c.pageTabs, "aboutPage", kTabCaptions[7]), c.about);

    // Everything on the strip lies in front of the skin picture.
    c.strip.skinPicture->lower();
    // The search goes through all levels, so labels on the tab pages and in the group boxes are
    // found too, ClickLabels included. It has to follow all font changes above, as it measures
    // with the font each label has now. A text set afterwards is not fitted by this pass.
    for (QLabel* label : form->findChildren<QLabel*>())
        fitText(label);
    return c;
}

} // namespace shell
