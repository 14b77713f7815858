// Speaks the prompts the program plays to callers and writes them as 8 kHz 16-bit mono WAVs.
// Usage: make_prompts <folder>
#include "platform/WavFile.h"
#include "platform/character/Synthesizer.h"

#include <QCoreApplication>
#include <QDir>

#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

// Synthesizes each phrase in a fixed table, converts it to the telephone line's sound format and
// writes it to the given folder under the name paired with it. The message prompt also gets a
// pause and a tone appended after conversion, so these are counted in line-rate samples. A failed
// prompt is reported and counted while the rest are still made, and any failure gives exit code 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_prompts <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const std::pair<const char*, const char*> prompts[] = {
        {"goodmorning.wav", "Good morning."},
        {"goodafternoon.wav", "Good afternoon."},
        {"goodevening.wav", "Good evening."},
        {"askfornumber.wav", "Please key in your telephone number, then press the hash key."},
        {"pleasewait.wav", "Please wait while I try to put you through."},
        {"nobodyavailable.wav", "Sorry, nobody is available to take your call. Press 1 to leave a message."},
        {"leavemessage.wav", "Please leave your message after the tone. Press any key when you have finished."},
        {"from.wav", "You are calling from"},
        {"0.wav", "zero"}, {"1.wav", "one"}, {"2.wav", "two"}, {"3.wav", "three"}, {"4.wav", "four"},
        {"5.wav", "five"}, {"6.wav", "six"}, {"7.wav", "seven"}, {"8.wav", "eight"}, {"9.wav", "nine"},
    };
    platform::EspeakSynthesizer espeak;
    platform::CharacterFile::Voice voice;
    voice.rate = 150;
    int failures = 0;
    for (const auto& [name, text] : prompts) {
        platform::WavSound spoken;
        spoken.data = espeak.synthesize(QString::fromUtf8(text), voice);
        spoken.format.rate = espeak.sampleRate();
        platform::PcmSound line = platform::WavFile::toLineSound(spoken);
        // The string_view makes this compare the text; == on two char pointers would compare
        // addresses.
        if (std::string_view(name) == "leavemessage.wav") {
            // The tone the caller speaks after: 0.4 s of 1 kHz after a short pause.
            line.samples.insert(line.samples.end(), 2000, 0);
            // At 8000 samples a second one cycle takes 8 samples, so 3200 hold 400 whole cycles
            // and the tone ends close to zero.
            for (int i = 0; i < 3200; ++i)
                line.samples.push_back(int16_t(8000 * std::sin(2 * M_PI * 1000 * i / platform::PcmSound::kRate)));
        }
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        // A prompt without samples counts as failed and is not written.
        if (line.samples.empty() || !platform::WavFile::write(path, line)) {
            std::fprintf(stderr, "make_prompts: could not make %s\n", name);
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
