#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace records {

// The new-message numbers held by recordings under way, each with the file it records into. A held
// number is taken even before its file appears (the SIP line writes it only when recording stops).
class MessageHolds {
public:
    void hold(int n, const QString& file) { m_numbers.insert(file, n); }
    void release(const QString& file) { m_numbers.remove(file); }
    bool held(int n) const
    {
        for (auto it = m_numbers.cbegin(); it != m_numbers.cend(); ++it) {
            if (it.value() == n)
                return true;
        }
        return false;
    }

private:
    QHash<QString, int> m_numbers;
};

// One voice-message store in the program folder: files "<prefix><n>-<caller>.wav", numbered from 1.
class MessageStore {
public:
    static constexpr int kMaxMessages = 98;
    // The longest a caller field may be in UTF-8, so that "<p>-<nn>-<caller>.wav" fits in 255 bytes
    // under every number of either store.
    static constexpr int kMaxCallerFieldBytes = 255 - int(sizeof("1-98-") - 1) - int(sizeof(".wav") - 1);

    MessageStore(QString programFolder, int prefix, const MessageHolds* holds = nullptr)
        : m_folder(std::move(programFolder)), m_prefix(prefix), m_holds(holds)
    {
    }

    // The first normal file of message n ("1-3-*.wav"), as a full path.
    std::optional<QString> message(int n) const;
    // Message n unless a recording holds its number (its file may still be growing).
    std::optional<QString> playable(int n) const;
    bool held(int n) const { return m_holds && m_holds->held(n); }
    bool taken(int n) const { return message(n).has_value(); }
    // Consecutive taken numbers from 1, never past 98.
    int count() const;
    // The lowest number from 1 to 98 that is neither taken nor held.
    std::optional<int> firstFree() const;

    // "<prefix><n>-<rest>" in the program folder.
    QString pathFor(int n, const QString& rest) const;
    // Moves messages down, in their order, into every free number below them, so that count and
    // playback reach each one. A held number is never passed: what lies above it moves only down to
    // just above it. A rename that fails leaves that message under its number.
    void closeUp() const;

    // The text after the second "-" of a message file name (the caller field and ".wav").
    static QString rest(const QString& fileName);
    // The caller field: after the second "-" up to the next ".".
    static QString callerField(const QString& fileName);
    // A caller's text as a caller field: nothing the store reads as a separator ("."), nothing that
    // names another folder, and cut on a character boundary to kMaxCallerFieldBytes.
    static QString safeCallerField(const QString& callerText);

    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
    int m_prefix;
    const MessageHolds* m_holds;
};

} // namespace records
