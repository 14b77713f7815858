// Draws the shipped desktop characters and writes them as *.acs files.
// Usage: QT_QPA_PLATFORM=offscreen make_characters <folder>   (the project's data/characters)
#include "platform/character/CharacterFile.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <functional>

using platform::CharacterFile;

namespace {

// Draws two characters from code and writes each as an encoded character file. A drawing function
// turns a Pose into a picture, build lists poses with their durations for each animation, and
// Builder renders them into images that the frames refer to by index. Both characters go through
// the same build, so they share animations, timing and sounds and differ in drawing, name,
// description and voice. Changing a pose in build therefore changes both, and a new Pose field has
// to be handled in both drawing functions.
constexpr int kSize = 128;

// One drawing of a character.
struct Pose {
    double scale = 1;     // showing and hiding
    double hop = 0;       // pixels up
    double tilt = 0;      // degrees, a nod
    double mouth = 0;     // 0 closed .. 1 wide open
    bool eyesClosed = false;
    bool eyesWide = false;
    bool exclaim = false;
    double leftArm = 200; // degrees from pointing right, counter-clockwise; 200 hangs down-left
    double rightArm = -20;
};

using Painter = std::function<void(QPainter&, const Pose&)>;

// The sine is negated because y grows downwards on the canvas, so larger angles from the right
// lift the hand. With length 22, an angle of 30 puts the hand 19 pixels right of the shoulder and
// 11 above it. The hand is drawn last to cover the end of the line.
void arm(QPainter& p, QPointF shoulder, double degrees, double length, const QColor& color)
{
    const double r = degrees * M_PI / 180;
    const QPointF hand = shoulder + QPointF(std::cos(r) * length, -std::sin(r) * length);
    p.setPen(QPen(color.darker(130), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(shoulder, hand);
    p.setPen(QPen(color.darker(160), 1.5));
    p.setBrush(color);
    p.drawEllipse(hand, 5.5, 5.5);
}

// The badge is placed in the painter's current coordinates, so callers reset the transform first
// to keep its place and size fixed.
void exclamation(QPainter& p, QPointF at)
{
    p.setPen(QPen(QColor(60, 20, 0), 1.5));
    p.setBrush(QColor(255, 200, 30));
    p.drawEllipse(at, 11, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 30, 0));
    p.drawRoundedRect(QRectF(at.x() - 2, at.y() - 7, 4, 9), 2, 2);
    p.drawEllipse(QPointF(at.x(), at.y() + 5.5), 2, 2);
}

// Zarly: a round green creature with two antennae and big eyes.
void drawZarly(QPainter& p, const Pose& s)
{
    const QColor skin(110, 200, 90);
    // These four steps make the point on the ground between the feet the pivot, so growing and
    // tilting leave the feet in place. The last step moves the origin back, which lets the drawing
    // below use plain canvas coordinates. At scale 0.5 the antenna tops at y = 7 land at 118 - 111
    // * 0.5 = 62.5.
    p.translate(64, 118 - s.hop);
    p.scale(s.scale, s.scale);
    p.rotate(s.tilt);
    p.translate(-64, -118);
    // feet
    p.setPen(QPen(skin.darker(170), 1.5));
    p.setBrush(skin.darker(125));
    p.drawEllipse(QRectF(36, 106, 22, 12));
    p.drawEllipse(QRectF(70, 106, 22, 12));
    // antennae
    p.setPen(QPen(skin.darker(160), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(50, 40), QPointF(40, 14));
    p.drawLine(QPointF(78, 40), QPointF(88, 14));
    p.setPen(QPen(QColor(120, 40, 90), 1.5));
    p.setBrush(QColor(240, 90, 170));
    p.drawEllipse(QPointF(40, 13), 6, 6);
    p.drawEllipse(QPointF(88, 13), 6, 6);
    // body
    QRadialGradient g(QPointF(52, 56), 60);
    g.setColorAt(0, skin.lighter(135));
    g.setColorAt(1, skin.darker(115));
    p.setPen(QPen(skin.darker(180), 2));
    p.setBrush(g);
    p.drawEllipse(QRectF(22, 34, 84, 78));
    // The shoulders lie inside the body's outline, so the arms must be drawn after the body or
    // their upper ends would be hidden.
    arm(p, {30, 84}, s.leftArm, 22, skin);
    arm(p, {98, 84}, s.rightArm, 22, skin);
    // eyes
    const double eyeR = s.eyesWide ? 13 : 11;
    for (double x : {50.0, 78.0}) {
        // Closed eyes win over wide ones: the lid line replaces the whole eye.
        if (s.eyesClosed) {
            p.setPen(QPen(QColor(30, 50, 20), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(x - 9, 62), QPointF(x + 9, 62));
            continue;
        }
        p.setPen(QPen(QColor(30, 50, 20), 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x, 62), eyeR, eyeR + 1);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(25, 25, 40));
        // The pupil shrinks while the white grows from 11 to 13, which gives the startled look.
        p.drawEllipse(QPointF(x + 1.5, 63), s.eyesWide ? 4.5 : 5.5, s.eyesWide ? 4.5 : 6);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x + 3.5, 60), 1.8, 1.8);
    }
    // mouth
    p.setPen(QPen(QColor(60, 20, 20), 2, Qt::SolidLine, Qt::RoundCap));
    // An almost closed mouth becomes a smile line instead of a thin ellipse. Above the limit the
    // height is 4 + 12 * mouth, so 0.2 gives 6.4 and 1 gives 16.
    if (s.mouth <= 0.05) {
        QPainterPath smile;
        smile.moveTo(52, 86);
        smile.quadTo(64, 96, 76, 86);
        p.setBrush(Qt::NoBrush);
        p.drawPath(smile);
    } else {
        p.setBrush(QColor(150, 30, 50));
        p.drawEllipse(QRectF(56, 84, 16, 4 + 12 * s.mouth));
    }
    // Without the reset the badge would hop, tilt and shrink with the body.
    p.resetTransform();
    if (s.exclaim)
        exclamation(p, {112, 18});
}

// Tobin: a small blue robot with a square head, a lamp on top and round lamp eyes.
void drawTobin(QPainter& p, const Pose& s)
{
    const QColor metal(90, 140, 220);
    // The pivot is at y = 120 here because the robot's legs end there, two pixels lower than the
    // other character's feet.
    p.translate(64, 120 - s.hop);
    p.scale(s.scale, s.scale);
    p.rotate(s.tilt);
    p.translate(-64, -120);
    // legs and body
    p.setPen(QPen(metal.darker(180), 1.5));
    p.setBrush(metal.darker(140));
    p.drawRoundedRect(QRectF(44, 104, 14, 16), 3, 3);
    p.drawRoundedRect(QRectF(70, 104, 14, 16), 3, 3);
    QLinearGradient body(0, 72, 0, 108);
    body.setColorAt(0, metal.lighter(120));
    body.setColorAt(1, metal.darker(120));
    p.setBrush(body);
    p.setPen(QPen(metal.darker(200), 2));
    p.drawRoundedRect(QRectF(32, 72, 64, 36), 8, 8);
    p.setBrush(QColor(250, 210, 60));
    p.drawEllipse(QPointF(64, 90), 6, 6);
    arm(p, {34, 84}, s.leftArm, 22, metal.darker(110));
    arm(p, {94, 84}, s.rightArm, 22, metal.darker(110));
    // head
    p.setPen(QPen(metal.darker(200), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(64, 22), QPointF(64, 12));
    p.setBrush(QColor(255, 90, 70));
    p.setPen(QPen(QColor(120, 30, 20), 1.5));
    p.drawEllipse(QPointF(64, 10), 5, 5);
    QLinearGradient head(0, 22, 0, 70);
    head.setColorAt(0, metal.lighter(140));
    head.setColorAt(1, metal);
    p.setBrush(head);
    p.setPen(QPen(metal.darker(200), 2));
    p.drawRoundedRect(QRectF(28, 22, 72, 48), 12, 12);
    // eyes
    for (double x : {50.0, 78.0}) {
        if (s.eyesClosed) {
            p.setPen(QPen(QColor(20, 30, 60), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(x - 8, 42), QPointF(x + 8, 42));
            continue;
        }
        const double r = s.eyesWide ? 11 : 9;
        p.setPen(QPen(QColor(20, 30, 60), 2));
        p.setBrush(QColor(20, 30, 60));
        p.drawEllipse(QPointF(x, 42), r, r);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 240, 255));
        // The lit part keeps a dark rim of four pixels at either eye size: radius 5 inside 9, or 7
        // inside 11.
        p.drawEllipse(QPointF(x, 42), r - 4, r - 4);
    }
    // mouth grille
    p.setPen(QPen(QColor(20, 30, 60), 1.5));
    p.setBrush(QColor(30, 40, 70));
    // The grille is centred on y = 58, so it opens both up and down. Fully open it is 13 high and
    // spans 51.5 to 64.5, still above the head's lower edge at 70.
    const double h = 4 + 9 * s.mouth;
    p.drawRoundedRect(QRectF(50, 58 - h / 2, 28, h), 2, 2);
    p.resetTransform();
    if (s.exclaim)
        exclamation(p, {112, 16});
}

// Collects one character's images and animations. The image list is shared by all its animations,
// and frames hold positions in it, so images may be appended but not reordered or removed.
class Builder {
public:
    Builder(Painter painter) : m_painter(std::move(painter)) {}

    // Renders the pose and compares the pixels with every stored image, returning the index of a
    // match or of the newly added picture. Poses that differ in their fields still share an image
    // if they look the same.
    int image(const Pose& pose)
    {
        QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        m_painter(p, pose);
        // Painting has to be finished before the image is compared and stored.
        p.end();
        // The same drawing is stored once.
        for (int i = 0; i < m_file.images.size(); ++i)
            if (m_file.images[i] == img)
                return i;
        m_file.images.push_back(img);
        return int(m_file.images.size() - 1);
    }
    // Renders the frames in order, each with its duration in milliseconds. Using a name again
    // replaces the earlier animation, but the images it added stay in the file.
    void animation(const QString& name, const std::vector<std::pair<Pose, int>>& frames,
                   std::optional<CharacterFile::Sound> sound = std::nullopt)
    {
        CharacterFile::Animation a;
        for (const auto& [pose, ms] : frames)
            a.frames.push_back({image(pose), ms});
        a.sound = std::move(sound);
        m_file.animations[name] = a;
    }
    CharacterFile& file() { return m_file; }

private:
    Painter m_painter;
    CharacterFile m_file;
};

// Short tones for the sound effects: frequencies glide from f0 to f1, with a soft decay.
CharacterFile::Sound tone(std::initializer_list<std::tuple<double, double, int>> parts)
{
    constexpr int rate = 22050;
    QByteArray pcm;
    for (const auto& [f0, f1, ms] : parts) {
        // A part of 180 ms gives 22050 * 180 / 1000 = 3969 samples.
        const int n = rate * ms / 1000;
        double phase = 0;
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / n;
            // Adding up the phase step by step keeps the wave continuous while the frequency
            // glides from f0 to f1.
            phase += 2 * M_PI * (f0 + (f1 - f0) * t) / rate;
            // The first 200 samples, about 9 ms, ramp up from zero, and the power curve falls back
            // to zero at the end, being about 0.35 halfway. This avoids clicks at the start, at
            // the end and where two parts meet.
            const double env = std::min(1.0, i / 200.0) * std::pow(1 - t, 1.5);
            const qint16 v = qint16(std::sin(phase) * env * 9000);
            char b[2];
            // The bytes are stored low byte first whatever the byte order of the machine running
            // the tool.
            qToLittleEndian(v, b);
            pcm.append(b, 2);
        }
    }
    return {rate, pcm};
}

CharacterFile build(const QString& name, const QString& description, Painter painter, CharacterFile::Voice voice)
{
    Builder b(std::move(painter));
    const Pose rest;
    // Going first makes the resting picture image 0, which later frames in the same pose reuse.
    b.animation(CharacterFile::kRestPose, {{rest, 100}});

    std::vector<std::pair<Pose, int>> showing, hiding;
    for (int i = 1; i <= 8; ++i) {
        Pose s = rest;
        // The figure grows from an eighth to full size, and its eyes open from the sixth frame on.
        // The eighth frame equals the resting pose.
        s.scale = i / 8.0;
        s.eyesClosed = i < 6;
        showing.push_back({s, 55});
        Pose h = rest;
        // The last step would come to scale 0, so the lower limit keeps a tiny figure visible in
        // the final frame.
        h.scale = std::max(0.12, 1 - i / 8.0);
        h.eyesClosed = i > 2;
        hiding.push_back({h, 55});
    }
    b.animation(CharacterFile::kShowing, showing, tone({{400, 900, 300}}));
    b.animation(CharacterFile::kHiding, hiding, tone({{900, 350, 300}}));

    Pose blink = rest;
    blink.eyesClosed = true;
    b.animation(CharacterFile::kIdle, {{blink, 140}, {rest, 400}, {blink, 120}, {rest, 100}});

    std::vector<std::pair<Pose, int>> speaking;
    // The uneven openings look like speech rather than a steady beat. All of them are above 0.05,
    // so the smile does not flash up between syllables.
    for (double m : {0.2, 0.7, 1.0, 0.5, 0.1, 0.6, 0.9, 0.3}) {
        Pose s = rest;
        s.mouth = m;
        speaking.push_back({s, 90});
    }
    b.animation(CharacterFile::kSpeaking, speaking);

    std::vector<std::pair<Pose, int>> alert;
    for (int i = 0; i < 10; ++i) {
        Pose s = rest;
        s.eyesWide = true;
        s.exclaim = true;
        // The ten frames alternate between two pictures, hopped and grounded, so they add only two
        // images.
        s.hop = (i % 2 == 0) ? 5 : 0;
        s.leftArm = 150;
        s.rightArm = 30;
        alert.push_back({s, 100});
    }
    // Ending on the resting pose keeps the character from stopping with its arms up and the badge
    // showing.
    alert.push_back({rest, 100});
    b.animation(QStringLiteral("Alert"), alert, tone({{880, 880, 180}, {1320, 1320, 260}}));

    std::vector<std::pair<Pose, int>> nod;
    // Two nods in a row, with the eyes shut only at the lowest point, 9 degrees. The zeros reuse
    // the resting picture.
    for (double t : {4.0, 9.0, 4.0, 0.0, 5.0, 9.0, 4.0, 0.0}) {
        Pose s = rest;
        s.tilt = t;
        s.eyesClosed = t > 8;
        nod.push_back({s, 90});
    }
    b.animation(QStringLiteral("Acknowledge"), nod);

    std::vector<std::pair<Pose, int>> announce;
    for (double f : {0.3, 0.7, 1.0, 1.0, 1.0, 1.0, 0.7, 0.3}) {
        Pose s = rest;
        // As f goes from 0 to 1 the left arm swings from 200 to 50 degrees and the right from -20
        // to 130, so both hands come up and inwards.
        s.leftArm = 200 - 150 * f;
        s.rightArm = -20 + 150 * f;
        // The exact comparison works because f is taken unchanged from the list. The mouth opens
        // wide only while the arms are fully raised.
        s.mouth = f == 1.0 ? 0.8 : 0.2;
        announce.push_back({s, 110});
    }
    b.animation(QStringLiteral("Announce"), announce);

    std::vector<std::pair<Pose, int>> cheer;
    for (int i = 0; i < 10; ++i) {
        Pose s = rest;
        // The arms swing between 120 and 135 degrees on the left and 60 and 45 on the right,
        // mirroring each other in time with the hops.
        s.leftArm = 120 + (i % 2) * 15;
        s.rightArm = 60 - (i % 2) * 15;
        s.hop = (i % 2) ? 5 : 1;
        s.mouth = 0.6;
        cheer.push_back({s, 100});
    }
    cheer.push_back({rest, 100});
    b.animation(QStringLiteral("Congratulate"), cheer, tone({{523, 523, 120}, {659, 659, 120}, {784, 784, 220}}));

    for (const auto& [animName, target] : {std::pair{QStringLiteral("GestureDown"), -70.0}, std::pair{QStringLiteral("GestureUp"), 70.0}}) {
        std::vector<std::pair<Pose, int>> gesture;
        for (double f : {0.33, 0.66, 1.0, 1.0, 1.0, 1.0, 0.5, 0.0}) {
            Pose s = rest;
            // The arm moves from its resting -20 towards the target: at f = 1 the sum gives
            // exactly -70 or 70, and the final 0 brings it back to rest.
            s.rightArm = -20 + (target + 20) * f;
            s.eyesWide = f == 1.0;
            gesture.push_back({s, 110});
        }
        b.animation(animName, gesture);
    }

    // This is a reference into the local Builder; returning by value copies the finished file out
    // before the Builder is destroyed.
    CharacterFile& f = b.file();
    f.name = name;
    f.description = description;
    f.width = kSize;
    f.height = kSize;
    f.voice = voice;
    return f;
}

// An existing file is overwritten. Encoding happens only once the file has been opened, and the
// folder must already exist, since QFile does not create it.
bool save(const CharacterFile& c, const QString& path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(c.encode()) < 0)
        return false;
    std::printf("%s: %d images, %zu animations, %lld bytes\n", qPrintable(path), int(c.images.size()),
                c.animations.size(), out.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_characters <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The && means the second character is built and written only if the first was saved.
    const bool ok = save(build(QStringLiteral("Zarly"),
                               QStringLiteral("Zarly, your Orvanto assistant. I tell you who is calling."), drawZarly,
                               {QStringLiteral("en"), 165, 62}),
                         folder + QStringLiteral("/Zarly.acs"))
        && save(build(QStringLiteral("Tobin"), QStringLiteral("Tobin, a small robot who keeps an eye on your telephone line."),
                      drawTobin, {QStringLiteral("en-us"), 150, 35}),
                folder + QStringLiteral("/Tobin.acs"));
    return ok ? 0 : 1;
}
