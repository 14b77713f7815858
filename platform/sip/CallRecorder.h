#pragma once

#include "platform/WavWriter.h"
#include "platform/sip/CallAudio.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform::sip {

// Records what the caller says into a WAV file (8 kHz 16-bit mono, created 0600): the sound the
// media thread captured is written out whenever the line collects it. Until stop() the header's sizes
// lag behind; a recording cut short by a kill is put right with WavFile::repairSizes.
class CallRecorder {
public:
    explicit CallRecorder(std::shared_ptr<CallAudio> audio) : m_audio(std::move(audio)) {}
    ~CallRecorder() { stop(); }
    CallRecorder(const CallRecorder&) = delete;
    CallRecorder& operator=(const CallRecorder&) = delete;

    // Starts a new file at path (an existing one is replaced).
    bool start(const QString& path);
    // Writes out what was captured so far.
    void collect();
    // Writes the rest and closes the file with its sizes right.
    void stop();
    bool recording() const { return m_writer.isOpen(); }

private:
    std::shared_ptr<CallAudio> m_audio;
    WavWriter m_writer;
    std::vector<int16_t> m_buffer;
};

} // namespace platform::sip
