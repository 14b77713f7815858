#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

#include <map>
#include <optional>

namespace platform {

// Our single-file character format (*.acs): JSON holding the character's name, description,
// frame size, voice, PNG images and named animations (frames with durations, an optional sound).
struct CharacterFile {
    struct Voice {
        QString language = QStringLiteral("en");
        int rate = 160;  // words per minute
        int pitch = 50;  // 0 to 100
    };
    struct Frame {
        int image = 0;
        int ms = 100;
    };
    struct Sound { // 16-bit signed mono PCM
        int rate = 22050;
        QByteArray pcm;
    };
    struct Animation {
        QVector<Frame> frames;
        std::optional<Sound> sound;
    };
    struct NoCase {
        bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
    };

    QString name;
    QString description;
    int width = 0;
    int height = 0;
    Voice voice;
    QVector<QImage> images;
    std::map<QString, Animation, NoCase> animations;

    // Animation names the engine itself plays, besides those asked for by name.
    static constexpr const char* kRestPose = "RestPose";
    static constexpr const char* kShowing = "Showing";
    static constexpr const char* kHiding = "Hiding";
    static constexpr const char* kSpeaking = "Speaking";
    static constexpr const char* kIdle = "Idle";

    const Animation* animation(const QString& name) const;

    static std::optional<CharacterFile> read(const QString& path);
    // Null for anything that is not a whole, sane character (the file comes from outside).
    static std::optional<CharacterFile> parse(const QByteArray& json);
    QByteArray encode() const;
};

} // namespace platform
