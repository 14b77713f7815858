#pragma once

#include "platform/line/LineDevice.h"

#include <QStringList>

#include <vector>

namespace platform::line {

// Every line device the program can open, from several providers in the order they were given
// (the simulated line first, then the SIP accounts). A device's index here is its DeviceID, and
// the ID of its associated play, record and phone devices.
class LineDevices {
public:
    LineDevices() = default;
    explicit LineDevices(std::vector<LineProvider*> providers) : m_providers(std::move(providers)) {}


    int count() const;
    // nullptr for an index out of range.
    LineDevice* at(int index) const;
    QStringList names() const;

private:
    std::vector<LineProvider*> m_providers;
};

} // namespace platform::line
