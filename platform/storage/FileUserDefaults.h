#pragma once

#include "platform/storage/AtomicWrite.h"
#include "platform/storage/UserDefaults.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <variant>

namespace DewlightPlatform {

// The defaults of this computer, kept in one JSON file (never synced: each computer needs its own
// writer identity). Every change is written through at once; an unchanged value writes nothing,
// and a change that cannot be written is not kept, so what is read is what the file holds.
// The file that a write replaces is kept as "<name>.previous" to fall back to. Only a file that
// was read whole and does not decode is damaged: it is moved aside as "<name>.damaged-<time>",
// never overwritten. One that cannot be read (no permission, a link that cannot be followed, a
// folder or a pipe in its place, larger than any of ours) or that a newer version wrote is an
// existing file that cannot be read: it is left as it is, nothing is written over it, and the
// defaults are not readable until it is mended. An entry of a kind this version does not know
// is kept as it is written and otherwise ignored. A symbolic link in place of the file is
// written through to its target. Temporary files that an interrupted write left in the folder
// are removed when the defaults open, and on a later write once they have become stale.
class FileUserDefaults final : public UserDefaults {
public:
    // Far above what the application stores (a few hundred bytes for each account this computer
    // has used); a larger file is not ours, and is neither read nor written.
    static constexpr std::size_t maximumFileBytes = std::size_t{16} * 1024 * 1024;

    // `file` is usually $XDG_STATE_HOME/dewlight/defaults.json; its folder is created on the
    // first write.
    explicit FileUserDefaults(std::filesystem::path file, AtomicWrite::StageHook hook = {});

    bool readable() override;
    std::optional<UserDefaultsValue> value(const std::string& key) const override;
    void set(const std::string& key, UserDefaultsValue value) override;
    void remove(const std::string& key) override;
    std::vector<std::string> keys() const override;

    const std::filesystem::path& file() const { return file_; }
    // False after a write that did not reach the disk (or a value refused as not storable).
    bool lastWriteSucceeded() const { return !writeFailure_; }
    // Why the file cannot be read, else the last write that failed.
    std::optional<FileFailure> failure() const override;

    // The file's contents: the values, and the entries of kinds this version does not know, each
    // as the text it was read from.
    struct Contents {
        std::map<std::string, UserDefaultsValue> values;
        std::map<std::string, std::string> unknown;
    };
    enum class Undecodable {
        damaged, // not a file of ours
        newer,   // a file of a later format
    };
    // Throws `EncodingError` for a key or a text that is not UTF-8.
    static QByteArray encode(const Contents& contents);
    static std::variant<Contents, Undecodable> decode(const QByteArray& bytes);

private:
    std::filesystem::path previousFile() const;
    void load();
    void moveAside(const std::filesystem::path& damaged);
    void save();
    // Writes the values; why not when that fails.
    std::optional<FileFailure> write();

    std::filesystem::path file_;
    AtomicWrite::StageHook hook_;
    AtomicWrite::TemporarySweeper sweeper_;
    Contents contents_;
    std::optional<FileFailure> writeFailure_;
    // Why the stored file cannot be read, while it cannot.
    std::optional<FileFailure> unreadable_;
};

} // namespace DewlightPlatform
