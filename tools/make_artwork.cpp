// Draws the main window's skin strip, logo, title images, status lamp, program icon and splash picture.
// Usage: make_artwork <output folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Paints the program's images in memory with QPainter and writes them as PNG files into the folder
// named on the command line. The drawing functions return finished images and share a palette and
// small helpers for canvas, render hints and font. Main hands each image to save and combines the
// results, so one failed file does not stop the others but makes the exit code 1. The application
// object must exist before drawing starts, because text needs Qt's font system.
const QColor kNavyDark(10, 22, 38);
const QColor kNavy(22, 48, 80);
const QColor kSteel(92, 132, 170);
const QColor kAccent(255, 176, 48);

// A new QImage holds uninitialised pixels, so the fill is what makes the area around round shapes
// transparent.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Render hints belong to the painter, not the image, so each new painter needs this call.
void hints(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Sizing in pixels keeps the text independent of the screen's dots per inch, so it goes on fitting
// its fixed rectangles.
QFont sans(int pixels, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A telephone handset inside a ring of sound waves, drawn into box.
void handset(QPainter& p, const QRectF& box, const QColor& colour)
{
    p.save();
    p.translate(box.center());
    // The shape is laid out in a 100-unit square around the origin, and only the box's width sets
    // the scale. A box 48 wide gives 0.48, so the 11-unit grip comes out about 5.3 pixels thick.
    const double s = box.width() / 100.0;
    p.scale(s, s);
    QPainterPath path;
    // Receiver, mouthpiece and the grip between them, tilted like a handset lifted off its cradle.
    path.addRoundedRect(QRectF(-34, -30, 22, 16), 6, 6);
    path.addRoundedRect(QRectF(12, 14, 22, 16), 6, 6);
    QPainterPath grip;
    grip.moveTo(-26, -22);
    grip.cubicTo(-10, 10, 10, 10, 26, 22);
    QPainterPathStroker stroker;
    stroker.setWidth(11);
    stroker.setCapStyle(Qt::RoundCap);
    // The stroker turns the bare curve into an outline with an area. Uniting the parts then gives
    // one shape, where merely adding overlapping outlines could leave holes under the path's
    // default odd-even fill.
    path = path.united(stroker.createStroke(grip));
    p.rotate(-8);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
    p.restore();
}

void waves(QPainter& p, const QPointF& centre, double radius, const QColor& colour, double width)
{
    p.save();
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        // Neighbouring arcs lie 2.2 pen widths apart, leaving a gap of 1.2 widths. Radius 22 and
        // width 2.5 give 22, 27.5 and 33.
        const double r = radius + i * width * 2.2;
        const QRectF arc(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
        // two calls cover 20 to 70 degrees at the upper right and 200 to 250 opposite.
        p.drawArc(arc, 20 * 16, 50 * 16);
        p.drawArc(arc, 200 * 16, 50 * 16);
    }
    p.restore();
}

QImage strip()
{
    QImage img = canvas(410, 174);
    QPainter p(&img);
    hints(p);
    QLinearGradient bg(0, 0, 0, 174);
    bg.setColorAt(0, kNavy);
    bg.setColorAt(1, kNavyDark);
    p.fillRect(img.rect(), bg);

    // Title band with its highlight line.
    QLinearGradient band(0, 0, 0, 30);
    band.setColorAt(0, QColor(40, 76, 118));
    band.setColorAt(1, QColor(18, 38, 64));
    p.fillRect(QRect(0, 0, 410, 30), band);
    p.setPen(QColor(120, 160, 200, 160));
    p.drawLine(0, 30, 410, 30);
    p.setPen(QColor(255, 255, 255, 60));
    p.drawLine(0, 0, 410, 0);
    p.setFont(sans(11));
    p.setPen(QColor(210, 226, 242));
    p.drawText(QRect(12, 7, 200, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ORVANTO"));
    p.setFont(sans(9, false));
    p.setPen(QColor(150, 178, 206));
    p.drawText(QRect(82, 8, 200, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("call screener"));

    // Lamp panel.
    QPainterPath panel;
    // The half-pixel offset centres the one-pixel outline on whole pixels, so its straight edges
    // stay sharp. The panel starts above the band's lower edge at 30, and its translucent fill
    // lets the band show through.
    panel.addRoundedRect(QRectF(8.5, 19.5, 212, 89), 6, 6);
    p.setPen(QPen(QColor(90, 130, 170, 170), 1));
    p.setBrush(QColor(4, 12, 22, 150));
    p.drawPath(panel);

    // A faint line trace behind the logo, like a voice on the line.
    QPainterPath trace;
    trace.moveTo(222, 70);
    for (int x = 222; x <= 404; x += 2) {
        // t runs from 0 to 1 across the 182 pixels. The second sine is an envelope that brings the
        // swing to nothing at both ends; at t = 0.5 it is 1 and sin(11) is about -1, so y is about
        // 56.
        const double t = (x - 222) / 182.0;
        const double y = 70 + std::sin(t * 22.0) * 14.0 * std::sin(t * 3.14159);
        trace.lineTo(x, y);
    }
    p.setPen(QPen(QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 70), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trace);

    // Counter panel along the bottom.
    QPainterPath counters;
    counters.addRoundedRect(QRectF(8.5, 110.5, 393, 58), 6, 6);
    p.setPen(QPen(QColor(90, 130, 170, 170), 1));
    p.setBrush(QColor(4, 12, 22, 150));
    p.drawPath(counters);
    p.setPen(QColor(90, 130, 170, 110));
    p.drawLine(160, 116, 160, 163);
    p.drawLine(302, 116, 302, 163);
    return img;
}

QImage logo()
{
    QImage img = canvas(89, 97);
    QPainter p(&img);
    hints(p);
    const QRectF disc(6, 2, 77, 77);
    // Moving the gradient's centre up and left of the disc's centre makes the disc look lit from
    // that side.
    QRadialGradient g(disc.center() - QPointF(12, 14), 60);
    g.setColorAt(0, QColor(120, 170, 220));
    g.setColorAt(0.6, QColor(40, 90, 150));
    g.setColorAt(1, QColor(16, 40, 74));
    p.setPen(QPen(QColor(200, 220, 240), 2));
    p.setBrush(g);
    p.drawEllipse(disc);
    waves(p, disc.center(), 22, kAccent, 2.5);
    handset(p, QRectF(disc.center().x() - 24, disc.center().y() - 24, 48, 48), Qt::white);
    p.setFont(sans(12));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 80, 89, 16), Qt::AlignCenter, QStringLiteral("ORVANTO"));
    return img;
}

// The glyph is painted last, over the finished button, and inherits the frame's pen and brush, so
// it has to set its own.
QImage titleButton(int w, const std::function<void(QPainter&, const QRectF&)>& glyph, const QColor& top, const QColor& bottom)
{
    QImage img = canvas(w, 14);
    QPainter p(&img);
    hints(p);
    QLinearGradient g(0, 0, 0, 14);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(QColor(220, 232, 245), 1));
    p.setBrush(g);
    const QRectF r(0.5, 0.5, w - 1, 13);
    p.drawRoundedRect(r, 3, 3);
    glyph(p, r);
    return img;
}

QImage lamp()
{
    QImage img = canvas(12, 12);
    QPainter p(&img);
    hints(p);
    QRadialGradient g(QPointF(4.5, 4.5), 7);
    g.setColorAt(0, QColor(220, 255, 220));
    g.setColorAt(0.45, QColor(60, 230, 90));
    g.setColorAt(1, QColor(10, 110, 30));
    p.setPen(QPen(QColor(6, 60, 16), 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    return img;
}

QImage icon(int size)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    hints(p);
    const QRectF disc(1, 1, size - 2, size - 2);
    QRadialGradient g(disc.center() - QPointF(size / 6.0, size / 6.0), size * 0.8);
    g.setColorAt(0, QColor(110, 165, 220));
    g.setColorAt(1, QColor(18, 44, 80));
    p.setPen(QPen(QColor(230, 240, 250), size / 24.0));
    p.setBrush(g);
    p.drawEllipse(disc);
    // The inset is taken from the full icon size, not the disc: at size 32 the disc is 30 wide and
    // loses 5.76 on each side, leaving 18.48 for the handset.
    handset(p, disc.adjusted(size * 0.18, size * 0.18, -size * 0.18, -size * 0.18), Qt::white);
    return img;
}

QImage splash()
{
    QImage img = canvas(234, 194);
    QPainter p(&img);
    hints(p);
    QLinearGradient bg(0, 0, 0, 194);
    bg.setColorAt(0, QColor(30, 66, 108));
    bg.setColorAt(1, kNavyDark);
    p.fillRect(img.rect(), bg);
    p.setPen(QPen(QColor(120, 160, 200), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, 233, 193));
    // The logo is 89 wide, so 72 centres it in 234 to within half a pixel. It ends at y = 111,
    // just above the name.
    p.drawImage(QPoint(72, 14), logo());
    p.setFont(sans(22));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 114, 234, 30), Qt::AlignCenter, QStringLiteral("Orvanto"));
    p.setFont(sans(10, false));
    p.setPen(QColor(190, 210, 230));
    p.drawText(QRect(0, 142, 234, 16), Qt::AlignCenter, QStringLiteral("Answer phone and call screener"));
    p.setPen(QColor(kAccent));
    p.drawText(QRect(0, 156, 234, 16), Qt::AlignCenter, QStringLiteral("from Draymoor"));
    return img;
}

// The folder must already exist, because QImage does not create it. A failure is printed and
// returned, leaving the caller to decide whether to go on.
bool save(const QImage& img, const QString& folder, const char* name)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    const bool ok = img.save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [<icon theme folder>]\n", argv[0]);
        return 2;
    }
    // Qt picks its platform plugin while the application object is constructed, so this has to
    // come first. It lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    const QColor steelTop(110, 150, 190), steelBottom(40, 70, 104);
    auto menuGlyph = [](QPainter& p, const QRectF& r) {
        p.setFont(sans(9));
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("MENU"));
    };
    // The bar is placed by fixed coordinates that centre it in a button 16 wide; another width
    // needs new numbers. The exit cross is likewise tied to width 15.
    auto minGlyph = [](QPainter& p, const QRectF&) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 9, 8, 2));
    };
    auto exitGlyph = [](QPainter& p, const QRectF&) {
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4.5, 4), QPointF(10.5, 10));
        p.drawLine(QPointF(10.5, 4), QPointF(4.5, 10));
    };

    bool ok = save(strip(), out, "strip.png");
    // Unlike a short-circuiting &&, this operator still runs save after an earlier failure.
    ok &= save(logo(), out, "logo.png");
    ok &= save(titleButton(41, menuGlyph, steelTop, steelBottom), out, "menu.png");
    ok &= save(titleButton(16, minGlyph, steelTop, steelBottom), out, "minimise.png");
    ok &= save(titleButton(15, exitGlyph, QColor(220, 90, 80), QColor(130, 30, 24)), out, "exit.png");
    ok &= save(lamp(), out, "lamp.png");
    ok &= save(icon(32), out, "orvanto.png");
    ok &= save(splash(), out, "splash.png");
    // The applications menu's icon, in the sizes desktops ask the icon theme for.
    if (argc >= 3) {
        const QString theme = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/hicolor");
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            // Both markers take the same number, so 48 gives hicolor/48x48/apps.
            const QString folder = theme + QStringLiteral("/%1x%1/apps").arg(size);
            QDir().mkpath(folder);
            ok &= save(icon(size), folder, "orvanto.png");
        }
    }
    return ok ? 0 : 1;
}
