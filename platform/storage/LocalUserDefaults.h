#pragma once

#include "platform/storage/UserDefaults.h"

#include <map>

namespace DewlightPlatform {

// In-memory defaults for tests and scratch stores. `writes()` counts the changes that would have
// reached a file, so a test can see that an unchanged value writes nothing.
class LocalUserDefaults final : public UserDefaults {
public:
    LocalUserDefaults() = default;
    explicit LocalUserDefaults(std::map<std::string, UserDefaultsValue> initial)
        : values_(std::move(initial)) {}

    std::optional<UserDefaultsValue> value(const std::string& key) const override;
    void set(const std::string& key, UserDefaultsValue value) override;
    void remove(const std::string& key) override;
    std::vector<std::string> keys() const override;

    std::optional<FileFailure> failure() const override { return failure_; }

    int writes() const { return writes_; }
    // From now on every change fails as the file's write would, with `failure`, and is not
    // kept; none: changes succeed again.
    void failWrites(std::optional<FileFailure> failure) { failWrites_ = std::move(failure); }

private:
    void written();

    std::map<std::string, UserDefaultsValue> values_;
    int writes_ = 0;
    std::optional<FileFailure> failWrites_;
    std::optional<FileFailure> failure_;
};

} // namespace DewlightPlatform
