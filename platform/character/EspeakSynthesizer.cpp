/*
 * Turns SSML into PCM held in memory by way of espeak-ng. The first synthesize call starts the
 * engine through ensureStarted; espeak then hands its samples to collect, which appends them to
 * the caller's byte array.
 */
#include "platform/character/Synthesizer.h"

#include <espeak-ng/speak_lib.h>

namespace platform {

namespace {

int collect(short* samples, int count, espeak_EVENT* events)
{
    // The array arrives as user_data, the last argument of espeak_Synth. Each sample is two bytes,
    // so 100 samples append 200.
    if (samples && count > 0 && events && events->user_data)
        static_cast<QByteArray*>(events->user_data)->append(reinterpret_cast<const char*>(samples), qsizetype(count) * 2);
    return 0; // go on
}

} // namespace

EspeakSynthesizer::~EspeakSynthesizer()
{
    if (m_rate > 0)
        espeak_Terminate();
}

bool EspeakSynthesizer::ensureStarted()
{
    if (!m_tried) {
        // Set before the attempt, so a failed start is not repeated and later calls return empty
        // PCM.
        m_tried = true;
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate > 0) {
            m_rate = rate;
            espeak_SetSynthCallback(&collect);
        }
    }
    return m_rate > 0;
}

QByteArray EspeakSynthesizer::synthesize(const QString& ssml, const CharacterFile::Voice& voice)
{
    QByteArray pcm;
    if (!ensureStarted())
        return pcm;
    if (espeak_SetVoiceByName(voice.language.toUtf8().constData()) != EE_OK)
        espeak_SetVoiceByName("en");
    espeak_SetParameter(espeakRATE, voice.rate, 0);
    espeak_SetParameter(espeakPITCH, voice.pitch, 0);
    const QByteArray text = ssml.toUtf8();
    espeak_Synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakSSML, nullptr,
                 &pcm);
    espeak_Synchronize();
    return pcm;
}

} // namespace platform
