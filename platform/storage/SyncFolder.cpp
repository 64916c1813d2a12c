#include "platform/storage/SyncFolder.h"

#include "platform/storage/FileRead.h"

#include <QCryptographicHash>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <system_error>
#include <utility>

namespace DewlightPlatform {

namespace {

constexpr qint64 tokenLimit = 4096;
// A longer text is read and found to be no token (a sync tool writing in place shows a part of
// one); what is larger still is not read at all.
constexpr std::size_t tokenReadLimit = std::size_t{1024} * 1024;

struct Look {
    SyncFolder::Availability availability{};
    std::optional<std::string> token;
};

Look look(const std::filesystem::path& root, bool tokenKnown) {
    using A = SyncFolder::Availability;
    std::error_code error;
    auto linkStatus = std::filesystem::symlink_status(root, error);
    if (error || !std::filesystem::exists(linkStatus))
        return {A::notConfigured, std::nullopt};
    std::filesystem::directory_iterator entries(root, error);
    if (error)
        return {A::offline, std::nullopt}; // dangling link, not a folder, or unreadable
    bool empty = entries == std::filesystem::directory_iterator();
    auto tokenFile = root / "account";
    if (!std::filesystem::exists(tokenFile, error)) {
        // A token behind a link that cannot be followed is away, as on an unmounted share.
        std::error_code linkError;
        const bool brokenLink =
            std::filesystem::is_symlink(std::filesystem::symlink_status(tokenFile, linkError));
        if (error || brokenLink || (empty && tokenKnown))
            return {A::offline, std::nullopt}; // most likely an unmounted share
        return {A::online, std::nullopt};
    }
    // A file that cannot be read, or is no file at all, is away too: never a sign-out.
    auto read = readRegularFile(tokenFile, tokenReadLimit);
    auto* bytes = std::get_if<QByteArray>(&read);
    if (!bytes)
        return {A::offline, std::nullopt};
    const auto text = bytes->trimmed();
    // No sync tool writes a token that is empty, that long or not UTF-8 (half a write, or
    // garbage): it names no account, and is never taken for one that cannot be kept.
    if (text.isEmpty() || text.size() > tokenLimit || !text.isValidUtf8())
        return {A::online, std::nullopt};
    return {A::online, text.toStdString()};
}

// Another machine writes straight into these; inotify only sees this machine's writes.
bool isRemote(const std::filesystem::path& path) {
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case FUSE_SUPER_MAGIC:
    case CODA_SUPER_MAGIC:
    case AFS_SUPER_MAGIC:
    case CEPH_SUPER_MAGIC:
    case V9FS_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

SyncFolder::SyncFolder(std::filesystem::path root, Clock& clock, Options options, QObject* parent)
    : QObject(parent), root_(std::move(root)),
      files_(
          clock, [this](std::uint32_t) { scheduleRescan(); }, options.watches),
      clock_(clock), options_(std::move(options)) {
    auto first = look(root_, options_.lastToken.has_value());
    availability_ = first.availability;
    // Away at the start is offline, not a sign-out: the account of the last run stays.
    token_ = first.availability == Availability::offline ? options_.lastToken : first.token;
    watch();
}

std::optional<std::filesystem::path> SyncFolder::accountFolder() const {
    if (!token_)
        return std::nullopt;
    // A digest names the folder, so any token text makes a safe name.
    auto digest =
        QCryptographicHash::hash(QByteArray::fromStdString(*token_), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return root_ / ("account-" + digest.toStdString());
}

void SyncFolder::scheduleRescan() {
    if (!debounce_.isArmed())
        debounce_ = clock_.after(options_.debounceMs / 1000.0, [this] { rescan(); });
}

void SyncFolder::armPeriodic() {
    periodic_ = clock_.after(options_.rescanIntervalMs / 1000.0, [this] {
        armPeriodic();
        scheduleRescan();
    });
}

void SyncFolder::rescan() {
    debounce_.cancel();
    auto next = look(root_, token_.has_value());
    availability_ = next.availability;
    bool tokenChangedNow = false;
    // Offline keeps the last token: an unmounted share is not a sign-out.
    if (next.availability == Availability::online ||
        next.availability == Availability::notConfigured) {
        if (next.token != token_) {
            token_ = next.token;
            tokenChangedNow = true;
        }
    }
    watch();
    if (tokenChangedNow)
        emit tokenChanged();
    emit rescanned();
}

void SyncFolder::watch() {
    // Renewed after every look: a replaced file or folder is another inode. A path that stays
    // keeps its watch, so a change made after the look, while the token is being written say,
    // still brings the next look.
    files_.startRenewal();
    files_.addToward(root_);
    std::error_code error;
    if (std::filesystem::is_symlink(root_, error)) {
        auto target = std::filesystem::read_symlink(root_, error);
        if (!error && !std::filesystem::exists(root_, error)) {
            // A dangling link: its target may still appear.
            files_.addToward(root_.parent_path() / target);
        }
    }
    const bool present = std::filesystem::is_directory(root_, error);
    if (present) {
        files_.add(root_, FileWatch::changeEvents);
        files_.add(root_ / "account", IN_CLOSE_WRITE | IN_ATTRIB | FileWatch::selfEvents);
        if (auto folder = accountFolder())
            files_.add(*folder, FileWatch::changeEvents);
        // A folder above it that moves (the sync tool's folder the link points into, moved
        // away) tells nothing to the watches below: each folder on its real path is watched
        // for its own move or removal.
        const auto real = std::filesystem::canonical(root_, error);
        if (!error)
            for (auto above = real.parent_path(); above.has_relative_path();
                 above = above.parent_path())
                files_.add(above, FileWatch::selfEvents | IN_ONLYDIR);
    }
    files_.finishRenewal();
    if (present && isRemote(root_)) {
        if (!periodic_.isArmed())
            armPeriodic();
    } else {
        periodic_.cancel();
    }
    // An unmounted share comes back with a mount, which no inotify event tells.
    watchMounts(availability_ == Availability::offline);
}

void SyncFolder::watchMounts(bool wanted) {
    if (!wanted) {
        mounts_ = OwnedDescriptor();
        return;
    }
    if (mounts_.isOpen())
        return;
    mounts_ = OwnedDescriptor(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    // The table reports a change as urgent data, once per change.
    mounts_.watch([this] { scheduleRescan(); }, true);
}

} // namespace DewlightPlatform
