#include "shell/RecordsPortAdapter.h"

namespace shell {

records::RecordsWidgets recordsWidgets(const MainWindowControls& c)
{
    records::RecordsWidgets w;
    w.txt_reccalls = c.calls.txt_reccalls;
    w.Command4 = c.calls.Command4;
    w.contacts = c.directory.contacts;
    w.Command28 = c.directory.Command28;
    w.Command29 = c.directory.Command29;
    w.pictures = {c.pictures.txt_phone, c.pictures.Command7, c.pictures.Command8, c.pictures.Command9,
                  c.pictures.Command10};
    for (size_t i = 0; i < c.audio.rows.size(); ++i)
        w.greetings[i] = {c.audio.rows[i].path, c.audio.rows[i].play, c.audio.rows[i].change};
    w.counters = {c.strip.new1, c.strip.new2, c.strip.old1, c.strip.old2, c.strip.newcall1, c.strip.newcall2};
    return w;
}

void connectRecordsLabels(const StripControls& strip, records::Records& records)
{
    if (strip.Label10)
        QObject::connect(strip.Label10, &ClickLabel::clicked, strip.Label10, [&records] { records.playNewMessage(); });
    if (strip.Label18)
        QObject::connect(strip.Label18, &ClickLabel::clicked, strip.Label18, [&records] { records.playOldMessage(); });
    if (strip.Label19)
        QObject::connect(strip.Label19, &ClickLabel::clicked, strip.Label19, [&records] { records.resetNewCalls(); });
}

} // namespace shell
