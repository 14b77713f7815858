/*
 * Turns a character's JSON text into a checked CharacterFile and back. read() loads the bytes and
 * hands them to parse(), which tests the format mark, the frame size and the image totals before
 * it decodes the first image, then builds the animations against the decoded list. parse() returns
 * either a complete object or nothing, so code that plays the result can index images by a frame's
 * number without testing it again. encode() writes the same keys but makes none of these checks.
 */
#include "platform/character/CharacterFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform {

namespace {

constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
constexpr int kMaxSide = 1024;
constexpr int kMaxImages = 2000;
// What the images may take once decoded: a small file of well-packed PNGs must not take gigabytes.
constexpr qint64 kMaxImagePixels = 32LL * 1024 * 1024;
constexpr const char* kFormatName = "orvanto-character";

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

const CharacterFile::Animation* CharacterFile::animation(const QString& name) const
{
    // The lookup ignores case, as the map's comparator does. An animation without frames counts as
    // missing, so a non-null result has a first frame to show. The pointer leads into the map and
    // must not outlive this object.
    const auto it = animations.find(name);
    return it == animations.end() || it->second.frames.isEmpty() ? nullptr : &it->second;
}

std::optional<CharacterFile> CharacterFile::read(const QString& path)
{
    QFile file(path);
    // The size is tested before readAll(), so an oversized file is not pulled into memory; exactly
    // 64 MiB still passes.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return std::nullopt;
    return parse(file.readAll());
}

std::optional<CharacterFile> CharacterFile::parse(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormatName)
        || root.value(QStringLiteral("version")).toInt() != 1)
        return std::nullopt;

    CharacterFile c;
    c.name = root.value(QStringLiteral("name")).toString();
    c.description = root.value(QStringLiteral("description")).toString();
    c.width = root.value(QStringLiteral("width")).toInt();
    c.height = root.value(QStringLiteral("height")).toInt();
    if (c.width < 1 || c.height < 1 || c.width > kMaxSide || c.height > kMaxSide)
        return std::nullopt;

    const QJsonObject voice = root.value(QStringLiteral("voice")).toObject();
    c.voice.language = voice.value(QStringLiteral("language")).toString(c.voice.language);
    // A missing rate keeps the default of 160; a rate of 1000 becomes 450 instead of failing the
    // load.
    c.voice.rate = std::clamp(voice.value(QStringLiteral("rate")).toInt(c.voice.rate), 80, 450);
    c.voice.pitch = std::clamp(voice.value(QStringLiteral("pitch")).toInt(c.voice.pitch), 0, 100);

    const QJsonArray images = root.value(QStringLiteral("images")).toArray();
    if (images.isEmpty() || images.size() > kMaxImages)
        return std::nullopt;
    // With 1024 x 1024 frames, 32 images make exactly 33,554,432 pixels and pass, while 33 are
    // refused. The array's length is enough for this, so nothing has been decoded yet.
    if (qint64(images.size()) * c.width * c.height > kMaxImagePixels)
        return std::nullopt;
    for (const QJsonValue& v : images) {
        QByteArray png = QByteArray::fromBase64(v.toString().toLatin1());
        QBuffer buffer(&png);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "PNG");
        // The header's size first, so an image of another size is never decoded.
        if (reader.size() != QSize(c.width, c.height))
            return std::nullopt;
        // A picture that cannot be decoded comes back null with width 0, which the test below
        // refuses because c.width is at least 1.
        const QImage image = reader.read();
        if (image.width() != c.width || image.height() != c.height)
            return std::nullopt;
        c.images.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    const QJsonObject animations = root.value(QStringLiteral("animations")).toObject();
    for (auto it = animations.begin(); it != animations.end(); ++it) {
        const QJsonObject a = it.value().toObject();
        Animation anim;
        for (const QJsonValue& f : a.value(QStringLiteral("frames")).toArray()) {
            const QJsonArray pair = f.toArray();
            // On an empty array at(0) gives an undefined value, which toInt() turns into -1, so it
            // may be read ahead of the size test.
            const int image = pair.at(0).toInt(-1);
            if (pair.size() != 2 || image < 0 || image >= c.images.size())
                return std::nullopt;
            // The lower bound of 10 ms keeps a looping animation from running with no delay at
            // all.
            anim.frames.push_back({image, std::clamp(pair.at(1).toInt(100), 10, 10000)});
        }
        const QJsonObject sound = a.value(QStringLiteral("sound")).toObject();
        if (!sound.isEmpty()) {
            Sound s;
            s.rate = std::clamp(sound.value(QStringLiteral("rate")).toInt(22050), 8000, 96000);
            s.pcm = QByteArray::fromBase64(sound.value(QStringLiteral("pcm")).toString().toLatin1());
            // A sample takes two bytes, so an odd last byte is dropped: a size of 5 becomes 4.
            s.pcm.truncate(s.pcm.size() & ~qsizetype(1));
            if (!s.pcm.isEmpty())
                anim.sound = s;
        }
        // Keys that differ only in case are one key to this map, and emplace() keeps the one it
        // met first.
        c.animations.emplace(it.key(), anim);
    }
    // Guarantees a rest pose that has a frame, even if the file names one with an empty frame
    // list. Image 0 exists because an empty image list was refused above.
    if (!c.animation(QLatin1String(kRestPose)))
        c.animations[QLatin1String(kRestPose)] = Animation{{Frame{0, 100}}, std::nullopt};
    return c;
}

QByteArray CharacterFile::encode() const
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(kFormatName));
    root.insert(QStringLiteral("version"), 1);
    root.insert(QStringLiteral("name"), name);
    root.insert(QStringLiteral("description"), description);
    root.insert(QStringLiteral("width"), width);
    root.insert(QStringLiteral("height"), height);
    root.insert(QStringLiteral("voice"), QJsonObject{{QStringLiteral("language"), voice.language},
                                                     {QStringLiteral("rate"), voice.rate},
                                                     {QStringLiteral("pitch"), voice.pitch}});
    QJsonArray imageArray;
    for (const QImage& image : images)
        imageArray.append(QString::fromLatin1(pngOf(image).toBase64()));
    root.insert(QStringLiteral("images"), imageArray);
    QJsonObject animationObject;
    for (const auto& [animName, anim] : animations) {
        QJsonArray frames;
        for (const Frame& f : anim.frames)
            frames.append(QJsonArray{f.image, f.ms});
        QJsonObject a{{QStringLiteral("frames"), frames}};
        if (anim.sound)
            a.insert(QStringLiteral("sound"), QJsonObject{{QStringLiteral("rate"), anim.sound->rate},
                                                          {QStringLiteral("pcm"), QString::fromLatin1(anim.sound->pcm.toBase64())}});
        animationObject.insert(animName, a);
    }
    root.insert(QStringLiteral("animations"), animationObject);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace platform
