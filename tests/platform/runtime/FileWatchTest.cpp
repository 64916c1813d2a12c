#include "platform/runtime/FileWatch.h"

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/FakeClock.h"
#include "tests/support/WarningLog.h"

#include <QTemporaryDir>
#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace DewlightPlatform;

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const char* text) {
    std::ofstream(file) << text;
}

// The watch's turn after a change: the kernel's events are read, and on a machine that gives
// no watch the period's look runs.
void settle(FakeClock& clock) {
    runUntilIdle();
    clock.advance(FileWatch::pollSeconds);
}

// A watcher looks at its files and then renews its watches. A file written between the two
// must still bring the next look: a watch that stays loses none of its events. (Each write
// changes the size: a look on the period, on a machine that gives no watch, may not tell two
// writes of one size within the file system's time step apart.)
TEST(FileWatch, ARenewalKeepsTheEventsOfThePathsItKeeps) {
    QTemporaryDir temp;
    const fs::path root(temp.path().toStdString());
    const fs::path kept = root / "kept", left = root / "left", added = root / "added";
    for (const auto& file : {kept, left, added})
        write(file, "0");
    FakeClock clock;
    int events = 0;
    FileWatch watch(clock, [&](std::uint32_t) { ++events; });
    ASSERT_TRUE(watch.add(kept, IN_CLOSE_WRITE));
    ASSERT_TRUE(watch.add(left, IN_CLOSE_WRITE));

    write(kept, "11"); // queued, not yet read
    watch.startRenewal();
    ASSERT_TRUE(watch.add(kept, IN_CLOSE_WRITE));
    ASSERT_TRUE(watch.add(added, IN_CLOSE_WRITE));
    watch.finishRenewal();
    settle(clock);
    EXPECT_EQ(events, 1) << "the write made before the renewal was lost";

    events = 0;
    write(left, "11");
    settle(clock);
    EXPECT_EQ(events, 0) << "a path the renewal left out is still watched";
    write(kept, "222");
    settle(clock);
    EXPECT_EQ(events, 1);
    write(added, "11");
    settle(clock);
    EXPECT_EQ(events, 2);
}

// Two adds of one folder share its watch: one for an entry, one for the folder's own move. The
// entry's filter still keeps out the folder's other entries.
TEST(FileWatch, OneFolderAddedTwiceKeepsEachFilter) {
    QTemporaryDir temp;
    const fs::path root(temp.path().toStdString());
    FakeClock clock;
    int events = 0;
    FileWatch watch(clock, [&](std::uint32_t) { ++events; });
    ASSERT_TRUE(watch.add(root, FileWatch::changeEvents, "entry"));
    ASSERT_TRUE(watch.add(root, FileWatch::selfEvents));
    write(root / "other", "0");
    settle(clock);
    EXPECT_EQ(events, 0) << "another entry passed";
    write(root / "entry", "0");
    settle(clock);
    EXPECT_GT(events, 0);
}

// The system gives no watch: no inotify instance is left to the user, or no watch. Each path it
// gives none for is looked at on the period instead, which is said once; a look sees what a watch
// would have told, and nothing else; once the system gives watches again, the looks stop.
TEST(FileWatch, WithoutWatchesThePathsAreLookedAtOnThePeriodUntilTheyCanBeWatched) {
    struct Case {
        const char* name;
        bool instances; // else: watches run out
        const char* reason;
    };
    const Case cases[] = {
        {"no inotify instance", true, "(inotify_init1: Too many open files)"},
        {"no watch left", false, "(inotify_add_watch: No space left on device)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        const fs::path root(temp.path().toStdString());
        const fs::path file = root / "file", folder = root / "folder";
        write(file, "0");
        fs::create_directory(folder);
        bool refusing = true;
        FileWatch::Kernel kernel;
        if (c.instances)
            kernel.init = [&](int flags) {
                errno = EMFILE;
                return refusing ? -1 : ::inotify_init1(flags);
            };
        else
            kernel.addWatch = [&](int descriptor, const char* path, std::uint32_t mask) {
                errno = ENOSPC;
                return refusing ? -1 : ::inotify_add_watch(descriptor, path, mask);
            };
        // A busy machine may have no instance to give either.
        const bool machineGivesWatches = [] {
            const int descriptor = ::inotify_init1(IN_CLOEXEC);
            return descriptor >= 0 && ::close(descriptor) == 0;
        }();
        FakeClock clock;
        int events = 0;
        DewlightTest::WarningLog log;
        FileWatch watch(
            clock, [&](std::uint32_t) { ++events; }, kernel);
        ASSERT_TRUE(watch.add(file, IN_CLOSE_WRITE | IN_ATTRIB));
        ASSERT_TRUE(watch.add(folder, FileWatch::changeEvents, "entry"));
        EXPECT_FALSE(watch.add(root / "missing", IN_CLOSE_WRITE)) << "a missing path has none";
        EXPECT_TRUE(watch.looking());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.lines[0].starts_with("dewlight.system: " + file.string() +
                                             " is looked at every 5 s"))
            << log.lines[0];
        if (c.instances || machineGivesWatches) {
            EXPECT_TRUE(log.lines[0].ends_with(c.reason)) << log.lines[0];
        }

        clock.advance(3 * FileWatch::pollSeconds);
        write(folder / "other", "0");
        clock.advance(FileWatch::pollSeconds);
        EXPECT_EQ(events, 0) << "nothing changed, or only another entry";
        write(file, "11");
        clock.advance(FileWatch::pollSeconds - 0.5);
        EXPECT_EQ(events, 0) << "looked at before the period ended";
        clock.advance(0.5);
        EXPECT_EQ(events, 1);
        write(folder / "entry", "0");
        fs::permissions(file, fs::perms::owner_read);
        clock.advance(FileWatch::pollSeconds);
        EXPECT_EQ(events, 2) << "two changes before one look wake it once";
        EXPECT_EQ(log.lines.size(), 1u) << "said once";

        refusing = false;
        clock.advance(FileWatch::pollSeconds);
        if (!machineGivesWatches)
            continue;
        EXPECT_FALSE(watch.looking());
        EXPECT_EQ(clock.pendingSleeps(), 0u) << "a watched path costs no wake-up";
        write(folder / "entry", "11");
        runUntilIdle();
        EXPECT_EQ(events, 3) << "the watch made on the look saw nothing";
    }
}

} // namespace
