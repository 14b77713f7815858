#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>

// The few control behaviours the platform's widgets lack.
namespace shell {

// A label that reports a click (press and release over it), as a caption or link label does.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};

// A check box that also reports every mouse-button release over it, after the box has changed.
class ReleaseCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

signals:
    void mouseReleased(Qt::MouseButton button);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The file list characterFileList: the names of the files of one folder that match its pattern.
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);

    void setPattern(const QString& pattern) { m_pattern = pattern; }
    QString pattern() const { return m_pattern; }
    // Points the list at a folder and lists it once; the list is not refreshed afterwards.
    void setPath(const QString& folder);
    QString path() const { return m_path; }
    // The chosen file's name, or the empty text.
    QString fileName() const;

private:
    QString m_pattern = QStringLiteral("*.*");
    QString m_path;
};

} // namespace shell
