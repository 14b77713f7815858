#pragma once

#include "platform/DdeSource.h"

#include <QDBusConnection>

#include <memory>

namespace platform {

class DdeAdaptor;

// The source on the session bus: bus name "<service>.<topic>", object "/<topic>", interface
// "<service>.Dde" with the one method Request(item) -> text. An unknown item gives the D-Bus error
// "<service>.Dde.Error.NoSuchItem".
class DBusDdeSource final : public DdeSource {
public:
    explicit DBusDdeSource(QDBusConnection bus = QDBusConnection::sessionBus());
    ~DBusDdeSource() override;

    bool open(const QString& service, const QString& topic, ItemReader reader) override;
    void close() override;

    static QString busName(const QString& service, const QString& topic) { return service + QLatin1Char('.') + topic; }

private:
    QDBusConnection m_bus;
    std::unique_ptr<DdeAdaptor> m_adaptor;
    QString m_busName;
    QString m_path;
};

} // namespace platform
