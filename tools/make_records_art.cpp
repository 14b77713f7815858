// Draws what the caller records ship with: the counter digits digits/0.gif .. 9.gif, the stand-in
// caller pictures default.gif and withheld.gif, and the end-of-play sound space.wav.
// Usage: make_records_art <program data folder>
#include "platform/WavFile.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <vector>

namespace {

// A GIF of 16 shades from ground to ink. The LZW stream sends literal codes only, with a clear code
// often enough that the code width stays at 5 bits: larger files, but any decoder reads them.
QByteArray gifOf(const QImage& image, QColor ground, QColor ink)
{
    const int w = image.width(), h = image.height();
    QByteArray out("GIF89a");
    auto u16 = [&out](int v) {
        out.append(char(v & 0xff));
        out.append(char((v >> 8) & 0xff));
    };
    u16(w);
    u16(h);
    out.append(char(0xf3)); // global colour table of 16 entries
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 16; ++i) {
        const double t = i / 15.0;
        out.append(char(int(ground.red() + (ink.red() - ground.red()) * t)));
        out.append(char(int(ground.green() + (ink.green() - ground.green()) * t)));
        out.append(char(int(ground.blue() + (ink.blue() - ground.blue()) * t)));
    }
    out.append(',');
    u16(0);
    u16(0);
    u16(w);
    u16(h);
    out.append(char(0));
    out.append(char(4)); // minimum code size

    QByteArray data;
    quint32 acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        acc |= quint32(code) << bits;
        bits += 5;
        while (bits >= 8) {
            data.append(char(acc & 0xff));
            acc >>= 8;
            bits -= 8;
        }
    };
    const int clear = 16, end = 17;
    int sinceClear = 0;
    put(clear);
    const QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int level = qBound(0, (qGray(grey.pixel(x, y)) * 15 + 127) / 255, 15);
            if (sinceClear == 12) {
                put(clear);
                sinceClear = 0;
            }
            put(level);
            ++sinceClear;
        }
    }
    put(end);
    if (bits > 0)
        data.append(char(acc & 0xff));
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    out.append(';');
    return out;
}

bool save(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Drawn white on black; the GIF maps the grey levels onto its own two colours.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::black);
    return img;
}

// A light, slanted seven-segment digit, 16 x 24 pixels.
QImage digit(int d)
{
    static const char* lit[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
    QImage img = canvas(16, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(QTransform(1, 0, -0.12, 1, 2.5, 0)); // slant to the right
    const QPointF a(3, 2.5), b(13, 2.5), c(3, 12), e(13, 12), f(3, 21.5), g(13, 21.5);
    auto seg = [&](QPointF from, QPointF to) {
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        const QPointF step = (to - from) / 10.0;
        p.drawLine(from + step * 1.3, to - step * 1.3);
    };
    for (const char* s = lit[d]; *s; ++s) {
        switch (*s) {
        case 'a': seg(a, b); break;
        case 'b': seg(b, e); break;
        case 'c': seg(e, g); break;
        case 'd': seg(f, g); break;
        case 'e': seg(c, f); break;
        case 'f': seg(a, c); break;
        case 'g': seg(c, e); break;
        }
    }
    return img;
}

// A caller's head and shoulders; withheld callers get a question mark across it.
QImage caller(bool withheld)
{
    QImage img = canvas(200, 240);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(withheld ? 90 : 200, withheld ? 90 : 200, withheld ? 90 : 200));
    p.drawEllipse(QPointF(100, 88), 46, 52);
    QPainterPath body;
    body.moveTo(20, 240);
    body.cubicTo(24, 170, 60, 150, 100, 150);
    body.cubicTo(140, 150, 176, 170, 180, 240);
    body.closeSubpath();
    p.drawPath(body);
    if (withheld) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(130);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 20, 200, 200), Qt::AlignCenter, QStringLiteral("?"));
    }
    return img;
}

// A fifth of a second of silence, 8 kHz 16-bit mono.
QByteArray silenceWav()
{
    return platform::WavFile::encode(platform::PcmSound{std::vector<int16_t>(1600, 0)});
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_records_art <data folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder + QStringLiteral("/digits"));
    bool ok = true;
    for (int d = 0; d < 10; ++d)
        ok = save(folder + QStringLiteral("/digits/%1.gif").arg(d), gifOf(digit(d), QColor(12, 18, 16), QColor(150, 255, 170))) && ok;
    ok = save(folder + QStringLiteral("/default.gif"), gifOf(caller(false), QColor(16, 30, 52), QColor(230, 236, 245))) && ok;
    ok = save(folder + QStringLiteral("/withheld.gif"), gifOf(caller(true), QColor(40, 12, 12), QColor(250, 220, 200))) && ok;
    ok = save(folder + QStringLiteral("/space.wav"), silenceWav()) && ok;
    return ok ? 0 : 1;
}
