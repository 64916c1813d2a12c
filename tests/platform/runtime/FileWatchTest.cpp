#include "platform/runtime/FileWatch.h"

#include "platform/runtime/EventLoop.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/inotify.h>

using namespace DewlightPlatform;

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const char* text) {
    std::ofstream(file) << text;
}

// A watcher looks at its files and then renews its watches. A file written between the two
// must still bring the next look: a watch that stays loses none of its events.
TEST(FileWatch, ARenewalKeepsTheEventsOfThePathsItKeeps) {
    QTemporaryDir temp;
    const fs::path root(temp.path().toStdString());
    const fs::path kept = root / "kept", left = root / "left", added = root / "added";
    for (const auto& file : {kept, left, added})
        write(file, "0");
    int events = 0;
    FileWatch watch([&](std::uint32_t) { ++events; });
    ASSERT_TRUE(watch.add(kept, IN_CLOSE_WRITE));
    ASSERT_TRUE(watch.add(left, IN_CLOSE_WRITE));

    write(kept, "1"); // queued, not yet read
    watch.startRenewal();
    ASSERT_TRUE(watch.add(kept, IN_CLOSE_WRITE));
    ASSERT_TRUE(watch.add(added, IN_CLOSE_WRITE));
    watch.finishRenewal();
    runUntilIdle();
    EXPECT_EQ(events, 1) << "the write made before the renewal was lost";

    events = 0;
    write(left, "1");
    runUntilIdle();
    EXPECT_EQ(events, 0) << "a path the renewal left out is still watched";
    write(kept, "2");
    write(added, "1");
    runUntilIdle();
    EXPECT_EQ(events, 2);
}

} // namespace
