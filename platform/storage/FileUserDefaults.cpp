/*
 * Stores text, bytes and date values under string keys in one JSON file that holds a version
 * number and an object of entries, each tagged by its kind. Loading reads the file through
 * readRegularFile and decodes it in two passes. When the file is damaged, loading falls back to
 * the copy kept beside it at the last write and moves the damaged files aside under timestamped
 * names. Every change saves the whole contents through AtomicWrite, keeping the replaced file as
 * the previous copy, and is undone in memory when the save fails. While the file cannot be read,
 * unreadable_ blocks every write so nothing overwrites it, and readable() retries the load.
 */
#include "platform/storage/FileUserDefaults.h"

#include "platform/json/Json.h"
#include "platform/runtime/Log.h"
#include "platform/storage/FileRead.h"

#include <QDateTime>
#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <utility>

namespace DewlightPlatform {

namespace {

constexpr std::int64_t formatVersion = 1;

// What a look at a stored file found.
struct Absent {};
struct Damaged {};
using Found = std::variant<Absent, FileUserDefaults::Contents, Damaged, FileFailure>;

struct Read {
    Found found;
    QByteArray bytes; // of a file that decoded
};

// Only a missing name (or a missing folder on the way) counts as absent. Any other lstat failure
// falls through to readRegularFile, which reports it with its reason. A newer file becomes a
// FileFailure of kind newer, so it is refused and left alone rather than treated as damaged.
Read look(const std::filesystem::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return {Absent{}, {}};
    auto read = readRegularFile(file, FileUserDefaults::maximumFileBytes);
    if (auto* failure = std::get_if<FileFailure>(&read))
        return {std::move(*failure), {}};
    auto& bytes = std::get<QByteArray>(read);
    auto decoded = FileUserDefaults::decode(bytes);
    if (auto* contents = std::get_if<FileUserDefaults::Contents>(&decoded))
        return {std::move(*contents), std::move(bytes)};
    if (std::get<FileUserDefaults::Undecodable>(decoded) == FileUserDefaults::Undecodable::newer)
        return {
            FileFailure{file, "written by a newer version of Dewlight", FileFailure::Kind::newer},
            {}};
    return {Damaged{}, {}};
}

[[noreturn]] void damaged(const char* what) {
    throw DecodingError(DecodingError::Kind::dataCorrupted, what);
}

// Called only for a kind that knownKind accepts, so anything that is not text or date is bytes.
// Base64 that fails to decode is damage, not an empty value.
UserDefaultsValue decodeValue(std::string_view kind, JsonReader& in) {
    if (kind == "text")
        return Json::decode<std::string>(in);
    if (kind == "date")
        return UserDefaultsDate{Json::decode<double>(in)};
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(in.string()),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        damaged("bytes that are not Base64");
    return std::move(*decoded);
}

bool knownKind(std::string_view kind) {
    return kind == "text" || kind == "bytes" || kind == "date";
}

// One entry: an object of one member, named by its kind. An entry with a member of a kind this
// version does not know is kept as its text.
void readEntry(JsonReader& in, std::string key, FileUserDefaults::Contents& contents) {
    if (in.kind() != JsonKind::object)
        damaged("an entry that is not an object");
    // The entry is read again from its own raw text, so the whole object can be kept verbatim when
    // it turns out to hold a kind this version does not know.
    const std::string_view text = in.rawValue();
    JsonReader entry(text);
    entry.beginObject();
    std::string_view kind;
    std::optional<UserDefaultsValue> value;
    int members = 0;
    bool unknown = false;
    std::optional<DecodingError> failure;
    // For example, {"text":"a","bytes":"YQ=="} decodes the text, skips the second member and is
    // then refused as damaged because it counts two members. {"text":1,"future":2} keeps its text
    // even though the text member failed to decode.
    while (entry.nextKey(kind)) {
        ++members;
        if (!knownKind(kind)) {
            unknown = true;
            entry.skipValue();
        } else if (members > 1) {
            entry.skipValue();
        } else {
            // A value that fails to decode is remembered and the rest of the entry is skipped to
            // this depth, so an unknown member after it can still make the whole entry kept as
            // text. A text error is passed on at once.
            const std::size_t depth = entry.depth();
            try {
                value = decodeValue(kind, entry);
            } catch (const Json::TextError&) {
                throw;
            } catch (const DecodingError& error) {
                failure = error;
                entry.skipRest(depth);
            }
        }
    }
    if (unknown) {
        contents.values.erase(key);
        contents.unknown.insert_or_assign(contents.unknown.end(), std::move(key),
                                          std::string(text));
        return;
    }
    // Covers an empty object (no members) as well as several known kinds.
    if (members != 1)
        damaged("an entry of other than one kind");
    if (failure)
        throw DecodingError(failure->kind(), failure->what());
    // A key seen twice in the file ends up with its later entry only, whichever of the two maps
    // that entry lands in.
    contents.unknown.erase(key);
    // Written sorted, so each key goes at the end: reading stays linear in the entries.
    contents.values.insert_or_assign(contents.values.end(), std::move(key), std::move(*value));
}

// The keys of the document's object, each read by `read`; the others skipped.
void readDocument(std::string_view text,
                  const std::function<void(std::string_view, JsonReader&)>& read) {
    JsonReader in(text);
    in.whole([&] {
        in.beginObject();
        std::string_view key;
        while (in.nextKey(key))
            read(key, in);
    });
}

} // namespace

// Stale temporaries from a write killed earlier are swept before the first load.
FileUserDefaults::FileUserDefaults(std::filesystem::path file, AtomicWrite::StageHook hook)
    : file_(std::move(file)), hook_(std::move(hook)) {
    sweeper_.use(file_.parent_path());
    load();
}

// For example, a file "a/b" keeps its previous copy as "a/b.previous".
std::filesystem::path FileUserDefaults::previousFile() const {
    auto previous = file_;
    previous += ".previous";
    return previous;
}

QByteArray FileUserDefaults::encode(const Contents& contents) {
    // Laid out for a person who opens the file, as every version has written it.
    JsonWriter out(2);
    out.beginObject();
    out.field("version", formatVersion);
    out.key("values");
    out.beginObject();
    // Both maps are walked in key order and merged: values {a, c} with unknown {b, d} are written
    // a, b, c, d.
    auto unknown = contents.unknown.begin();
    const auto writeUnknownBefore = [&](const std::string* key) {
        for (; unknown != contents.unknown.end() && (!key || unknown->first < *key); ++unknown) {
            out.key(unknown->first);
            out.verbatim(unknown->second);
        }
    };
    for (const auto& [key, value] : contents.values) {
        writeUnknownBefore(&key);
        out.key(key);
        out.beginObject();
        if (const auto* text = std::get_if<std::string>(&value))
            out.field("text", *text);
        else if (const auto* bytes = std::get_if<QByteArray>(&value))
            out.field("bytes", bytes->toBase64().toStdString());
        else
            out.field("date", std::get<UserDefaultsDate>(value).seconds);
        out.endObject();
    }
    // Writes the unknown entries whose keys come after the last value.
    writeUnknownBefore(nullptr);
    out.endObject();
    out.endObject();
    return QByteArray::fromStdString(out.take() + "\n");
}

std::variant<FileUserDefaults::Contents, FileUserDefaults::Undecodable>
FileUserDefaults::decode(const QByteArray& bytes) {
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    Contents contents;
    try {
        // The version first, wherever it stands: a later format's values are not this one's.
        std::optional<std::int64_t> version;
        // The first pass reads only "version", so a newer format is recognised even when its
        // values would not parse as this one's.
        readDocument(text, [&](std::string_view key, JsonReader& in) {
            if (key == "version")
                version = Json::decode<std::int64_t>(in);
            else
                in.skipValue();
        });
        if (version && *version > formatVersion)
            return Undecodable::newer;
        // A missing version, or one lower than this format's, is damage.
        if (version != formatVersion)
            return Undecodable::damaged;
        bool found = false;
        readDocument(text, [&](std::string_view key, JsonReader& in) {
            if (key != "values") {
                in.skipValue();
                return;
            }
            found = true;
            // A second "values" member replaces what the first one gave.
            contents = {};
            in.beginObject();
            std::string_view entry;
            while (in.nextKey(entry))
                readEntry(in, std::string(entry), contents);
        });
        if (!found)
            return Undecodable::damaged;
    } catch (const DecodingError&) {
        return Undecodable::damaged;
    }
    return contents;
}

void FileUserDefaults::moveAside(const std::filesystem::path& damaged) {
    auto stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    std::error_code error;
    // Tries the stamped name, then the same name with -1 up to -99. If all 100 are taken, nothing
    // moves. A dangling link counts as taken because its own status is checked.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto aside = damaged;
        aside += ".damaged-" + stamp.toStdString();
        if (attempt > 0)
            aside += "-" + std::to_string(attempt);
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, error)))
            continue;
        std::filesystem::rename(damaged, aside, error);
        if (!error)
            qCWarning(systemLog, "The settings file %s does not decode: moved aside to %s",
                      damaged.c_str(), aside.c_str());
        // Returns after the first free name whether or not the rename worked; a failed rename is
        // not logged.
        return;
    }
}

void FileUserDefaults::load() {
    // set and remove copy unreadable_ into writeFailure_. That copy is cleared here, so a
    // successful reload leaves no failure that was only the old refusal.
    auto wasUnreadable = std::exchange(unreadable_, std::nullopt);
    if (wasUnreadable && writeFailure_ == wasUnreadable)
        writeFailure_.reset();
    contents_ = {};
    const auto refuse = [&](FileFailure failure) {
        // Once for each cause, however often the start tries again.
        if (wasUnreadable != failure)
            qCWarning(systemLog, "The settings file cannot be read, and is left as it is: %s",
                      failure.text().c_str());
        unreadable_ = std::move(failure);
    };
    auto main = look(file_);
    if (std::holds_alternative<Absent>(main.found)) {
        // Gone while it could not be read, as between the two steps of a person's mending: not
        // a new computer, which would give the account away, until the next start.
        if (wasUnreadable)
            return refuse(*FileResult::systemError(file_, ENOENT).failure());
        return; // nothing stored yet: a new computer
    }
    if (auto* failure = std::get_if<FileFailure>(&main.found))
        return refuse(std::move(*failure));
    if (auto* contents = std::get_if<Contents>(&main.found)) {
        contents_ = std::move(*contents);
        return;
    }
    // Damaged: the previous copy is looked at before anything moves, so that one which cannot
    // be read leaves both as they are.
    const auto previous = previousFile();
    // A previous copy that is absent leaves the contents empty once the main file has gone aside.
    auto before = look(previous);
    if (auto* failure = std::get_if<FileFailure>(&before.found))
        return refuse(std::move(*failure));
    moveAside(file_);
    if (std::holds_alternative<Damaged>(before.found)) {
        moveAside(previous);
        return;
    }
    if (auto* contents = std::get_if<Contents>(&before.found)) {
        contents_ = std::move(*contents);
        // Restore the main file so the next launch does not start empty.
        const auto restored = AtomicWrite::write(file_, before.bytes);
        writeFailure_ = restored.failure();
        if (!restored)
            qCWarning(systemLog, "Could not restore the settings file %s",
                      restored.failure()->text().c_str());
    }
}

// Loads again only while the file is unreadable, so contents already read are never replaced by a
// reload here.
bool FileUserDefaults::readable() {
    if (unreadable_)
        load();
    return !unreadable_;
}

void FileUserDefaults::save() {
    writeFailure_ = write();
    if (writeFailure_)
        qCWarning(systemLog, "Could not write the settings file %s: %s", file_.c_str(),
                  writeFailure_->text().c_str());
}

std::optional<FileFailure> FileUserDefaults::write() {
    // Writing while the stored file cannot be read would replace data that may still be there.
    if (unreadable_)
        return unreadable_;
    QByteArray bytes;
    try {
        bytes = encode(contents_);
    } catch (const EncodingError& error) {
        return FileFailure{file_, std::string("a value cannot be written: ") + error.what()};
    }
    // Written, it would not be read back.
    if (static_cast<std::size_t>(bytes.size()) > maximumFileBytes)
        return FileFailure{file_,
                           "would be larger than " + std::to_string(maximumFileBytes) + " bytes"};
    const auto folder = file_.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        // A file where the folder should be: "File exists" would not say which is in the way.
        std::error_code found;
        if (std::filesystem::exists(folder, found) && !std::filesystem::is_directory(folder, found))
            return FileFailure{folder, "not a folder"};
        return FileFailure{folder, error.message()};
    }
    // Through a link, the file the link names is replaced and the link stays. Its folder is the
    // one swept, which can differ from file_'s own folder.
    const auto target = AtomicWrite::linkTarget(file_);
    if (!target)
        return FileFailure{file_, "a link that cannot be followed"};
    sweeper_.use(target->parent_path());
    return AtomicWrite::write(*target, bytes, previousFile(), hook_).failure();
}

std::optional<FileFailure> FileUserDefaults::failure() const {
    if (unreadable_)
        return unreadable_;
    return writeFailure_;
}

std::optional<UserDefaultsValue> FileUserDefaults::value(const std::string& key) const {
    auto found = contents_.values.find(key);
    if (found == contents_.values.end())
        return std::nullopt;
    return found->second;
}

// A value equal to the stored one is still saved when an earlier write failed, so the next set
// retries that write.
void FileUserDefaults::set(const std::string& key, UserDefaultsValue value) {
    if (unreadable_) {
        writeFailure_ = unreadable_;
        return;
    }
    // Written, it would make the whole file unreadable, and the next write its previous copy too.
    if (!isStorable(value)) {
        qCWarning(systemLog, "A date that is not a finite number was not stored under %s",
                  key.c_str());
        writeFailure_ = FileFailure{file_, "a date that is not a finite number under " + key};
        return;
    }
    auto& values = contents_.values;
    const auto found = values.find(key);
    if (found != values.end() && found->second == value && !writeFailure_)
        return;
    auto before = found != values.end() ? std::optional(found->second) : std::nullopt;
    // An unknown entry under the same key is taken out so the file does not hold the key twice. It
    // is put back if the save fails.
    auto unknown = contents_.unknown.extract(key);
    values.insert_or_assign(key, std::move(value));
    save();
    if (!writeFailure_)
        return;
    // Not written, so not kept: the value read is the value stored.
    if (before)
        values.insert_or_assign(key, std::move(*before));
    else
        values.erase(key);
    if (unknown)
        contents_.unknown.insert(std::move(unknown));
}

void FileUserDefaults::remove(const std::string& key) {
    if (unreadable_) {
        writeFailure_ = unreadable_;
        return;
    }
    auto value = contents_.values.extract(key);
    auto unknown = contents_.unknown.extract(key);
    // With nothing to remove, a save happens only to retry a failed write.
    if (!value && !unknown && !writeFailure_)
        return;
    save();
    if (!writeFailure_)
        return;
    if (value)
        contents_.values.insert(std::move(value));
    if (unknown)
        contents_.unknown.insert(std::move(unknown));
}

// Only decoded values are listed; keys held as unknown text are not.
std::vector<std::string> FileUserDefaults::keys() const {
    std::vector<std::string> result;
    result.reserve(contents_.values.size());
    for (const auto& [key, value] : contents_.values)
        result.push_back(key);
    return result;
}

} // namespace DewlightPlatform
