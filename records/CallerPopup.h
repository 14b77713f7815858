#pragma once

#include "platform/Clock.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace records {

// The caller popup: a picture (photoPicture) above a caption (numberLabel). The first operation
// creates it; it closes on a click on either, when asked, and 15 seconds after it was created.
class CallerPopup {
public:
    static constexpr int kLifetimeMs = 15000;
    static constexpr int kMinWidthPx = 193; // 2895 twips

    explicit CallerPopup(platform::Clock& clock);
    ~CallerPopup();
    CallerPopup(const CallerPopup&) = delete;
    CallerPopup& operator=(const CallerPopup&) = delete;

    // Loads a picture into photoPicture and lays the window out around it; false (nothing changed) when
    // the file cannot be loaded.
    bool setPicture(const QString& path);
    void setCaption(const QString& text);
    void show();
    void close();

    bool isOpen() const { return m_window != nullptr; }
    // The window while it is open, for tests and the caller's own checks.
    QWidget* window() const { return m_window; }
    QLabel* photoPicture() const { return m_photoPicture; }
    QLabel* numberLabel() const { return m_numberLabel; }

private:
    void ensure();

    platform::Clock& m_clock;
    QPointer<QWidget> m_window;
    QLabel* m_photoPicture = nullptr;
    QLabel* m_numberLabel = nullptr;
    platform::TaskId m_timer = 0;
};

} // namespace records
