// The whole app on the tests' own desktop (Xvfb, a private session bus, dunst, the
// accessibility bus, a tray host), each run in a fresh home.
//
//   bench_desktop rest [seconds to count, 60] [seconds to settle first, 20]
//     every thread's context switches (voluntary and not, from /proc/PID/task/*/status) over
//     the given time at rest: each is one wake-up or one preemption of a running thread.
//   bench_desktop start [runs, 3]
//     the time from launch to the tray item and the private dirty memory after settling, with an
//     empty ledger and with the largest valid one (20,000 drinks today), medians of the runs.
//   bench_desktop drinks [glasses, 50] [glasses pressed alone, 10] [drinks stored first, 0]
//     the cost of recording a glass with the G key on the open panel, on a ledger that holds
//     the given drinks of today first (19,900 leaves room for the glasses below its limit): the
//     glasses at four a second, then, once the app is idle again, their CPU (/proc/PID/stat), D-Bus
//     messages the app sent (on the session and the accessibility bus), context switches and woken
//     threads, per glass; glasses pressed one at a time, each measured from the key press until the
//     app is idle again (its feedback and animations included), as medians: three within the day's
//     range before those at four a second, where the drops fill, and the given number past it;
//     then as many again from the key press to the panel's first changed pixels; then as many in
//     a bare widget with the same wakes and pixels (bench_glass_floor), the floor of a glass on
//     this machine.
// Runs inside dbus-run-session (scripts/bench-desktop.sh does that); DEWLIGHT_BENCH_APP names
// another build of the app to measure.
#include "tests/e2e/Desktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

struct Switches {
    QString name;
    long long count = 0;
};

// Thread id → its name and switches so far.
std::map<QString, Switches> threadSwitches(qint64 pid) {
    std::map<QString, Switches> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        Switches& thread = threads[tid];
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Name:"))
                thread.name = QString::fromUtf8(line.mid(5).trimmed());
            else if (line.contains("ctxt_switches:"))
                thread.count += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return threads;
}

void runEventsFor(int seconds) {
    DewlightE2e::waitFor([] { return false; }, seconds * 1000);
}

// Private dirty memory of the process in kB: its heap and whatever else it alone wrote. Clean
// private pages are left out: they are library pages that count as private only while no other
// process maps the same library, so they change with what else runs on the machine.
long long privateKb(qint64 pid) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    long long total = 0;
    for (const QByteArray& line : rollup.readAll().split('\n'))
        if (line.startsWith("Private_Dirty:"))
            total += line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toLongLong();
    return total;
}

// The local account's marker that a first start stored in the home's defaults.
QString localMarker(const DewlightE2e::Home& home) {
    QFile in(home.defaultsFile());
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject values =
        QJsonDocument::fromJson(in.readAll()).object()[QStringLiteral("values")].toObject();
    return values[QStringLiteral("identity.local")].toObject()[QStringLiteral("text")].toString();
}

// Stores in the home's defaults that the notification server answered once, as the welcome does.
bool markNotificationsAuthorized(const DewlightE2e::Home& home) {
    QFile file(home.defaultsFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonObject values = document[QStringLiteral("values")].toObject();
    values[QStringLiteral("notifications.authorization")] =
        QJsonObject{{QStringLiteral("text"), QStringLiteral("authorized")}};
    document[QStringLiteral("values")] = values;
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(QJsonDocument(document).toJson()) > 0;
}

// The account's stored state with `count` drinks today, four per click group, the welcome done.
bool writeState(const DewlightE2e::Home& home, const QString& marker, int count) {
    constexpr double from1970To2001 = 978307200.0;
    const double now = double(QDateTime::currentSecsSinceEpoch()) - from1970To2001;
    const double day = std::floor(now / 86400.0) * 86400.0; // the zone is UTC
    const double step = std::max(now - day - 60.0, 1.0) / 20000.0;
    QJsonArray drinks;
    for (int i = 0; i < count; ++i) {
        const int group = i / 4;
        char id[64];
        std::snprintf(id, sizeof id, "%08x-4b1c-9d2e-%012d", i * 2654435761u, i);
        char groupId[64];
        std::snprintf(groupId, sizeof groupId, "%08x-77aa-4c3d-%012d", group * 40503u, group);
        drinks.push_back(QJsonObject{
            {QStringLiteral("id"), QString::fromLatin1(id)},
            {QStringLiteral("group"), QString::fromLatin1(groupId)},
            {QStringLiteral("writer"),
             group % 2 ? QStringLiteral("writer-b") : QStringLiteral("writer-a")},
            {QStringLiteral("workday"), day},
            {QStringLiteral("kind"), group % 3 ? QStringLiteral("sip") : QStringLiteral("cup")},
            {QStringLiteral("timestamp"), day + 30.0 + i * step},
            {QStringLiteral("writerSequence"), i + 1}});
    }
    const QJsonObject ledger{
        {QStringLiteral("generation"),
         QJsonObject{{QStringLiteral("counter"), 0}, {QStringLiteral("writer"), "initial"}}},
        {QStringLiteral("drinks"), drinks},
        {QStringLiteral("removedGroups"), QJsonArray()},
        {QStringLiteral("shownMoments"), QJsonArray()}};
    const QJsonObject state{{QStringLiteral("ledger"), ledger},
                            {QStringLiteral("receipts"), QJsonArray()},
                            {QStringLiteral("receiptWorkdays"), QJsonArray()},
                            {QStringLiteral("welcomeCompleted"), true}};
    const QJsonObject root{{QStringLiteral("version"), 1}, {QStringLiteral("value"), state}};
    QDir().mkpath(home.dataFolder());
    QFile out(home.dataFolder() + QLatin1Char('/') + marker + QStringLiteral(".json"));
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) > 0;
}

struct StartFigures {
    double seconds = -1;
    long long kb = -1;
};

StartFigures measureStart(DewlightE2e::Desktop& desktop, const DewlightE2e::Home& home) {
    auto app = desktop.app(home);
    QElapsedTimer timer;
    timer.start();
    if (!app->start())
        return {};
    // The host is polled in this process: about 10 ms of resolution.
    if (!DewlightE2e::waitFor([&] { return desktop.hasItem(app->pid()); }, 30000))
        return {};
    StartFigures figures{timer.nsecsElapsed() / 1e9, -1};
    runEventsFor(5);
    figures.kb = privateKb(app->pid());
    app->quit();
    return figures;
}

template <class T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int startBench(DewlightE2e::Desktop& desktop, int runs) {
    // A first start makes the home's account; each run copies it and stores its ledger.
    const DewlightE2e::Home seed = desktop.newHome(QStringLiteral("seed"));
    measureStart(desktop, seed);
    const QString marker = localMarker(seed);
    if (marker.isEmpty()) {
        std::fprintf(stderr, "the first start stored no account\n");
        return 2;
    }
    std::vector<double> seconds[2];
    std::vector<long long> kb[2];
    for (int run = 0; run < runs; ++run) {
        for (int full = 0; full < 2; ++full) {
            const DewlightE2e::Home home =
                desktop.newHome(QStringLiteral("run%1-%2").arg(run).arg(full));
            QProcess::execute(QStringLiteral("cp"),
                              {QStringLiteral("-a"), seed.root + "/.", home.root});
            if (!writeState(home, marker, full ? 20000 : 0)) {
                std::fprintf(stderr, "the ledger could not be written\n");
                return 2;
            }
            const auto figures = measureStart(desktop, home);
            if (figures.seconds < 0) {
                std::fprintf(stderr, "the app did not reach the tray\n");
                return 2;
            }
            std::printf("run %d, %s: %.3f s, %.1f MB\n", run + 1, full ? "20,000 drinks" : "empty",
                        figures.seconds, figures.kb / 1024.0);
            seconds[full].push_back(figures.seconds);
            kb[full].push_back(figures.kb);
        }
    }
    const double emptyS = median(seconds[0]), fullS = median(seconds[1]);
    const long long emptyKb = median(kb[0]), fullKb = median(kb[1]);
    std::printf("start to the tray item: empty %.3f s, 20,000 drinks %.3f s (%.2fx)\n", emptyS,
                fullS, fullS / emptyS);
    std::printf("private dirty memory after it: empty %.1f MB, 20,000 drinks %.1f MB (%.2fx)\n",
                emptyKb / 1024.0, fullKb / 1024.0, double(fullKb) / double(emptyKb));
    return 0;
}

// What the process has done so far: its CPU in clock ticks over all threads that ever ran (from
// /proc/PID/stat), and per live thread its CPU in nanoseconds (schedstat) and its switches.
struct Usage {
    long long ticks = 0;
    struct Thread {
        QString name;
        long long ns = 0;
        long long switches = 0;
    };
    std::map<QString, Thread> threads;
};

Usage usage(qint64 pid) {
    Usage result;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // The fields after the command's closing parenthesis; utime and stime are the 14th and
        // 15th of the line.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            result.ticks = fields[11].toLongLong() + fields[12].toLongLong();
    }
    for (const auto& [tid, switches] : threadSwitches(pid)) {
        Usage::Thread& thread = result.threads[tid];
        thread.name = switches.name;
        thread.switches = switches.count;
        QFile schedstat(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(tid));
        if (schedstat.open(QIODevice::ReadOnly))
            thread.ns = schedstat.readAll().split(' ').value(0).toLongLong();
    }
    return result;
}

// What happened between two readings.
struct Change {
    double cpuMs = 0;     // from the ticks: includes threads that ended meanwhile
    double preciseMs = 0; // from the live threads' nanoseconds
    long long switches = 0;
    QStringList woken; // the names of the threads that ran
    // By thread name: CPU in milliseconds and switches.
    std::map<QString, std::pair<double, long long>> byName;
};

Change change(const Usage& before, const Usage& after) {
    Change result;
    result.cpuMs = double(after.ticks - before.ticks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    for (const auto& [tid, thread] : after.threads) {
        const auto was = before.threads.find(tid);
        const long long switches =
            thread.switches - (was == before.threads.end() ? 0 : was->second.switches);
        result.preciseMs +=
            double(thread.ns - (was == before.threads.end() ? 0 : was->second.ns)) / 1e6;
        result.switches += switches;
        if (switches > 0)
            result.woken << thread.name;
        auto& named = result.byName[thread.name];
        named.first += double(thread.ns - (was == before.threads.end() ? 0 : was->second.ns)) / 1e6;
        named.second += switches;
    }
    return result;
}

// Counts the messages the app sends on one bus: a dbus-monitor for its connections.
class BusCounter {
public:
    // `address` empty: the session bus.
    bool start(const QDBusConnection& bus, const QString& address, qint64 pid) {
        QStringList rules;
        for (const QString& name : bus.interface()->registeredServiceNames().value())
            if (name.startsWith(QLatin1Char(':')) &&
                qint64(bus.interface()->servicePid(name).value()) == pid)
                rules << QStringLiteral("sender='%1'").arg(name);
        if (rules.isEmpty()) {
            std::fprintf(stderr, "no connection of the app on %s\n",
                         address.isEmpty() ? "the session bus" : qPrintable(address));
            return false;
        }
        QStringList arguments = address.isEmpty()
                                    ? QStringList{QStringLiteral("--session")}
                                    : QStringList{QStringLiteral("--address"), address};
        arguments << QStringLiteral("--profile");
        monitor_.start(QStringLiteral("dbus-monitor"), arguments + rules);
        if (monitor_.waitForStarted(5000) &&
            DewlightE2e::waitFor([&] { return read(), started_; }, 5000))
            return true;
        std::fprintf(stderr, "dbus-monitor %s: %s\n", qPrintable(arguments.join(' ')),
                     monitor_.readAllStandardError().constData());
        return false;
    }
    ~BusCounter() {
        monitor_.terminate();
        monitor_.waitForFinished(3000);
    }

    // The messages so far by kind: "signal interface.member", "call interface.member", "reply".
    std::map<QString, long long> counts() {
        read();
        return counts_;
    }

private:
    void read() {
        pending_ += monitor_.readAllStandardOutput();
        qsizetype end;
        while ((end = pending_.indexOf('\n')) >= 0) {
            const QList<QByteArray> fields = pending_.left(end).split('\t');
            pending_.remove(0, end + 1);
            if (fields.value(0).startsWith('#')) {
                started_ = true;
                continue;
            }
            const QByteArray type = fields.value(0);
            const QString member = QString::fromLatin1(fields.value(6) + '.' + fields.value(7));
            if (type == "sig")
                ++counts_[QStringLiteral("signal ") + member];
            else if (type == "mc")
                ++counts_[QStringLiteral("call ") + member];
            else if (type == "mr")
                ++counts_[QStringLiteral("reply")];
            else if (type == "err")
                ++counts_[QStringLiteral("error")];
        }
    }

    QProcess monitor_;
    QByteArray pending_;
    bool started_ = false;
    std::map<QString, long long> counts_;
};

long long total(const std::map<QString, long long>& counts) {
    long long sum = 0;
    for (const auto& [kind, count] : counts)
        sum += count;
    return sum;
}

std::map<QString, long long> minus(std::map<QString, long long> after,
                                   const std::map<QString, long long>& before) {
    for (const auto& [kind, count] : before)
        after[kind] -= count;
    std::erase_if(after, [](const auto& entry) { return entry.second == 0; });
    return after;
}

// Waits until the app has been idle for half a second (under 0.2 ms of CPU), at least `atLeastMs`
// after now: its feedback and animations are over.
bool waitUntilIdle(qint64 pid, int atLeastMs) {
    DewlightE2e::waitFor([] { return false; }, atLeastMs);
    Usage last = usage(pid);
    for (int round = 0; round < 60; ++round) {
        DewlightE2e::waitFor([] { return false; }, 500);
        const Usage now = usage(pid);
        if (change(last, now).preciseMs < 0.2)
            return true;
        last = now;
    }
    return false;
}

// The day's count the panel shows, in quarter glasses ("2¼ glasses" is 9).
std::optional<int> shownQuarters(DewlightE2e::Desktop& desktop, qint64 pid) {
    static const QRegularExpression count(QStringLiteral("^(\\d*)(¼|½|¾)? glass(es)?$"));
    for (const DewlightE2e::Seen& node : desktop.seen(pid)) {
        const QRegularExpressionMatch match = count.match(node.name.trimmed());
        if (!match.hasMatch())
            continue;
        const QString fraction = match.captured(2);
        return match.captured(1).toInt() * 4 + (fraction == u"¼"   ? 1
                                                : fraction == u"½" ? 2
                                                : fraction == u"¾" ? 3
                                                                   : 0);
    }
    return std::nullopt;
}

struct BusCounters {
    BusCounter session;
    BusCounter a11y;
    std::map<QString, long long> counts() {
        std::map<QString, long long> all = session.counts();
        for (const auto& [kind, count] : a11y.counts())
            all[QStringLiteral("a11y ") + kind] += count;
        return all;
    }
};

void printMessages(const std::map<QString, long long>& messages, int glasses) {
    std::vector<std::pair<long long, QString>> sorted;
    sorted.reserve(messages.size());
    for (const auto& [kind, count] : messages)
        sorted.emplace_back(count, kind);
    std::sort(sorted.rbegin(), sorted.rend());
    for (const auto& [count, kind] : sorted)
        std::printf("    %7.2f  %s\n", double(count) / glasses, qPrintable(kind));
}

// One glass pressed alone, from the key press until the process is idle again; none when the key
// could not be pressed or the process did not settle.
std::optional<Change> glassAlone(qint64 pid, const std::function<bool(int, int)>& press) {
    const Usage start = usage(pid);
    if (!press(1, 0) || !waitUntilIdle(pid, 3500))
        return std::nullopt;
    return change(start, usage(pid));
}

// The time from a key press to the first change of a window's pixels, seen from a connection of
// its own to the X server: it asks for the window's key presses beside the app, so both learn of
// a press at once, then reads the window's pixels until they differ from those before it.
class PixelWatch {
public:
    PixelWatch(const QString& display, xcb_window_t window)
        : connection_(xcb_connect(display.toLocal8Bit().constData(), nullptr)), window_(window) {
        if (xcb_connection_has_error(connection_))
            return;
        const std::uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
        xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr);
        if (geometry) {
            width_ = geometry->width;
            height_ = geometry->height;
            std::free(geometry);
        }
    }
    ~PixelWatch() { xcb_disconnect(connection_); }
    PixelWatch(const PixelWatch&) = delete;
    PixelWatch& operator=(const PixelWatch&) = delete;

    bool ok() const { return !xcb_connection_has_error(connection_) && width_ > 0; }

    // Milliseconds from the key press that `press` makes to the first changed pixels; none when
    // no press arrived or nothing changed within two seconds.
    std::optional<double> keyToChange(const std::function<void()>& press) {
        const QByteArray before = pixels();
        while (xcb_generic_event_t* stale = xcb_poll_for_event(connection_))
            std::free(stale);
        press();
        QElapsedTimer clock;
        clock.start();
        std::optional<qint64> pressed;
        while (clock.elapsed() < 4000) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                if ((event->response_type & 0x7f) == XCB_KEY_PRESS && !pressed)
                    pressed = clock.nsecsElapsed();
                std::free(event);
            }
            if (pressed) {
                if (pixels() != before)
                    return double(clock.nsecsElapsed() - *pressed) / 1e6;
                if (clock.nsecsElapsed() - *pressed > 2'000'000'000)
                    return std::nullopt;
            }
            // The tray host in this process keeps answering the app meanwhile.
            QCoreApplication::processEvents();
            QThread::usleep(500);
        }
        return std::nullopt;
    }

private:
    QByteArray pixels() {
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, 0, 0,
                                              width_, height_, ~0u),
                                nullptr);
        if (!image)
            return {};
        QByteArray bytes(reinterpret_cast<const char*>(xcb_get_image_data(image)),
                         xcb_get_image_data_length(image));
        std::free(image);
        return bytes;
    }

    xcb_connection_t* connection_;
    xcb_window_t window_;
    std::uint16_t width_ = 0;
    std::uint16_t height_ = 0;
};

// The same wakes and pixels as a glass past the range, in a bare widget (bench_glass_floor): what
// any Qt app pays for them on this machine, below which no change to the app can take a glass.
int floorBench(DewlightE2e::Desktop& desktop, const DewlightE2e::Home& home, int count,
               const std::function<bool(int, int)>& press) {
    QProcess floor;
    floor.setProcessEnvironment(desktop.environment(home));
    floor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString folder = home.path(QStringLiteral("floor"));
    QDir().mkpath(folder);
    floor.start(QStringLiteral(DEWLIGHT_BENCH_FLOOR), {folder});
    const qint64 pid = floor.waitForStarted(5000) ? floor.processId() : 0;
    // Focused and under the pointer as the panel was, by its first glass; pressed once its
    // window shows.
    if (pid == 0 ||
        !DewlightE2e::waitFor([&] { return desktop.pressKeys(pid, {QStringLiteral("g")}); },
                              10000) ||
        !waitUntilIdle(pid, 4000)) {
        std::fprintf(stderr, "the bare widget did not take its first glass\n");
        return 2;
    }
    std::vector<double> cpu, switches;
    QStringList woken;
    for (int i = 0; i < count; ++i) {
        const std::optional<Change> glass = glassAlone(pid, press);
        if (!glass) {
            std::fprintf(stderr, "a glass of the bare widget did not settle\n");
            return 2;
        }
        cpu.push_back(glass->preciseMs);
        switches.push_back(double(glass->switches));
        woken << glass->woken;
    }
    woken.removeDuplicates();
    floor.terminate();
    floor.waitForFinished(3000);
    std::printf("%d glasses of a bare widget with the same wakes and pixels (this machine's "
                "floor), medians per glass:\n  CPU %.1f ms, %.0f context switches; threads "
                "that ran: %s\n  CPU of each glass (ms):",
                count, median(cpu), median(switches), qPrintable(woken.join(QLatin1Char(' '))));
    for (const double ms : cpu)
        std::printf(" %.0f", ms);
    std::printf("\n");
    return 0;
}

int drinksBench(DewlightE2e::Desktop& desktop, int glasses, int alone, int stored) {
    // After the first glass, three more fill the drops of a new account's range of four glasses.
    constexpr int withinRange = 3;
    // A first start makes the home's account; the welcome is then marked done in its state.
    const DewlightE2e::Home home = desktop.newHome(QStringLiteral("drinks"));
    measureStart(desktop, home);
    const QString marker = localMarker(home);
    if (marker.isEmpty() || !writeState(home, marker, stored) ||
        !markNotificationsAuthorized(home)) {
        std::fprintf(stderr, "the account could not be prepared\n");
        return 2;
    }
    auto app = desktop.app(home);
    if (!app->start() || !app->openPanel(30000)) {
        std::fprintf(stderr, "the panel did not open\n");
        return 2;
    }
    const qint64 pid = app->pid();
    // One glass first: it focuses the panel, puts the pointer over it and fills what the app
    // keeps from the first drink on.
    if (!app->press({QStringLiteral("g")}) || !waitUntilIdle(pid, 4000)) {
        std::fprintf(stderr, "the first glass did not settle\n");
        return 2;
    }
    QDBusConnection a11yBus =
        QDBusConnection::connectToBus(desktop.a11yAddress(), QStringLiteral("bench-a11y"));
    BusCounters buses;
    if (!buses.session.start(QDBusConnection::sessionBus(), {}, pid) ||
        !buses.a11y.start(a11yBus, desktop.a11yAddress(), pid)) {
        std::fprintf(stderr, "the app's bus connections could not be watched\n");
        return 2;
    }
    const QProcessEnvironment environment = desktop.environment(home);
    const std::function<bool(int, int)> press = [&](int count, int delayMs) {
        QProcess xdotool;
        xdotool.setProcessEnvironment(environment);
        QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"),
                              QString::number(delayMs)};
        for (int i = 0; i < count; ++i)
            arguments << QStringLiteral("g");
        xdotool.start(QStringLiteral("xdotool"), arguments);
        // The tray host in this process answers the app meanwhile.
        DewlightE2e::waitFor([&] { return xdotool.state() == QProcess::NotRunning; },
                             count * delayMs + 10000);
        return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    };

    // Glasses one at a time, each from the key press until the app is idle again.
    struct Alone {
        std::vector<double> cpu, precise, messages, switches, woken;
        std::map<QString, long long> messagesByKind;
    };
    const auto pressAlone = [&](int count) -> std::optional<Alone> {
        Alone alone;
        for (int i = 0; i < count; ++i) {
            const auto sent = buses.counts();
            const std::optional<Change> glass = glassAlone(pid, press);
            if (!glass)
                return std::nullopt;
            const auto its = minus(buses.counts(), sent);
            for (const auto& [kind, count] : its)
                alone.messagesByKind[kind] += count;
            alone.cpu.push_back(glass->cpuMs);
            alone.precise.push_back(glass->preciseMs);
            alone.messages.push_back(double(total(its)));
            alone.switches.push_back(double(glass->switches));
            alone.woken.push_back(double(glass->woken.size()));
        }
        return alone;
    };
    const auto printAlone = [](const char* which, const Alone& alone) {
        const int count = int(alone.cpu.size());
        std::printf("%d glasses one at a time %s, from the key press until idle, medians per "
                    "glass:\n",
                    count, which);
        if (count == 0)
            return;
        std::printf("  CPU %.1f ms (ticks: %.0f ms), %.0f D-Bus messages, %.0f context switches, "
                    "%.0f threads ran\n",
                    median(alone.precise), median(alone.cpu), median(alone.messages),
                    median(alone.switches), median(alone.woken));
        printMessages(alone.messagesByKind, count);
        // The spread shows how far a shared machine's noise reaches into the median.
        std::printf("  CPU of each glass (ms):");
        for (const double ms : alone.precise)
            std::printf(" %.0f", ms);
        std::printf("\n");
    };

    // Glasses within the day's range first (4 glasses on a new account's working hours): the
    // drops fill as the count moves.
    const std::optional<Alone> within = pressAlone(withinRange);
    if (!within) {
        std::fprintf(stderr, "a glass did not settle\n");
        return 2;
    }

    // The glasses at four a second.
    const Usage before = usage(pid);
    const auto messagesBefore = buses.counts();
    if (!press(glasses, 250) || !waitUntilIdle(pid, 4000)) {
        std::fprintf(stderr, "the glasses did not settle\n");
        return 2;
    }
    const Usage after = usage(pid);
    const auto burstMessages = minus(buses.counts(), messagesBefore);
    const Change burst = change(before, after);

    // Then past the range, where only the count moves.
    const std::optional<Alone> past = pressAlone(alone);
    if (!past) {
        std::fprintf(stderr, "a glass did not settle\n");
        return 2;
    }

    // Then from the key to the panel's change, each glass once the app is idle again.
    std::vector<double> keyToChange;
    if (alone > 0) {
        const std::optional<QString> window = desktop.panelWindow(pid);
        std::optional<PixelWatch> watch;
        if (window)
            watch.emplace(desktop.display(), xcb_window_t(window->toULong()));
        if (!watch || !watch->ok()) {
            std::fprintf(stderr, "the panel's window could not be watched\n");
            return 2;
        }
        for (int i = 0; i < alone; ++i) {
            QProcess xdotool;
            const std::optional<double> ms = watch->keyToChange([&] {
                xdotool.setProcessEnvironment(environment);
                xdotool.start(QStringLiteral("xdotool"),
                              {QStringLiteral("key"), QStringLiteral("g")});
            });
            xdotool.waitForFinished(10000);
            if (!ms || !waitUntilIdle(pid, 3500)) {
                std::fprintf(stderr, "a glass did not change the panel\n");
                return 2;
            }
            keyToChange.push_back(*ms);
        }
    }

    const int expected = (1 + withinRange + glasses + 2 * alone) * 4;
    const std::optional<int> shown = shownQuarters(desktop, pid);
    std::printf("load average at the end: %s\n", qPrintable(QString::fromLatin1([] {
                    QFile load(QStringLiteral("/proc/loadavg"));
                    return load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray();
                }())));
    std::printf("%d glasses at four a second, until idle again, per glass:\n", glasses);
    std::printf("  CPU %.1f ms (%.1f ms from the live threads), %.1f D-Bus messages, %.1f context "
                "switches; threads that ran: %lld (%s)\n",
                burst.cpuMs / glasses, burst.preciseMs / glasses,
                double(total(burstMessages)) / glasses, double(burst.switches) / glasses,
                (long long)burst.woken.size(), qPrintable(burst.woken.join(QLatin1Char(' '))));
    for (const auto& [name, figures] : burst.byName)
        if (figures.second > 0)
            std::printf("    %-20s %7.2f ms %8.1f switches\n", qPrintable(name),
                        figures.first / glasses, double(figures.second) / glasses);
    printMessages(burstMessages, glasses);
    printAlone("within the range", *within);
    printAlone("past the range", *past);
    if (!keyToChange.empty()) {
        std::printf("%zu glasses from the key press to the panel's first changed pixels: median "
                    "%.1f ms\n  each (ms):",
                    keyToChange.size(), median(keyToChange));
        for (const double ms : keyToChange)
            std::printf(" %.0f", ms);
        std::printf("\n");
    }
    // The drinks stored first count too, in quarters of their own.
    if (stored == 0 && shown != expected) {
        std::fprintf(stderr, "the panel shows %d quarters, not the %d of the glasses pressed\n",
                     shown.value_or(-1), expected);
        return 1;
    }
    app->quit();
    return alone > 0 ? floorBench(desktop, home, alone, press) : 0;
}

// The whole number at argv[index], the fallback when there is none, nothing when it is no number.
std::optional<int> countArgument(int argc, char** argv, int index, int fallback) {
    if (argc <= index)
        return fallback;
    bool ok = false;
    const int value = QByteArray(argv[index]).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("rest");
    DewlightE2e::Desktop desktop(QDir::tempPath() +
                                 QStringLiteral("/dewlight-bench-desktop-%1").arg(getpid()));
    if (const QString failed = desktop.start(); !failed.isEmpty()) {
        std::fprintf(stderr, "the desktop did not start: %s\n", qPrintable(failed));
        return 2;
    }
    if (!desktop.startNotificationServer()) {
        std::fprintf(stderr, "the notification server did not start\n");
        return 2;
    }
    const bool drinks = mode == QStringLiteral("drinks");
    const std::optional<int> first = countArgument(argc, argv, 2,
                                                   mode == QStringLiteral("start") ? 3
                                                   : drinks                        ? 50
                                                                                   : 60);
    const std::optional<int> second = countArgument(argc, argv, 3, drinks ? 10 : 20);
    const std::optional<int> stored = countArgument(argc, argv, 4, 0);
    if ((mode != QStringLiteral("start") && mode != QStringLiteral("rest") && !drinks) || !first ||
        !second || !stored) {
        std::fprintf(stderr, "usage: bench_desktop rest [seconds] [settle] | start [runs] | "
                             "drinks [glasses] [alone] [stored]\n");
        return 2;
    }
    if (mode == QStringLiteral("start"))
        return startBench(desktop, std::max(1, *first));
    if (drinks)
        return drinksBench(desktop, std::max(1, *first), std::max(0, *second),
                           std::clamp(*stored, 0, 20000));
    const int seconds = *first;
    const int settle = *second;
    auto app = desktop.app(desktop.newHome(QStringLiteral("rest")));
    if (!app->start() || !app->registered(30000)) {
        std::fprintf(stderr, "the app did not reach the tray\n");
        return 2;
    }
    runEventsFor(settle);
    const auto before = threadSwitches(app->pid());
    // The tray host lives in this process: its event loop keeps answering the app meanwhile.
    runEventsFor(seconds);
    const auto after = threadSwitches(app->pid());
    long long total = 0;
    std::printf("%-8s %-20s %s\n", "thread", "name", "wake-ups");
    for (const auto& [tid, thread] : after) {
        const auto was = before.find(tid);
        const long long count = thread.count - (was == before.end() ? 0 : was->second.count);
        total += count;
        std::printf("%-8s %-20s %lld\n", qPrintable(tid), qPrintable(thread.name), count);
    }
    std::printf("wake-ups of every thread over %d s at rest: %lld (%.1f a minute)\n", seconds,
                total, total * 60.0 / seconds);
    app->quit();
    return 0;
}
