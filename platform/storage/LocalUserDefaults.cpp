/*
 * In-memory defaults. set and remove pass through written(), which takes the configured failure as
 * the current one and counts only the writes that succeed. A failed change leaves the map
 * untouched, and failure() reports the outcome of the last write.
 */
#include "platform/storage/LocalUserDefaults.h"

namespace DewlightPlatform {

std::optional<UserDefaultsValue> LocalUserDefaults::value(const std::string& key) const {
    auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

void LocalUserDefaults::set(const std::string& key, UserDefaultsValue value) {
    // An unstorable value is dropped without touching the count or the failure.
    if (!isStorable(value))
        return;
    const auto found = values_.find(key);
    // While a failure stands, even an unchanged value is written again, so the write can clear the
    // failure.
    if (found != values_.end() && found->second == value && !failure_)
        return;
    written();
    // A change that fails is not kept, as in the file's defaults.
    if (!failure_)
        values_.insert_or_assign(key, std::move(value));
}

void LocalUserDefaults::remove(const std::string& key) {
    // Same rule as in set: removing an absent key is still attempted while a failure stands.
    if (!values_.contains(key) && !failure_)
        return;
    written();
    if (!failure_)
        values_.erase(key);
}

void LocalUserDefaults::written() {
    failure_ = failWrites_;
    if (!failure_)
        ++writes_;
}

std::vector<std::string> LocalUserDefaults::keys() const {
    std::vector<std::string> result;
    result.reserve(values_.size());
    for (const auto& [key, value] : values_)
        result.push_back(key);
    return result;
}

} // namespace DewlightPlatform
