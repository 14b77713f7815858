/*
 * Shows counts as pairs of digit pictures loaded from the digits folder below the program folder.
 * checkMessages() counts the stores with prefix 1 (new) and 2 (old) afresh, and show() splits each
 * count into two digits for showDigit(). No count is kept between calls.
 */
#include "records/Counters.h"

#include "platform/Files.h"

#include <QPixmap>

namespace records {

Counters::Counters(QString programFolder, CounterImages images)
    : m_folder(std::move(programFolder)), m_images(images)
{
}

void Counters::showDigit(QLabel* image, QChar digit) const
{
    if (!image)
        return;
    // Loaded afresh every time; a picture that cannot be loaded leaves the image as it was.
    QPixmap pixmap;
    const QString path = platform::Files::resolve(
        platform::Files::join(m_folder, QStringLiteral("digits/") + digit + QStringLiteral(".gif")));
    if (pixmap.load(path)) {
        image->setPixmap(pixmap);
    }
}

void Counters::show(QLabel* tens, QLabel* units, int value) const
{
    // 7 shows 0 and 7, 42 shows 4 and 2, and 123 shows 1 and 2.
    const QString text = QString::number(value);
    if (value >= 10) {
        showDigit(tens, text.at(0));
        showDigit(units, text.at(1));
    } else {
        showDigit(tens, QLatin1Char('0'));
        showDigit(units, text.at(text.size() - 1));
    }
}

void Counters::checkMessages() const
{
    const int fresh = MessageStore(m_folder, 1).count();
    const int old = MessageStore(m_folder, 2).count();
    show(m_images.newMessagesTensPicture, m_images.newMessagesUnitsPicture, fresh);
    show(m_images.oldMessagesTensPicture, m_images.oldMessagesUnitsPicture, old);
}

} // namespace records
