// What a voice modem (or whatever sits on the port) sends: the stream parser, the caller-ID report
// and the voice-format choice must take any bytes, and nothing control-like may reach a caller ID.
#include "platform/modem/CallerIdReport.h"
#include "platform/modem/ModemStream.h"
#include "platform/modem/VoiceFormat.h"

#include <cstdint>
#include <cstdlib>

using namespace platform::modem;

namespace {

class Handler : public ModemStream::Handler {
public:
    ModemStream* stream = nullptr;
    CallerIdReport report;
    QList<QByteArray> lines;
    VoiceDecoder decoder{VoiceCoding::Linear16};
    std::vector<int16_t> samples;

    void line(const QByteArray& text) override
    {
        if (text.size() > ModemStream::kMaxLine)
            std::abort();
        if (text.contains('\r') || text.contains('\n'))
            std::abort();
        if (lines.size() < 32)
            lines.append(text);
        if (text == "CONNECT")
            stream->setMode(ModemStream::Mode::Audio);
        else if (text.startsWith("RING"))
            check();
        else
            report.take(text);
    }
    void event(char) override {}
    void key(char k) override
    {
        if (!((k >= '0' && k <= '9') || k == '*' || k == '#' || (k >= 'A' && k <= 'D')))
            std::abort();
    }
    void audio(const char* data, size_t size) override
    {
        samples.clear();
        decoder.decode(data, size, samples);
    }
    void endOfStream() override {}

    void check()
    {
        const auto id = report.result();
        for (QChar c : id.number)
            if (!(c.isDigit() || c == u'+' || c == u'*' || c == u'#' || c == u'-'))
                std::abort();
        for (QChar c : id.name)
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
                std::abort();
        if (id.number.size() > 32 || id.name.size() > 50)
            std::abort();
        report.clear();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Handler h;
    ModemStream stream(h);
    h.stream = &stream;
    // The first byte picks where the reads split, so codes cut across reads are covered too.
    const size_t step = size > 0 ? 1 + data[0] % 17 : 1;
    for (size_t at = 0; at < size; at += step)
        stream.feed(reinterpret_cast<const char*>(data) + at, std::min(step, size - at));
    h.check();
    chooseVoiceFormat(h.lines, true);
    chooseVoiceFormat(h.lines, false);
    return 0;
}
