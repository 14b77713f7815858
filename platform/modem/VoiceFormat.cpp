/*
 * Picks the voice coding to ask the modem for and converts samples to and from it.
 * chooseVoiceFormat() reads the modem's list and returns the modem's number for the best coding
 * that codingOfName() recognises. encodeVoice() and VoiceDecoder::decode() then work sample by
 * sample; the decoder alone keeps state, a spare low byte between calls.
 */
#include "platform/modem/VoiceFormat.h"

#include <QRegularExpression>

namespace platform::modem {

namespace {
std::optional<VoiceCoding> codingOfName(QByteArray name)
{
    name = name.toUpper().replace(' ', "").replace('_', "");
    if (name.contains("ULAW") || name.contains("U-LAW") || name.contains("MU-LAW") || name.contains("G.711U")
        || name.contains("G711U"))
        return VoiceCoding::MuLaw;
    // Tested before the bit widths, so a name such as 8-BIT ADPCM is refused and not taken for
    // 8-bit linear.
    if (name.contains("ALAW") || name.contains("A-LAW") || name.contains("ADPCM"))
        return std::nullopt;
    if (name.contains("16-BIT") || name.contains("16BIT"))
        return VoiceCoding::Linear16;
    if ((name.contains("8-BIT") || name.contains("8BIT") || name.contains("UNSIGNEDPCM")) && !name.contains("ADPCM"))
        return VoiceCoding::Linear8;
    return std::nullopt;
}
} // namespace

std::optional<VoiceFormat> chooseVoiceFormat(const QList<QByteArray>& lines, bool wide)
{
    static const QRegularExpression entry(QStringLiteral(R"(^\s*(?:\+VSM:\s*)?(\d+)\s*,\s*"([^"]*)\"(.*)$)"));
    std::optional<VoiceFormat> best;
    // Lower is better. Without wide, 16-bit linear falls from first to last and is taken only when
    // no other known coding is listed.
    auto rank = [wide](VoiceCoding c) {
        switch (c) {
        case VoiceCoding::Linear16: return wide ? 0 : 3;
        case VoiceCoding::MuLaw: return 1;
        case VoiceCoding::Linear8: return 2;
        }
        return 9;
    };
    for (const QByteArray& line : lines) {
        const auto m = entry.match(QString::fromLatin1(line));
        if (!m.hasMatch() || !m.captured(3).contains(QLatin1String("8000")))
            continue;
        const auto coding = codingOfName(m.captured(2).toLatin1());
        if (!coding)
            continue;
        if (!best || rank(*coding) < rank(best->coding))
            best = VoiceFormat{m.captured(1).toInt(), *coding};
    }
    return best;
}

// Adds the bias, finds the highest set bit and keeps the four bits below it. 1000 becomes 1132,
// whose top bit 0x400 gives exponent 3 and mantissa 1: 0x31, inverted to 0xCE.
uint8_t muLawOf(int16_t sample)
{
    constexpr int kBias = 0x84, kClip = 32635;
    int s = sample;
    const int sign = s < 0 ? 0x80 : 0;
    if (s < 0)
        s = -s;
    // 32635 plus the bias is 32767, so the sum stays within the 15 bits the search covers.
    if (s > kClip)
        s = kClip;
    s += kBias;
    int exponent = 7;
    for (int mask = 0x4000; (s & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (s >> (exponent + 3)) & 0x0f;
    return uint8_t(~(sign | (exponent << 4) | mantissa));
}

// 0xCE inverts to 0x31, and ((8 + 132) << 3) - 132 is 988, for the 1000 that went in.
int16_t linearOfMuLaw(uint8_t code)
{
    code = uint8_t(~code);
    const int sign = code & 0x80, exponent = (code >> 4) & 7, mantissa = code & 0x0f;
    const int s = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return int16_t(sign ? -s : s);
}

void encodeVoice(VoiceCoding coding, const int16_t* samples, size_t count, QByteArray& out)
{
    for (size_t i = 0; i < count; ++i) {
        switch (coding) {
        case VoiceCoding::Linear16:
            out.append(char(uint16_t(samples[i]) & 0xff));
            out.append(char(uint16_t(samples[i]) >> 8));
            break;
        // Keeps the high byte and makes it unsigned: 1000 gives 3 + 128 = 131, which decodes to
        // 768.
        case VoiceCoding::Linear8: out.append(char(uint8_t((samples[i] >> 8) + 128))); break;
        case VoiceCoding::MuLaw: out.append(char(muLawOf(samples[i]))); break;
        }
    }
}

void VoiceDecoder::decode(const char* data, size_t size, std::vector<int16_t>& out)
{
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = uint8_t(data[i]);
        switch (m_coding) {
        case VoiceCoding::Linear16:
            if (!m_half) {
                m_low = b;
                m_half = true;
            } else {
                out.push_back(int16_t(uint16_t(m_low) | uint16_t(b) << 8));
                m_half = false;
            }
            break;
        case VoiceCoding::Linear8: out.push_back(int16_t((int(b) - 128) << 8)); break;
        case VoiceCoding::MuLaw: out.push_back(linearOfMuLaw(b)); break;
        }
    }
}

} // namespace platform::modem
