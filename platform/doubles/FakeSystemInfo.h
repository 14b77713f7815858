/*
 * Answers from two stored values instead of asking the machine: offline and with the folder given
 * at construction, until a test calls the setters.
 */
#pragma once

#include "platform/SystemInfo.h"

namespace platform {

class FakeSystemInfo final : public SystemInfo {
public:
    explicit FakeSystemInfo(QString folder = {}) : m_folder(std::move(folder)) {}
    bool isOnline() override { return m_online; }
    QString systemFolder() override { return m_folder; }
    void setOnline(bool online) { m_online = online; }
    void setSystemFolder(const QString& folder) { m_folder = folder; }

private:
    QString m_folder;
    bool m_online = false;
};

} // namespace platform
