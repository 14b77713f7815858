#pragma once

#include <QString>

namespace records {

enum class RecordingState {
    Whole, // the sizes in the header match the file
    Repaired, // the header's sizes were put right from the file's length
    NoAudio, // a WAV header without a single sample
    NotWave, // not a RIFF WAVE file this can judge: left as it is
};

// Puts right the RIFF and data sizes of a recording that was left open (the program ended while it
// was written), so it plays to its last sample. Nothing but the two size fields is ever changed.
RecordingState repairRecording(const QString& path);

} // namespace records
