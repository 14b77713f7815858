/*
 * Adds to stock Qt widgets a click signal for labels, a release signal for check boxes and a list
 * that fills itself from a folder.
 */
#include "shell/Controls.h"

#include "platform/Files.h"

#include <QMouseEvent>

namespace shell {

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // The press is cleared and the event accepted before the signal, so a slot starts from a
    // finished click.
    if (click)
        emit clicked();
}

void ReleaseCheckBox::mouseReleaseEvent(QMouseEvent* event)
{
    QCheckBox::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        emit mouseReleased(event->button());
}

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {}

void FileListBox::setPath(const QString& folder)
{
    m_path = folder;
    clear();
    // The pattern is applied here alone; setting another one later leaves the shown names as they
    // are.
    addItems(platform::Files::listPattern(folder, m_pattern));
}

QString FileListBox::fileName() const
{
    const QListWidgetItem* item = currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

} // namespace shell
