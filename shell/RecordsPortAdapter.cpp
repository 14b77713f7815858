/*
 * Gives the records subsystem the window's widgets and connects the strip's labels to it. Only
 * pointers are copied, so the widgets must outlive their use by records.
 */
#include "shell/RecordsPortAdapter.h"

namespace shell {

records::RecordsWidgets recordsWidgets(const MainWindowControls& c)
{
    records::RecordsWidgets w;
    w.recentCallsBox = c.calls.recentCallsBox;
    w.resetCallsButton = c.calls.resetCallsButton;
    w.contactsList = c.directory.contactsList;
    w.addContactButton = c.directory.addContactButton;
    w.deleteContactButton = c.directory.deleteContactButton;
    w.pictures = {c.pictures.phoneNumberBox, c.pictures.addPictureButton, c.pictures.deletePictureButton, c.pictures.previousPictureButton,
                  c.pictures.nextPictureButton};
    // The audio rows set the count, so greetings needs at least as many places; row i always
    // becomes greeting i.
    for (size_t i = 0; i < c.audio.rows.size(); ++i)
        w.greetings[i] = {c.audio.rows[i].pathBox, c.audio.rows[i].playButton, c.audio.rows[i].changeButton};
    // Filled by position: tens before units, for new messages, old messages and new calls in turn.
    w.counters = {c.strip.newMessagesTensPicture, c.strip.newMessagesUnitsPicture, c.strip.oldMessagesTensPicture, c.strip.oldMessagesUnitsPicture, c.strip.newCallsTensPicture, c.strip.newCallsUnitsPicture};
    return w;
}

void connectRecordsLabels(const StripControls& strip, records::Records& records)
{
    // A label that is null is skipped. The lambda holds records by reference, so records must
    // exist whenever a label is clicked.
    if (strip.playNewMessagesLink)
        QObject::connect(strip.playNewMessagesLink, &ClickLabel::clicked, strip.playNewMessagesLink, [&records] { records.playNewMessage(); });
    if (strip.playOldMessagesLink)
        QObject::connect(strip.playOldMessagesLink, &ClickLabel::clicked, strip.playOldMessagesLink, [&records] { records.playOldMessage(); });
    if (strip.resetNewCallsLink)
        QObject::connect(strip.resetNewCallsLink, &ClickLabel::clicked, strip.resetNewCallsLink, [&records] { records.resetNewCalls(); });
}

} // namespace shell
