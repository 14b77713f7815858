#pragma once

#include "records/MessageStore.h"

#include <QLabel>
#include <QString>

namespace records {

// The three two-digit counters on the skin strip, each a tens and a units image.
struct CounterImages {
    QLabel* newMessagesTensPicture = nullptr;
    QLabel* newMessagesUnitsPicture = nullptr;
    QLabel* oldMessagesTensPicture = nullptr;
    QLabel* oldMessagesUnitsPicture = nullptr;
    QLabel* newCallsTensPicture = nullptr;
    QLabel* newCallsUnitsPicture = nullptr;
};

class Counters {
public:
    Counters(QString programFolder, CounterImages images);

    // v of 10 or more shows the first two digits of its decimal text; below 10, 0 and the digit.
    void show(QLabel* tens, QLabel* units, int value) const;
    void showNewCalls(int value) const { show(m_images.newCallsTensPicture, m_images.newCallsUnitsPicture, value); }

    // Recounts both stores and shows the new count, then the old count.
    void checkMessages() const;
    const CounterImages& images() const { return m_images; }

private:
    void showDigit(QLabel* image, QChar digit) const;

    QString m_folder;
    CounterImages m_images;
};

} // namespace records
