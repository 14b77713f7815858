#pragma once

#include "platform/DdeSource.h"

namespace platform {

// Keeps the reader so a test can ask for items as a client would.
class MemoryDdeSource final : public DdeSource {
public:
    bool open(const QString& service, const QString& topic, ItemReader reader) override
    {
        m_service = service;
        m_topic = topic;
        m_reader = std::move(reader);
        return true;
    }
    void close() override { m_reader = {}; }

    std::optional<QString> request(const QString& item) const { return m_reader ? m_reader(item) : std::nullopt; }
    QString service() const { return m_service; }
    QString topic() const { return m_topic; }

private:
    QString m_service;
    QString m_topic;
    ItemReader m_reader;
};

} // namespace platform
