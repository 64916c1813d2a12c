#pragma once

#include <QHash>
#include <algorithm>
#include <utility>

namespace ui {

// A bounded table of things costly to make and drawn again and again: when full, the entry used
// least recently goes first. Finding an entry counts as a use, and so does keeping it. A full
// table looks through all its entries to evict one, which suits the few hundred it is made for.
template <typename Key, typename Value> class LruCache {
public:
    explicit LruCache(qsizetype capacity) : capacity_(capacity) {}

    // The value kept for `key`, now the most recently used; null when none is kept. Valid until
    // the next insert.
    Value* find(const Key& key) {
        const auto found = kept_.find(key);
        if (found == kept_.end())
            return nullptr;
        found->used = ++uses_;
        return &found->value;
    }
    // Keeps `value` for `key`, first evicting the least recently used entry when full. The
    // reference is valid until the next insert.
    Value& insert(const Key& key, Value value) {
        if (kept_.size() >= capacity_ && !kept_.isEmpty())
            kept_.erase(
                std::min_element(kept_.begin(), kept_.end(),
                                 [](const Kept& a, const Kept& b) { return a.used < b.used; }));
        return kept_.insert(key, Kept{std::move(value), ++uses_})->value;
    }

private:
    struct Kept {
        Value value;
        quint64 used = 0;
    };
    qsizetype capacity_;
    QHash<Key, Kept> kept_;
    quint64 uses_ = 0;
};

} // namespace ui
