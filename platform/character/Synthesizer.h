#pragma once

#include "platform/character/CharacterFile.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Text to speech, synthesized to memory.
class SpeechSynthesizer {
public:
    virtual ~SpeechSynthesizer() = default;
    // 16-bit mono PCM at sampleRate(); empty when nothing can be synthesized.
    virtual QByteArray synthesize(const QString& ssml, const CharacterFile::Voice& voice) = 0;
    virtual int sampleRate() const = 0;
};

// espeak-ng, initialized on first use.
class EspeakSynthesizer final : public SpeechSynthesizer {
public:
    ~EspeakSynthesizer() override;
    QByteArray synthesize(const QString& ssml, const CharacterFile::Voice& voice) override;
    int sampleRate() const override { return m_rate > 0 ? m_rate : 22050; }

private:
    bool ensureStarted();
    int m_rate = 0;
    bool m_tried = false;
};

} // namespace platform
