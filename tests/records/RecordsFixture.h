#pragma once

#include "support/TempFolder.h"
#include "platform/VirtualClock.h"
#include "platform/doubles/FakeSoundOutput.h"
#include "platform/doubles/ScriptedDialogs.h"
#include "records/Records.h"
#include "settings/SettingsStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A small picture file as a user would pick one (PNG bytes, whatever the name says).
inline QByteArray pngOf(int width, int height, QColor colour)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before save(), and "PNG" is named because a buffer has
    // no file name to take a format from.
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

struct SaidSayer final : character::Sayer {
    std::vector<QString> said;
    void say(const QString& text) override { said.push_back(text); }
};

// A program folder with the shipped pictures, the widgets the records drive, and records over
// virtual time, scripted boxes and a fake sound device.
class RecordsTest : public ::testing::Test {
protected:
    RecordsTest()
    {
        const QString shipped = qEnvironmentVariable("ORVANTO_PROGRAM_DIR");
        // QFile::copy does not create folders, so this one has to exist before the digits are
        // copied.
        QDir().mkpath(folder.file("digits"));
        for (int d = 0; d < 10; ++d)
            QFile::copy(shipped + QStringLiteral("/digits/%1.gif").arg(d), folder.file(QStringLiteral("digits/%1.gif").arg(d)));
        // space.wav is a real file in the folder from here on, which is why the wavs() lists in
        // the tests contain it.
        for (const char* name : {"default.gif", "withheld.gif", "space.wav"})
            QFile::copy(shipped + QLatin1Char('/') + QLatin1String(name), folder.file(QLatin1String(name)));
        QDir().mkpath(folder.file("windows/desktop"));
        for (QLabel*& l : images)
            l = new QLabel(&host);
        for (records::GreetingRow& r : greetingRows)
            r = {new QLineEdit(&host), new QPushButton(&host), new QPushButton(&host)};
        // Comes last because rebuild() copies the pointers in images and greetingRows, which are
        // null until the loops above have run.
        rebuild();
    }

    void rebuild()
    {
        // Destroys the old Records first; the assignment below would otherwise build the new one
        // while the old still held the same widgets.
        rec.reset();
        records::RecordsWidgets w;
        w.recentCallsBox = &calls;
        w.resetCallsButton = &resetCallsButton;
        w.contactsList = &contacts;
        w.addContactButton = &addContactButton;
        w.deleteContactButton = &deleteContactButton;
        w.pictures = {&phoneNumberBox, &addPictureButton, &deletePictureButton, &previousPictureButton, &nextPictureButton};
        w.greetings = greetingRows;
        w.counters = {images[0], images[1], images[2], images[3], images[4], images[5]};
        // The lambdas read windowsFolder and busy when called, so a test may change either without
        // a rebuild().
        records::Records::Deps deps{clock, dialogs, sayer, store, sound, folder.path(),
                                    [this] { return windowsFolder; },
                                    [this] { return busy; }, [this](bool b) { busy = b; ++busyChanges; },
                                    [this] { newcallcount = 0; },
                                    [this](const QString& p) { notesOpened.push_back(p); },
                                    [this] { ++beeps; }};
        rec = std::make_unique<records::Records>(deps, w);
    }

    // "12": what the counter's two images show, "?" for an image that shows no digit picture.
    QString counter(int which) const
    {
        QString shown;
        for (QLabel* l : {images[size_t(2 * which)], images[size_t(2 * which + 1)]}) {
            // QImage equality also compares the pixel format, so both sides are converted to the
            // same one.
            const QImage img = l->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            QChar digit = QLatin1Char('?');
            // Two null images compare equal, so without the null check an empty label would match
            // a missing digit file.
            for (int d = 0; d < 10 && !img.isNull(); ++d) {
                if (QImage(folder.file(QStringLiteral("digits/%1.gif").arg(d))).convertToFormat(QImage::Format_ARGB32) == img)
                    digit = QChar(u'0' + d);
            }
            shown += digit;
        }
        return shown;
    }
    QString newCounter() const { return counter(0); }
    QString oldCounter() const { return counter(1); }
    QString newCallsCounter() const { return counter(2); }

    void touch(const QString& name, const QByteArray& content = "RIFF") const { folder.write(name, content); }
    QStringList newMessages() const { return QDir(folder.path()).entryList({QStringLiteral("1-*.wav")}, QDir::Files, QDir::Name); }
    QStringList wavs() const { return QDir(folder.path()).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name); }

    // Order matters: folder and clock come before the members built from them, and rec comes last
    // so that it is destroyed while everything it uses still exists.
    TempFolder folder;
    platform::VirtualClock clock;
    platform::ScriptedDialogs dialogs{clock};
    SaidSayer sayer;
    settings::SettingsStore store{folder.file("settings.ini")};
    platform::FakeSoundOutput sound{clock};
    QWidget host;
    QPlainTextEdit calls{&host};
    QPushButton resetCallsButton{&host};
    QListWidget contacts{&host};
    QPushButton addContactButton{&host}, deleteContactButton{&host};
    QLineEdit phoneNumberBox{&host};
    QPushButton addPictureButton{&host}, deletePictureButton{&host}, previousPictureButton{&host}, nextPictureButton{&host};
    std::array<QLabel*, 6> images{};
    std::array<records::GreetingRow, 7> greetingRows{};
    bool busy = false;
    int busyChanges = 0;
    // Starts above zero so that a reset to 0 can be seen.
    int newcallcount = 7;
    int beeps = 0;
    std::vector<QString> notesOpened;
    QString windowsFolder = folder.file("windows");
    std::unique_ptr<records::Records> rec;
};
