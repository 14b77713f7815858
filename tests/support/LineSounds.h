#pragma once

#include "platform/WavFile.h"

#include <QString>

#include <cmath>

// Sounds for line tests: a tone of a given length and pitch, written as a real WAV.
inline platform::PcmSound toneSound(int ms, double hz = 440, int amplitude = 8000)
{
    platform::PcmSound s;
    const int n = ms * platform::PcmSound::kRate / 1000;
    s.samples.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        s.samples.push_back(int16_t(amplitude * std::sin(2 * M_PI * hz * i / platform::PcmSound::kRate)));
    return s;
}

inline QString writeTone(const QString& path, int ms, double hz = 440)
{
    platform::WavFile::write(path, toneSound(ms, hz));
    return path;
}
