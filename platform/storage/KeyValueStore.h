#pragma once

// The key-value store shared between the user's computers, and the changes it reports.

#include <QByteArray>
#include <QObject>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DewlightPlatform {

// Why the shared store changed under this process.
enum class KeyValueStoreChangeReason : std::int64_t {
    serverChange = 0,
    initialSync = 1,
    quotaViolation = 2,
    accountChange = 3,
};

// One external-change notice. Both entries are carried as sent (an invalid QVariant when absent),
// because readers must refuse a reason that is not an integer or keys that are not a list of texts
// rather than guess.
struct KeyValueStoreChange {
    QVariant reason;
    QVariant changedKeys;

    static KeyValueStoreChange make(std::optional<KeyValueStoreChangeReason> reason,
                                    std::optional<std::vector<std::string>> keys);

    // The reason when it is an integer (booleans, floating numbers and texts are not).
    std::optional<std::int64_t> integerReason() const;
    // The changed keys when they are a list made only of texts.
    std::optional<std::vector<std::string>> keyList() const;
};

// The key-value store that every computer of one account shares. Values are bytes. Writes of this
// process never come back to it as a notice; changes made elsewhere arrive as `externalChange`.
class KeyValueStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~KeyValueStore() override = default;

    // Every key now in the store, sorted.
    virtual std::vector<std::string> keys() const = 0;
    virtual std::optional<QByteArray> data(const std::string& key) const = 0;
    virtual void set(const std::string& key, const QByteArray& data) = 0;
    virtual void remove(const std::string& key) = 0;
    // Asks the store to exchange pending changes now.
    virtual void synchronize() = 0;
    // False while the store cannot be reached (a sync folder on a share that is not mounted):
    // writes are dropped meanwhile, and when it is back it posts an initial-sync notice without
    // a key list, so that every writer writes again what it holds.
    virtual bool reachable() const { return true; }
    // True while the store is there but refuses what is written to it (a read-only folder, a
    // full disk): the store tries the writes again by itself, and when it takes them again it
    // posts an initial-sync notice, as when it comes back.
    virtual bool refusesWrites() const { return false; }

signals:
    void externalChange(const DewlightPlatform::KeyValueStoreChange& change);
    // `reachable` changed.
    void reachableChanged();
    // `refusesWrites` changed.
    void refusesWritesChanged();
};

} // namespace DewlightPlatform
