/*
 * Checks the Linux storage layer against the real file system inside temporary folders: where the
 * XDG variables put the data folder, defaults file and sync folder, and how LinuxFileSystem and
 * AtomicWrite create, read and replace files while refusing anything that is no regular file.
 * Failures come back as FileFailure values holding the path and a reason text, and the tests
 * compare that text exactly, so rewording a reason breaks them. The watch test advances a
 * FakeClock through DewlightTest::waitUntil rather than waiting in real time. The lock test forks
 * a child that holds an InstanceLock and reports through a pipe before the parent tries to take
 * the same lock.
 */
#include "platform/storage/AtomicWrite.h"
#include "platform/storage/InstanceLock.h"
#include "platform/storage/LinuxFileSystem.h"
#include "platform/storage/XdgPaths.h"
#include "tests/support/ClockWait.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

using namespace DewlightPlatform;
namespace fs = std::filesystem;

namespace {

// Each case maps a made-up environment to the expected paths: an empty XDG_DATA_HOME and a
// relative XDG_STATE_HOME fall back to the HOME-based folders just as unset ones do, and with no
// HOME neither path exists.
TEST(XdgPaths, FollowTheBaseDirectoryRules) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        std::optional<fs::path> data, defaults;
    };
    const Case cases[] = {
        {"set",
         {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}, {"XDG_STATE_HOME", "/s"}},
         "/d/Dewlight",
         "/s/dewlight/defaults.json"},
        {"unset",
         {{"HOME", "/home/u"}},
         "/home/u/.local/share/Dewlight",
         "/home/u/.local/state/dewlight/defaults.json"},
        {"empty or relative",
         {{"HOME", "/home/u"}, {"XDG_DATA_HOME", ""}, {"XDG_STATE_HOME", "rel"}},
         "/home/u/.local/share/Dewlight",
         "/home/u/.local/state/dewlight/defaults.json"},
        {"no home", {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup reads only the case's map, so the real environment never leaks in; a name
        // absent from the map answers nullopt, which models an unset variable, unlike the empty
        // string in the third case.
        auto paths = XdgPaths::from([&](const char* name) -> std::optional<std::string> {
            auto found = c.environment.find(name);
            return found == c.environment.end() ? std::nullopt : std::optional(found->second);
        });
        EXPECT_EQ(paths.dataFolder, c.data);
        EXPECT_EQ(paths.defaultsFile, c.defaults);
        // The sync folder is checked only where a data folder is expected, and sits inside it,
        // e.g. /d/Dewlight/Sync in the first case.
        if (c.data) {
            EXPECT_EQ(paths.syncFolder, *c.data / "Sync");
        }
    }
}

TEST(LinuxFileSystem, CreatesReadsAndReplacesFiles) {
    QTemporaryDir temp;
    fs::path root(temp.path().toStdString());
    FakeClock clock;
    LinuxFileSystem files(root / "Dewlight", clock);
    auto folder = *files.dataFolder();
    // writeAtomically does not create missing parents, so it fails until createFolders has run.
    EXPECT_FALSE(files.writeAtomically(folder / "A.json", "x")) << "the folder must exist";
    // Passing "deep/.." also creates "deep", which the folder-replacement check and the final
    // listing rely on.
    ASSERT_TRUE(files.createFolders(folder / "deep" / ".."));
    // Creating a folder that already exists still succeeds.
    EXPECT_TRUE(files.createFolders(folder));
    ASSERT_TRUE(files.writeAtomically(folder / "A.json", "a long first version"));
    // The second version is shorter than the first, so reading back exactly "second" shows that no
    // tail of the longer version survives.
    ASSERT_TRUE(files.writeAtomically(folder / "A.json", "second"));
    EXPECT_EQ(files.read(folder / "A.json"), QByteArray("second"));
    EXPECT_FALSE(files.read(folder / "B.json"));
    EXPECT_FALSE(files.read(folder)) << "a folder is not a file";
    EXPECT_FALSE(files.writeAtomically(folder / "deep", "x")) << "a folder is not replaced";
    EXPECT_FALSE(files.createFolders(folder / "A.json" / "sub"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The listing holds only the real entries, so neither the successful nor the refused writes
    // left a temporary file behind.
    EXPECT_EQ(names, (std::vector<std::string>{"A.json", "deep"})) << "no temporary is left";
}

// A rename puts a file in the place of whatever had the name: a pipe, a device (run as root, the
// machine's /dev/null) or a folder is refused before anything is written, and stays what it was.
// The device is a node of the test's own, made where the test may make one (as root): a fault
// here must not replace a device the machine uses.
TEST(AtomicWrite, ReplacesOnlyAFile) {
    QTemporaryDir temp;
    const fs::path folder(temp.path().toStdString());
    const fs::path pipe = folder / "pipe.png";
    const fs::path inner = folder / "folder.png";
    const fs::path device = folder / "null.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(fs::create_directory(inner));
    struct Case {
        fs::path target;
        std::string reason;
        fs::file_type kept;
    };
    std::vector<Case> cases = {
        {pipe, "not a regular file", fs::file_type::fifo},
        {inner, "Is a directory", fs::file_type::directory},
    };
    // mknod succeeds only with enough privilege; without it the device case is skipped rather than
    // failing the test.
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
        cases.push_back({device, "not a regular file", fs::file_type::character});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.string());
        const FileResult written = AtomicWrite::write(c.target, "picture");
        ASSERT_FALSE(written);
        // A pipe and a device share one reason text, while a folder yields the system's own "Is a
        // directory".
        EXPECT_EQ(written.failure(), (FileFailure{c.target, c.reason}));
        // symlink_status inspects the entry itself, so a target replaced by a renamed file would
        // show up as a regular file here.
        EXPECT_EQ(fs::symlink_status(c.target).type(), c.kept);
    }
    // The refused write put nothing inside the folder it was aimed at.
    EXPECT_TRUE(fs::is_empty(inner));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The device name is dropped because it exists only when mknod succeeded; what remains shows
    // no temporary beside any target.
    std::erase(names, "null.png");
    EXPECT_EQ(names, (std::vector<std::string>{"folder.png", "pipe.png"})) << "a temporary is left";
}

TEST(LinuxFileSystem, AFileAboveTheLimitIsRefusedUnread) {
    QTemporaryDir temp;
    const fs::path file = fs::path(temp.path().toStdString()) / "A.json";
    FakeClock clock;
    LinuxFileSystem files(file.parent_path(), clock);
    // Sparse: a hundred megabytes of size that takes no room on the disk.
    {
        QFile handle(file);
        ASSERT_TRUE(handle.open(QIODevice::WriteOnly));
        // Resizing without writing makes the file sparse, so the size check must come from the
        // file's metadata, not from reading.
        ASSERT_TRUE(handle.resize(qint64{100} * 1024 * 1024));
    }
    const auto refused = files.readAtMost(file, 1024);
    ASSERT_TRUE(std::holds_alternative<FileFailure>(refused));
    EXPECT_EQ(std::get<FileFailure>(refused).text(), file.string() + ": larger than 1024 bytes");

    {
        QFile handle(file);
        ASSERT_TRUE(handle.open(QIODevice::WriteOnly | QIODevice::Truncate));
        handle.write(QByteArray(1024, 'x'));
    }
    // The limit is inclusive: a file of exactly 1024 bytes is read whole.
    EXPECT_EQ(std::get<QByteArray>(files.readAtMost(file, 1024)), QByteArray(1024, 'x'))
        << "exactly the limit is read";

    const auto missing = files.readAtMost(file.parent_path() / "B.json", 1024);
    ASSERT_TRUE(std::holds_alternative<FileFailure>(missing));
    // A missing file is a failure too, and it names the path that was asked for.
    EXPECT_EQ(std::get<FileFailure>(missing).path, file.parent_path() / "B.json");
}

// Whatever stands in a file's place, what is no regular file is refused before a byte is read:
// a pipe would hold the reader for ever, a device never end, a folder is no file.
TEST(LinuxFileSystem, WhatIsNoFileIsRefusedUnread) {
    QTemporaryDir temp;
    const fs::path root(temp.path().toStdString());
    FakeClock clock;
    LinuxFileSystem files(root, clock);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a named pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "a named pipe, not a file"},
        {"a link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
         "a device, not a file"},
        {"a link to /dev/null", [](const fs::path& at) { fs::create_symlink("/dev/null", at); },
         "a device, not a file"},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index in the array gives each case a fresh name, "0.json" to "3.json".
        const fs::path file = root / (std::to_string(&c - cases) + ".json");
        c.make(file);
        const auto refused = files.readAtMost(file, 1024);
        ASSERT_TRUE(std::holds_alternative<FileFailure>(refused));
        EXPECT_EQ(std::get<FileFailure>(refused), (FileFailure{file, c.reason}));
    }
}

// Only the system's "no such entry" counts as none: anything it cannot tell is left to the read
// that follows, which says why, so a state that is there is never taken for a fresh start.
TEST(LinuxFileSystem, NothingIsThereOnlyWhenTheSystemSaysSo) {
    QTemporaryDir temp;
    const fs::path root(temp.path().toStdString());
    FakeClock clock;
    LinuxFileSystem files(root, clock);
    std::ofstream(root / "A.json") << "{}";
    fs::create_symlink(root / "away" / "A.json", root / "dangling");
    // A link pointing at itself, so resolving "loop/A.json" can never finish.
    fs::create_symlink(root / "loop", root / "loop");
    const struct {
        fs::path path;
        bool exists;
    } cases[] = {
        {root / "A.json", true},          {root / "B.json", false},
        {root / "A.json" / "sub", false}, {root / "dangling", true},
        {root / "loop" / "A.json", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files.exists(c.path), c.exists);
    }
}

// A file that could not be read, and what a person does to mend it: each mending is seen, and
// the file read or a neighbour written is not.
TEST(LinuxFileSystem, AWatchSeesTheFileMended) {
    // The clock's step while a look is pending, on a machine that gives no watch.
    constexpr double step = 0.5;
    const auto write = [](const fs::path& path, const char* text) { std::ofstream(path) << text; };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> breakIt, mend;
    };
    const Case cases[] = {
        {"a link whose target appears",
         [](const fs::path& file) {
             fs::create_directory(file.parent_path() / "away");
             // The link's target folder exists but the file does not, so the mend is a file
             // appearing there.
             fs::create_symlink(file.parent_path() / "away" / "A.json", file);
         },
         [&](const fs::path& file) { write(file.parent_path() / "away" / "A.json", "{}"); }},
        {"a link whose target's folder appears",
         [](const fs::path& file) {
             // Here even the target's folder is missing, so the watch must notice a change one
             // level further up.
             fs::create_symlink(file.parent_path() / "mount" / "A.json", file);
         },
         [](const fs::path& file) { fs::create_directory(file.parent_path() / "mount"); }},
        {"permissions given back",
         [&](const fs::path& file) {
             write(file, "{}");
             // With no permissions the read fails, though the file is there.
             fs::permissions(file, fs::perms::none);
         },
         [](const fs::path& file) { fs::permissions(file, fs::perms::owner_read); }},
        {"replaced by a good copy", [&](const fs::path& file) { write(file, "damaged"); },
         [&](const fs::path& file) {
             write(file.parent_path() / "copy", "{}");
             // The rename puts a new file in the old one's place, so a watch tied only to the
             // first file would miss it.
             fs::rename(file.parent_path() / "copy", file);
         }},
        {"written in place", [&](const fs::path& file) { write(file, "damaged"); },
         [&](const fs::path& file) { write(file, "{}"); }},
        {"a folder in its place removed", [](const fs::path& file) { fs::create_directory(file); },
         [](const fs::path& file) { fs::remove(file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        const fs::path folder = fs::path(temp.path().toStdString()) / "Dewlight";
        fs::create_directory(folder);
        const fs::path file = folder / "A.json";
        // The file is broken before the LinuxFileSystem and its watch exist, so the watch starts
        // on a file that cannot be read.
        c.breakIt(file);
        FakeClock clock;
        LinuxFileSystem files(folder, clock);
        int changes = 0;
        const auto watch = files.watch(file, [&] { ++changes; });
        (void)files.read(file);
        write(folder / "B.json", "{}");
        // waitUntil is expected to give up: neither the failed read nor writing the neighbouring
        // B.json may fire the callback.
        EXPECT_FALSE(DewlightTest::waitUntil(
            clock, step, [&] { return changes > 0; }, 100))
            << "a read or a neighbour is no change";
        c.mend(file);
        // After the mend the callback must fire within waitUntil's default bound.
        EXPECT_TRUE(DewlightTest::waitUntil(clock, step, [&] { return changes > 0; }));
    }
}

// In any home folder the system accepts: one whose name is not UTF-8 (a Latin-1 "Jérôme") too.
TEST(InstanceLock, ASecondProcessLearnsThatOneIsRunning) {
    // The second home name holds Latin-1 bytes that are not valid UTF-8, so the lock path must be
    // handled as raw bytes.
    for (const char* home : {"user", "J\xe9r\xf4me"}) {
        SCOPED_TRACE(home);
        QTemporaryDir temp;
        fs::path lockFile =
            fs::path(temp.path().toStdString()) / home / "Dewlight" / "dewlight.lock";
        int ready[2];
        // The pipe makes the parent wait until the child has tried the lock, so the parent never
        // races it to acquire first.
        ASSERT_EQ(::pipe(ready), 0);
        pid_t first = ::fork();
        ASSERT_GE(first, 0);
        if (first == 0) {
            InstanceLock lock(lockFile);
            // After answering, the child sleeps in pause and keeps holding the lock until it is
            // killed.
            char answer = lock.acquire() == InstanceLock::Result::acquired ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            ::pause();
            ::_exit(0);
        }
        char answer = 0;
        ASSERT_EQ(::read(ready[0], &answer, 1), 1);
        ASSERT_EQ(answer, 'y');

        InstanceLock second(lockFile);
        EXPECT_EQ(second.acquire(), InstanceLock::Result::heldByAnother);
        // The refused acquire also reports the pid of the process holding the lock.
        EXPECT_EQ(second.holder(), first);

        ::kill(first, SIGKILL);
        ::waitpid(first, nullptr, 0);
        // Once the child is killed and reaped, the same InstanceLock object can take the lock on a
        // second call.
        EXPECT_EQ(second.acquire(), InstanceLock::Result::acquired)
            << "the lock of a process that died is taken over";
        // The takeover leaves the lock file in place; it does not depend on the file being
        // removed.
        EXPECT_TRUE(fs::exists(lockFile));
        ::close(ready[0]);
        ::close(ready[1]);
    }
}

} // namespace
