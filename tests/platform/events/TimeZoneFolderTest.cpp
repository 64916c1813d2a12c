/*
 * Checks TimeZoneWatcher against a temporary folder in the place of /etc, using a connection that
 * never reaches a bus and a FakeClock the tests step by hand. Each case sets up localtime, builds
 * the watcher, changes the folder and steps the clock. It then counts timeZoneChanged and compares
 * watcher.zone(): an event must come only when the zone differs, and the refresh callback must
 * already have run once for each event. The last test shows that writes beside localtime do not
 * even wake the watcher, while a real change still does.
 */
#include "platform/events/TimeZoneWatcher.h"
#include "platform/runtime/EventLoop.h"
#include "tests/support/ClockWait.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace DewlightPlatform;

namespace {

// The clock's step while a look at the folder is pending: on a machine with no inotify instance
// to spare, the folder is looked at on the clock.
constexpr double step = 0.5;

// A temporary folder standing for /etc.
class ZoneFolder {
public:
    QString path() const { return dir_.path(); }

    // Replaces `localtime` the way the system does: a new entry renamed over the old one.
    void link(const QString& target) {
        // Writing under localtime.new and renaming it over localtime replaces the entry in one
        // step. The folder therefore never lacks localtime between the old zone and the new one.
        const QString staged = stagedName();
        ASSERT_TRUE(QFile::link(target, staged));
        replaceWith(staged);
    }
    void write(const QByteArray& content) {
        const QString staged = stagedName();
        QFile file(staged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        replaceWith(staged);
    }
    void remove() { ASSERT_TRUE(QFile::remove(localtime())); }
    void writeOther(const QString& name) {
        QFile file(QDir(path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("unrelated\n");
    }

private:
    QString localtime() const { return QDir(path()).filePath(QStringLiteral("localtime")); }
    QString stagedName() const { return localtime() + QStringLiteral(".new"); }
    void replaceWith(const QString& staged) {
        ASSERT_EQ(::rename(QFile::encodeName(staged).constData(),
                           QFile::encodeName(localtime()).constData()),
                  0);
    }
    QTemporaryDir dir_;
};

struct Case {
    const char* name;
    std::function<void(ZoneFolder&)> before;
    std::function<void(ZoneFolder&)> change;
    bool changes;
    QString zone; // expected afterwards; "sha256:" stands for any digest
};

TEST(TimeZoneWatcher, FolderChangesBecomeEventsOnlyWhenTheZoneDiffers) {
    // The second case expects this relative text and the absolute /usr/share/zoneinfo/Europe/Paris
    // to count as one zone, so relinking by the other path gives no event.
    const QString utc = QStringLiteral("../usr/share/zoneinfo/Etc/UTC");
    const QString paris = QStringLiteral("../usr/share/zoneinfo/Europe/Paris");
    // For plain files the expected zone is a sha256: value. It differs between "TZif zone A" and
    // "TZif zone B", but not when A is written twice. Removing localtime leaves an empty zone,
    // which differs from Europe/Paris and is announced.
    const Case cases[] = {
        {"link replaced by rename", [&](ZoneFolder& f) { f.link(utc); },
         [&](ZoneFolder& f) { f.link(paris); }, true, "Europe/Paris"},
        {"same zone linked again by another path", [&](ZoneFolder& f) { f.link(paris); },
         [](ZoneFolder& f) { f.link("/usr/share/zoneinfo/Europe/Paris"); }, false, "Europe/Paris"},
        {"unrelated file in the folder", [&](ZoneFolder& f) { f.link(utc); },
         [](ZoneFolder& f) { f.writeOther("hostname"); }, false, "Etc/UTC"},
        {"plain file with new content", [](ZoneFolder& f) { f.write("TZif zone A"); },
         [](ZoneFolder& f) { f.write("TZif zone B"); }, true, "sha256:"},
        {"plain file with the same content", [](ZoneFolder& f) { f.write("TZif zone A"); },
         [](ZoneFolder& f) { f.write("TZif zone A"); }, false, "sha256:"},
        {"first localtime appears", [](ZoneFolder&) {},
         [](ZoneFolder& f) { f.link("/usr/share/zoneinfo/Asia/Tokyo"); }, true, "Asia/Tokyo"},
        {"localtime removed", [&](ZoneFolder& f) { f.link(paris); },
         [](ZoneFolder& f) { f.remove(); }, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneFolder folder;
        c.before(folder);
        int refreshes = 0;
        int events = 0;
        // Each event checks that refreshes equals events at that moment, meaning the refresh
        // callback ran exactly once per announcement and before it. Once false, the flag stays
        // false.
        bool refreshedFirst = true;
        FakeClock clock;
        // A QDBusConnection named after a connection that was never made is not connected, so only
        // the folder can report a change.
        TimeZoneWatcher watcher(folder.path(), QDBusConnection(QStringLiteral("no bus")), clock,
                                [&] { ++refreshes; });
        QObject::connect(&watcher, &TimeZoneWatcher::timeZoneChanged, [&] {
            ++events;
            refreshedFirst = refreshedFirst && refreshes == events;
        });
        c.change(folder);
        if (c.changes) {
            // Only the changing cases wait here; the others have no event to wait for.
            EXPECT_TRUE(DewlightTest::waitUntil(clock, step, [&] { return events > 0; }));
        }
        // 150 steps of 0.5 give 75 s of fake time after the change, so a late or repeated event
        // would still be counted.
        DewlightTest::runEventsFor(clock, step, 150);
        EXPECT_EQ(events, c.changes ? 1 : 0);
        EXPECT_TRUE(refreshedFirst);
        if (c.zone == "sha256:") {
            EXPECT_TRUE(watcher.zone().startsWith("sha256:")) << watcher.zone().toStdString();
        } else {
            EXPECT_EQ(watcher.zone(), c.zone);
        }
    }
}

TEST(TimeZoneWatcher, WritesBesideTheZoneWakeNothing) {
    ZoneFolder folder;
    folder.link(QStringLiteral("../usr/share/zoneinfo/Europe/Paris"));
    int events = 0;
    FakeClock clock;
    TimeZoneWatcher watcher(folder.path(), QDBusConnection(QStringLiteral("no bus")), clock, [] {});
    QObject::connect(&watcher, &TimeZoneWatcher::timeZoneChanged, [&] { ++events; });
    folder.writeOther("hostname");
    folder.writeOther("passwd");
    // A rename beside localtime, like a passwd- backup, must not wake the watcher either.
    ASSERT_EQ(::rename(QFile::encodeName(folder.path() + "/passwd").constData(),
                       QFile::encodeName(folder.path() + "/passwd-").constData()),
              0);
    DewlightTest::runEventsFor(clock, step, 150);
    // The check is for zero wakeups, not just zero events, after two writes and a rename beside
    // localtime.
    EXPECT_EQ(watcher.wakeups(), 0);
    // The watcher still sees a real change afterwards, so the zero above did not come from a
    // watcher that had stopped.
    folder.link(QStringLiteral("../usr/share/zoneinfo/Asia/Tokyo"));
    EXPECT_TRUE(DewlightTest::waitUntil(clock, step, [&] { return events > 0; }));
    EXPECT_EQ(watcher.zone(), "Asia/Tokyo");
}

} // namespace
