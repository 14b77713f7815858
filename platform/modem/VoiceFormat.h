#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::modem {

enum class VoiceCoding { Linear16, Linear8, MuLaw };

// One compression method of the modem's +VSM list at 8000 Hz, under the modem's own number.
struct VoiceFormat {
    int id = 0;
    VoiceCoding coding = VoiceCoding::Linear8;
    int bytesPerSample() const { return coding == VoiceCoding::Linear16 ? 2 : 1; }
};

// Chooses from the lines answering AT+VSM=? by the method's name text (makes number them
// differently). 16-bit linear only when the port carries 16,000 bytes a second (wide); else mu-law,
// then 8-bit linear. Nothing when no method at 8000 Hz is known.
std::optional<VoiceFormat> chooseVoiceFormat(const QList<QByteArray>& lines, bool wide);

// The modem's samples for 16-bit ones, and back (a 16-bit sample split across two calls is kept).
void encodeVoice(VoiceCoding coding, const int16_t* samples, size_t count, QByteArray& out);

class VoiceDecoder {
public:
    explicit VoiceDecoder(VoiceCoding coding) : m_coding(coding) {}
    void decode(const char* data, size_t size, std::vector<int16_t>& out);

private:
    VoiceCoding m_coding;
    bool m_half = false;
    uint8_t m_low = 0;
};

uint8_t muLawOf(int16_t sample);
int16_t linearOfMuLaw(uint8_t code);

} // namespace platform::modem
