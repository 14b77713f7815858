/*
 * Serves named text items over D-Bus, passing each valid Request to the reader given to open. The
 * adaptor answers messages, while DBusDdeSource owns it and manages its registrations. A non-null
 * m_adaptor marks the source as open, and both close and the failure paths of open rely on that.
 */
#include "platform/DBusDdeSource.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVirtualObject>

namespace platform {

// Answers Request on the object; anything else is left to the bus (an unknown method error).
class DdeAdaptor final : public QDBusVirtualObject {
public:
    DdeAdaptor(QString interfaceName, DdeSource::ItemReader reader) : m_interface(std::move(interfaceName)), m_reader(std::move(reader)) {}

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"%1\"><method name=\"Request\"><arg name=\"item\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"text\" type=\"s\" direction=\"out\"/></method></interface>")
            .arg(m_interface);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // D-Bus lets a caller leave the interface out, so an empty one is accepted. Returning
        // false tells Qt the message was not handled.
        if (message.type() != QDBusMessage::MethodCallMessage || message.member() != QLatin1String("Request")
            || (!message.interface().isEmpty() && message.interface() != m_interface))
            return false;
        const QList<QVariant> args = message.arguments();
        // Exactly one string is accepted. The error sent here is the reply, hence true: the
        // message counts as handled.
        if (args.size() != 1 || args.first().metaType() != QMetaType::fromType<QString>()) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Request takes one item name")));
            return true;
        }
        // An empty std::function would throw when called, so a missing reader is treated as having
        // no items.
        const std::optional<QString> text = m_reader ? m_reader(args.first().toString()) : std::nullopt;
        if (!text)
            connection.send(message.createErrorReply(m_interface + QStringLiteral(".Error.NoSuchItem"),
                                                     QStringLiteral("No such item: ") + args.first().toString()));
        else
            connection.send(message.createReply(*text));
        return true;
    }

private:
    QString m_interface;
    DdeSource::ItemReader m_reader;
};

DBusDdeSource::DBusDdeSource(QDBusConnection bus) : m_bus(std::move(bus)) {}

DBusDdeSource::~DBusDdeSource() { close(); }

bool DBusDdeSource::open(const QString& service, const QString& topic, ItemReader reader)
{
    // One topic is served at a time; opening again first withdraws the previous one.
    close();
    if (!m_bus.isConnected())
        return false;
    m_adaptor = std::make_unique<DdeAdaptor>(service + QStringLiteral(".Dde"), std::move(reader));
    m_path = QLatin1Char('/') + topic;
    // The object goes up before the bus name, so a client that sees the name appear can already
    // reach it. For service "A" and topic "B" these are "/B" and "A.B", with interface "A.Dde".
    if (!m_bus.registerVirtualObject(m_path, m_adaptor.get())) {
        m_adaptor.reset();
        return false;
    }
    m_busName = busName(service, topic);
    // Fails when another process holds the name, for instance. The object is then withdrawn and
    // the fields reset, leaving the source closed.
    if (!m_bus.registerService(m_busName)) {
        m_bus.unregisterObject(m_path);
        m_adaptor.reset();
        m_busName.clear();
        return false;
    }
    return true;
}

void DBusDdeSource::close()
{
    // Makes a repeated close harmless, including the one from the destructor.
    if (!m_adaptor)
        return;
    // Unregistered before the adaptor is destroyed, since the bus connection doesn't own the
    // object it was given.
    m_bus.unregisterObject(m_path);
    if (!m_busName.isEmpty())
        m_bus.unregisterService(m_busName);
    m_adaptor.reset();
    m_busName.clear();
}

} // namespace platform
