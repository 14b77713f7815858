#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace platform {

// A read-only data-exchange source: clients ask for an item by name under a service and topic and get
// its current text. No command is accepted.
class DdeSource {
public:
    // Gives the current text of an item, or nothing when there is no such item.
    using ItemReader = std::function<std::optional<QString>(const QString& item)>;

    virtual ~DdeSource() = default;
    // Starts serving; false when the source could not be opened (the program goes on without it).
    virtual bool open(const QString& service, const QString& topic, ItemReader reader) = 0;
    virtual void close() = 0;
};

} // namespace platform
