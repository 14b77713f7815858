#pragma once

#include <QString>

#include <optional>

namespace records {

// One voice-message store in the program folder: files "<prefix><n>-<caller>.wav", numbered from 1.
class MessageStore {
public:
    static constexpr int kMaxMessages = 98;

    MessageStore(QString programFolder, int prefix) : m_folder(std::move(programFolder)), m_prefix(prefix) {}

    // The first normal file of message n ("1-3-*.wav"), as a full path.
    std::optional<QString> message(int n) const;
    bool taken(int n) const { return message(n).has_value(); }
    // Consecutive taken numbers from 1, never past 98.
    int count() const;
    // The lowest number from 1 to 98 that is not taken.
    std::optional<int> firstFree() const;

    // "<prefix><n>-<rest>" in the program folder.
    QString pathFor(int n, const QString& rest) const;
    // Moves messages 2, 3, ... down by one until the first number that is not taken. A rename that
    // fails stops there: that message keeps its number and nothing above it moves.
    void closeUp() const;

    // The text after the second "-" of a message file name (the caller field and ".wav").
    static QString rest(const QString& fileName);
    // The caller field: after the second "-" up to the next ".".
    static QString callerField(const QString& fileName);

    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
    int m_prefix;
};

} // namespace records
