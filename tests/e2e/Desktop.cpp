/*
 * Builds a throwaway desktop for end-to-end tests and lets a test watch and drive apps on it.
 * start() brings up a virtual X server, a root-window event watcher, a monitor of notification
 * calls and the accessibility bus, and writes the notification server's configuration; a Wayland
 * compositor, a second session bus and the notification server are started separately afterwards.
 * Each App is a child process whose environment points it at its own home folders and at this
 * display. A test observes an app by its process id: through X tools, through the tray watchers,
 * through the parsed text of the bus monitor and through walks of the accessibility tree. The
 * buffers mapped_ and monitored_ only ever grow, so offsets into them and re-parses from their
 * start stay valid for the whole run.
 */
#include "Desktop.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <map>
#include <optional>
#include <sys/types.h>

namespace DewlightE2e {

namespace {

// Connection names for the accessibility bus and the second session bus; other methods reopen a
// connection with QDBusConnection(name), and the destructor closes both by these names.
const QString a11yName = QStringLiteral("e2e-a11y");
const QString secondName = QStringLiteral("e2e-second");

// Runs a tool to its end and reports success only for a normal exit with code 0. A tool still
// running after timeoutMs is killed and counts as failed, and its output is then left unread, so
// *output keeps whatever it held before.
bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
         int timeoutMs = 5000, const QProcessEnvironment& environment = {}) {
    QProcess process;
    // Only a non-empty environment replaces the one the child would otherwise get from this
    // process.
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Asks the process to end, and kills it if it is still running 3 s later; a process that never
// started or has already ended is left alone.
void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

// Waits for the reply with the event loop running: the app may meanwhile call this process's own
// services (Qt asks the tray host about itself, synchronously, as it makes the tray icon), and a
// wait that blocked them would keep both sides waiting on each other until a time-out. (Qt's own
// BlockWithGui left a run here waiting for ever.)
QDBusMessage call(QDBusConnection bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QVariantList& args = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    constexpr int timeoutMs = 2000;
    // D-Bus itself turns a silent peer into an error reply after 2 s; the local timer below is 500
    // ms longer, so it only fires if that error never arrives.
    QDBusPendingCall pending = bus.asyncCall(message, timeoutMs);
    // A watcher tells of a call that ended before it was made too, on a later turn.
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // Without this timer the loop would wait for ever should the watcher's signal never come; the
    // call then ends with the NoReply error built below.
    QTimer::singleShot(timeoutMs + 500, &loop, &QEventLoop::quit);
    // A call already finished needs no loop, since the watcher would only report it on a later
    // turn.
    if (!pending.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return pending.isFinished()
               ? pending.reply()
               : QDBusMessage::createError(QDBusError::NoReply, QStringLiteral("no reply"));
}

// Reads one property of the Accessible interface through the standard Properties.Get, whose reply
// wraps the value in a variant that is unwrapped here. A failed call gives an invalid QVariant,
// whose toString() is empty, so callers see an empty name or description.
QVariant property(QDBusConnection bus, const QString& service, const QString& path,
                  const QString& name) {
    const QDBusMessage reply =
        call(bus, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {QStringLiteral("org.a11y.atspi.Accessible"), name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

using Reference = std::pair<QString, QString>; // bus name, object path

// Asks a node for its children, which arrive as an array of (bus name, object path) structures.
// Any failure gives an empty list, so a tree walk simply stops below that node.
std::vector<Reference> children(QDBusConnection bus, const Reference& node) {
    const QDBusMessage reply =
        call(bus, node.first, node.second, QStringLiteral("org.a11y.atspi.Accessible"),
             QStringLiteral("GetChildren"));
    std::vector<Reference> result;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return result;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    // Each beginArray and beginStructure is paired with its end call; QDBusArgument needs the
    // pairs in order to read the nested parts.
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        result.emplace_back(service, path.path());
    }
    list.endArray();
    return result;
}

// The node's state bits as AT-SPI numbers them; empty when the node did not answer.
QList<quint32> stateOf(QDBusConnection bus, const Reference& node) {
    const QDBusMessage reply =
        call(bus, node.first, node.second, QStringLiteral("org.a11y.atspi.Accessible"),
             QStringLiteral("GetState"));
    QList<quint32> words;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return words;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    // The state is an array of 32-bit words and is read into the list in one step.
    list >> words;
    return words;
}

// Bit n is bit n % 32 of word n / 32: n = 30 tests bit 30 of word 0, n = 33 tests bit 1 of word 1.
// A list too short for that word, including the empty one from a node that did not answer, counts
// as unset.
bool hasState(const QList<quint32>& words, int n) {
    return words.size() > n / 32 && (words[n / 32] >> (n % 32)) & 1;
}

// Bit numbers tested by seen() for its focused and checked flags.
constexpr int focusedState = 12;
constexpr int checkedState = 4;

// The node is drawn on screen: its "visible" and "showing" state bits are both set.
bool showing(const QList<quint32>& words) {
    constexpr int visible = 30;
    constexpr int shown = 25;
    return hasState(words, visible) && hasState(words, shown);
}

// A dbus-monitor string argument: `string "text"`.
QString unquote(const QString& line) {
    // Takes everything between the first and the last double quote, so quotes inside the text
    // survive: `string "a "b""` gives `a "b"`. A line with fewer than two quotes gives an empty
    // string.
    const qsizetype first = line.indexOf(QLatin1Char('"'));
    const qsizetype last = line.lastIndexOf(QLatin1Char('"'));
    return first >= 0 && last > first ? line.mid(first + 1, last - first - 1) : QString();
}

} // namespace

// Time left until end_, clamped to 0..atMostMs: with 1200 ms left and atMostMs 500 the result is
// 500, and a deadline already passed gives 0.
int Budget::leftMs(int atMostMs) const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, atMostMs));
}

// Polls the condition, and between tries runs Qt events for up to 50 ms and then sleeps 50 ms, so
// bus replies and process output keep arriving while a test waits. The condition is always tried
// at least once, even with a timeout of 0; a condition that never holds turns this into a sleep
// that keeps events running.
bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        if (condition())
            return true;
        if (Clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
}

// Creates the artifacts folder, with any missing parents, so that logs and screenshots can be
// written into it.
Desktop::Desktop(QString artifacts) : artifacts_(std::move(artifacts)) {
    QDir().mkpath(artifacts_);
}

// Bus objects go first, while their connections are still open, so they can unregister; each
// connection closes before the daemon or launcher behind it is stopped, and the X server ends
// last, after the tools that use its display.
Desktop::~Desktop() {
    watcher_.reset();
    secondWatcher_.reset();
    secondA11y_.reset();
    QDBusConnection::disconnectFromBus(secondName);
    stop(secondDaemon_);
    stop(dunst_);
    stop(monitor_);
    QDBusConnection::disconnectFromBus(a11yName);
    stop(a11yLauncher_);
    stop(compositor_);
    stop(mapWatcher_);
    stop(xvfb_);
}

// Returns an empty string on success, otherwise a message saying what is missing or did not start.
// The steps run in order because later ones need the display or the bus found by earlier ones. It
// does not start the notification server, only writes its configuration; processes started before
// a failure keep running until the destructor.
QString Desktop::start() {
    if (!QDBusConnection::sessionBus().isConnected())
        return QStringLiteral("no session bus: run inside dbus-run-session");
    // A missing tool is reported here by name rather than showing up later as a time-out.
    for (const char* tool : {"Xvfb", "xev", "dunst", "dunstctl", "xdotool", "dbus-monitor"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed (scripts/deps.sh installs it)").arg(tool);

    // The server picks a free display number and writes it.
    xvfb_.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                 QStringLiteral("1280x800x24")});
    // With -displayfd 1 the server writes the display number it chose to standard output as one
    // line, so a complete line means it is ready.
    if (!waitFor([&] { return xvfb_.canReadLine(); }, 10000))
        return QStringLiteral("Xvfb did not start");
    // A line such as "99" becomes the display name ":99".
    display_ = QStringLiteral(":") + QString::fromLatin1(xvfb_.readLine()).trimmed();

    // Every top-level window the server maps (panelMappedSince). xev listens once it reports a
    // property set on the root window.
    mapWatcher_.setProcessEnvironment(environment(Home{root_.path()}));
    // xev prints every map and property event on the root window into mapped_, which
    // panelMappedSince later scans from a mark.
    mapWatcher_.start(QStringLiteral("xev"),
                      {QStringLiteral("-root"), QStringLiteral("-event"),
                       QStringLiteral("substructure"), QStringLiteral("-event"),
                       QStringLiteral("property")});
    if (!waitFor(
            [&] {
                // The root property is set anew on each round, because a change made before xev
                // listened is never reported; mapped_ keeps these probe events too, and marks
                // count from its start.
                run(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("E2E_READY"),
                     QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("E2E_READY"),
                     QStringLiteral("1")},
                    nullptr, 5000, environment(Home{root_.path()}));
                mapped_ += mapWatcher_.readAllStandardOutput();
                return mapped_.contains("PropertyNotify");
            },
            10000))
        return QStringLiteral("xev did not start: %1")
            .arg(QString::fromLocal8Bit(mapWatcher_.readAllStandardError()));

    // Every call to the notification server, with its actions and hints, as the server got it.
    monitor_.setProcessChannelMode(QProcess::MergedChannels);
    // One match rule per kind: Notify method calls and ActionInvoked signals. Errors are merged
    // into the same stream, so everything lands in monitored_.
    monitor_.start(QStringLiteral("dbus-monitor"),
                   {QStringLiteral("type='method_call',interface='org.freedesktop.Notifications',"
                                   "member='Notify'"),
                    QStringLiteral("type='signal',interface='org.freedesktop.Notifications',"
                                   "member='ActionInvoked'")});
    // dbus-monitor counts as ready once NameLost shows in what it has printed. What is read here
    // stays in monitored_, which notifications() and invokedActions() parse from its start.
    if (!waitFor(
            [&] {
                monitored_ += monitor_.readAll();
                return monitored_.contains("NameLost");
            },
            5000))
        return QStringLiteral("dbus-monitor did not start");

    // The accessibility bus, through which the tests read what the panel shows.
    const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (!QFile::exists(launcher))
        return QStringLiteral("at-spi2-core is not installed");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    a11yLauncher_.setProcessEnvironment(environment);
    // The launcher gets this desktop's display; --launch-immediately makes it start the
    // accessibility bus without waiting for a first request.
    a11yLauncher_.start(launcher, {QStringLiteral("--launch-immediately")});
    // Polls the session bus until the launcher's org.a11y.Bus answers GetAddress with a non-empty
    // address.
    if (!waitFor(
            [&] {
                const QDBusMessage reply =
                    call(QDBusConnection::sessionBus(), QStringLiteral("org.a11y.Bus"),
                         QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
                         QStringLiteral("GetAddress"));
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                    return false;
                a11yAddress_ = reply.arguments().constFirst().toString();
                return !a11yAddress_.isEmpty();
            },
            8000))
        return QStringLiteral("the accessibility bus did not start");
    // Opens the connection under a11yName; seen(), listenToAccessibility() and a11yEvents() reopen
    // it by that name.
    if (!QDBusConnection::connectToBus(a11yAddress_, a11yName).isConnected())
        return QStringLiteral("cannot reach the accessibility bus at %1").arg(a11yAddress_);

    // dunst keeps its own default time-outs (10 s for low and normal urgency), as a person's
    // would, and its action menu is a script of the test's own that picks the action named in a
    // file.
    const QString config = root_.filePath(QStringLiteral("dunst-config/dunst"));
    // startNotificationServer points XDG_CONFIG_HOME at dunst-config, so dunst finds its
    // configuration at dunst-config/dunst/dunstrc.
    QDir().mkpath(config);
    const QString picker = root_.filePath(QStringLiteral("pick-action.sh"));
    QFile script(picker);
    script.open(QIODevice::WriteOnly);
    // dunst hands the action menu to the picker on standard input. tee appends each menu to
    // menu.txt, and grep -m1 -F prints the first line containing a comma, the key from the file
    // pick and a closing bracket, matched as fixed text. When no line matches, nothing is printed.
    script.write(
        QStringLiteral("#!/bin/sh\n"
                       "tee -a '%1' | grep -m1 -F \",$(cat '%2')]\"\n")
            .arg(root_.filePath(QStringLiteral("menu.txt")), root_.filePath(QStringLiteral("pick")))
            .toUtf8());
    script.close();
    // Owner-only, with the execute bit, because dunst runs the script as its menu command.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile rc(config + QStringLiteral("/dunstrc"));
    rc.open(QIODevice::WriteOnly);
    rc.write(QStringLiteral("[global]\n    dmenu = %1\n    show_indicators = no\n")
                 .arg(picker)
                 .toUtf8());
    rc.close();
    return {};
}

// The old watcher is destroyed before the new one is made, so the two never exist at the same
// time.
void Desktop::resetTray() {
    watcher_.reset();
    watcher_ = std::make_unique<FakeStatusNotifierWatcher>(true);
}

// Makes a watcher only when none exists, so an app started beside others joins the one already
// running.
void Desktop::keepTray() {
    if (!watcher_)
        resetTray();
}

namespace {

// The bus name and object of a registered item ("service" or "service/path").
Reference itemOf(const QString& item) {
    // A name with no slash gets /StatusNotifierItem as its path; ":1.5/Tray/Item" splits into
    // ":1.5" and "/Tray/Item", the slash staying with the path.
    const qsizetype slash = item.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {item, QStringLiteral("/StatusNotifierItem")};
    return {item.left(slash), item.mid(slash)};
}

// Returns the first item whose bus name the bus daemon reports as owned by process pid; names
// whose owner cannot be found are skipped.
std::optional<Reference> itemOwnedBy(QDBusConnection connection, const QStringList& items,
                                     qint64 pid) {
    QDBusConnectionInterface* bus = connection.interface();
    for (const QString& item : items) {
        const Reference reference = itemOf(item);
        const QDBusReply<uint> owner = bus->servicePid(reference.first);
        if (owner.isValid() && qint64(owner.value()) == pid)
            return reference;
    }
    return std::nullopt;
}

} // namespace

// Looks at the session bus watcher first and at the second bus watcher only if the first has no
// match; a watcher that does not exist counts as having no items.
bool Desktop::hasItem(qint64 pid) {
    return (watcher_ && itemOwnedBy(QDBusConnection::sessionBus(),
                                    watcher_->RegisteredStatusNotifierItems(), pid)) ||
           (secondWatcher_ && itemOwnedBy(QDBusConnection(secondName),
                                          secondWatcher_->RegisteredStatusNotifierItems(), pid));
}

bool Desktop::activateItem(qint64 pid) {
    // Tries the session bus first, then the second bus, and acts on the first watcher that holds
    // an item of this process. The pointer is moved to the icon point before Activate is sent with
    // the same coordinates; success means the item answered with a normal reply.
    for (auto [watcher, bus] : {std::pair{watcher_.get(), QDBusConnection::sessionBus()},
                                std::pair{secondWatcher_.get(), QDBusConnection(secondName)}}) {
        if (!watcher)
            continue;
        const std::optional<Reference> item =
            itemOwnedBy(bus, watcher->RegisteredStatusNotifierItems(), pid);
        if (!item)
            continue;
        movePointer(iconX, iconY);
        return call(bus, item->first, item->second, QStringLiteral("org.kde.StatusNotifierItem"),
                    QStringLiteral("Activate"), {iconX, iconY})
                   .type() == QDBusMessage::ReplyMessage;
    }
    return false;
}

void Desktop::movePointer(int x, int y) {
    // The result is not checked; a failed move leaves the pointer where it was.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(x), QString::number(y)}, nullptr, 5000,
        environment(Home{root_.path()}));
}

// xdotool prints one window id per line. A search that finds nothing, fails or times out leaves
// output empty, which gives an empty list.
QStringList Desktop::visibleWindows(qint64 pid) {
    QByteArray output;
    run(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
         QString::number(pid)},
        &output, 5000, environment(Home{root_.path()}));
    QStringList windows;
    // Trimming first and skipping empty pieces means empty output gives no windows rather than one
    // empty id.
    for (const QByteArray& window : output.trimmed().split('\n'))
        if (!window.isEmpty())
            windows << QString::fromLatin1(window);
    return windows;
}

// The last id in xdotool's order, or nothing when no window of the process is visible.
std::optional<QString> Desktop::lastVisibleWindow(qint64 pid) {
    const QStringList windows = visibleWindows(pid);
    if (windows.isEmpty())
        return std::nullopt;
    return windows.constLast();
}

// Both the "panel" role and this pid must appear. The newline after the pid stops pid 12 from
// matching a window of pid 123.
bool Desktop::isPanel(const QString& window, qint64 pid) {
    QByteArray output;
    return run(QStringLiteral("xprop"),
               {QStringLiteral("-id"), window, QStringLiteral("WM_WINDOW_ROLE"),
                QStringLiteral("_NET_WM_PID")},
               &output, 5000, environment(Home{root_.path()})) &&
           output.contains("WM_WINDOW_ROLE(STRING) = \"panel\"") &&
           output.contains("_NET_WM_PID(CARDINAL) = " + QByteArray::number(pid) + '\n');
}

std::optional<QString> Desktop::panelWindow(qint64 pid) {
    for (const QString& window : visibleWindows(pid))
        if (isPanel(window, pid))
            return window;
    return std::nullopt;
}

// The mark is the length of all xev output read so far; panelMappedSince scans only what comes
// after it, so a mark taken before an action sees only the maps that follow.
qsizetype Desktop::mapMark() {
    mapped_ += mapWatcher_.readAllStandardOutput();
    return mapped_.size();
}

bool Desktop::panelMappedSince(qint64 pid, qsizetype mark) {
    mapped_ += mapWatcher_.readAllStandardOutput();
    // "MapNotify event, serial 18, synthetic NO, window ROOT,\n    event ROOT, window ID, …"
    static const QRegularExpression map(
        QStringLiteral(R"(MapNotify event[^\n]*\n\s*event 0x[0-9a-f]+, window (0x[0-9a-f]+))"));
    // Scans from the mark to the end of the output; the captured id is the mapped window from the
    // line after each header, and each one is checked with isPanel.
    for (auto found = map.globalMatch(QString::fromLatin1(mapped_.mid(mark))); found.hasNext();)
        if (isPanel(found.next().captured(1), pid))
            return true;
    return false;
}

// Starts a headless weston with its own runtime folder. Returns an empty string on success or a
// message with weston's output on failure.
QString Desktop::startCompositor() {
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
        return QStringLiteral("weston is not installed (scripts/deps.sh installs it)");
    const QString runtime = root_.filePath(QStringLiteral("wayland"));
    QDir().mkpath(runtime);
    // The runtime folder is owner-only, as a runtime folder is expected to be.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Both display variables are removed so weston sees neither this X display nor any outer
    // compositor.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DISPLAY"));
    compositor_.setProcessEnvironment(environment);
    compositor_.setProcessChannelMode(QProcess::MergedChannels);
    const QString socket = QStringLiteral("dewlight-e2e");
    compositor_.start(QStringLiteral("weston"),
                      {QStringLiteral("--backend=headless-backend.so"),
                       QStringLiteral("--socket=") + socket, QStringLiteral("--width=1280"),
                       QStringLiteral("--height=800"), QStringLiteral("--idle-time=0")});
    // Stored before the wait so that both the condition below and waylandApp() use the same socket
    // path.
    waylandSocket_ = runtime + QLatin1Char('/') + socket;
    // Waits for the socket, or for weston to end or fail to start. A process still starting is
    // neither: a wait of no time for its start would fail on a loaded machine.
    if (!waitFor(
            [&] {
                // The wait stops early when weston has ended; the check after it then tells a
                // started compositor from an ended one.
                return QFile::exists(waylandSocket_) || compositor_.state() == QProcess::NotRunning;
            },
            10000) ||
        !QFile::exists(waylandSocket_))
        return QStringLiteral("weston did not start: %1")
            .arg(QString::fromUtf8(compositor_.readAll()));
    // What it says while it starts is not about the app.
    waitFor([] { return false; }, 500);
    // Discards the start-up output after half a second, so compositorLog() begins with what
    // follows.
    compositor_.readAll();
    return {};
}

// Reading drains weston's output, so each call appends what is new to compositorLog_ and returns
// everything gathered so far.
QString Desktop::compositorLog() {
    compositorLog_ += compositor_.readAll();
    return QString::fromUtf8(compositorLog_);
}

// Starts from the X environment, then swaps DISPLAY for the absolute socket path and selects the
// Wayland platform. The log is named after the home folder's last component, as app() names it.
std::unique_ptr<App> Desktop::waylandApp(const Home& home) {
    QProcessEnvironment environment = this->environment(home);
    environment.remove(QStringLiteral("DISPLAY"));
    // An absolute path names the socket whatever the app's own runtime folder.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandSocket_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    const QString name = QDir(home.root).dirName();
    return std::make_unique<App>(*this, home, environment,
                                 artifacts_ + QStringLiteral("/app-%1.log").arg(name));
}

// Geometry of the process's last visible window; nothing when there is no such window or xdotool
// fails.
std::optional<QRect> Desktop::windowGeometry(qint64 pid) {
    const std::optional<QString> window = lastVisibleWindow(pid);
    QByteArray output;
    if (!window || !run(QStringLiteral("xdotool"),
                        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), *window},
                        &output, 5000, environment(Home{root_.path()})))
        return std::nullopt;
    // X=…, Y=…, WIDTH=…, HEIGHT=… lines.
    std::map<QByteArray, int> values;
    for (const QByteArray& line : output.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // A line with no '=' or one that starts with '=' is skipped.
        if (equals > 0)
            values[line.left(equals)] = line.mid(equals + 1).toInt();
    }
    // A key missing from the output reads as 0, since the map's operator[] inserts a zero.
    return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

// Starts a private bus daemon that prints its address on standard output, connects to it as
// secondName and serves a tray watcher and the accessibility bus address on it. Needs start()
// first, since a11yAddress_ is only filled in there.
QString Desktop::startSecondBus() {
    secondDaemon_.start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--config-file=" DEWLIGHT_E2E_BUS_CONFIG),
                         QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
    if (!waitFor([&] { return secondDaemon_.canReadLine(); }, 5000))
        return QStringLiteral("the second session bus did not start");
    const QString address = QString::fromUtf8(secondDaemon_.readLine()).trimmed();
    QDBusConnection bus = QDBusConnection::connectToBus(address, secondName);
    if (!bus.isConnected())
        return QStringLiteral("cannot reach the second session bus at %1").arg(address);
    secondAddress_ = address;
    secondWatcher_ = std::make_unique<FakeStatusNotifierWatcher>(true, bus);
    // The second computer's apps find the accessibility bus the tests read through it.
    secondA11y_ = std::make_unique<A11yBusService>(a11yAddress_, bus);
    return {};
}

// Creates homes/<name> with five XDG folders; the runtime folder is owner-only like the
// compositor's.
Home Desktop::newHome(const QString& name) {
    Home home{root_.filePath(QStringLiteral("homes/") + name)};
    for (const char* folder : {"config", "data", "state", "cache", "runtime"})
        QDir().mkpath(home.path(QString::fromLatin1(folder)));
    QFile::setPermissions(home.path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return home;
}

// Every XDG base folder points into the home, and the app is sent to this desktop's X display on
// the xcb platform, with Wayland removed. LC_ALL is dropped so that LANG decides the locale; a TZ
// already set is kept, otherwise the app runs in UTC.
QProcessEnvironment Desktop::environment(const Home& home) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.root);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.path(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Qt joins the accessibility bus only when asked; no screen reader runs here.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    // What the app tells a person's journal, down to its notes, is in the log of a failure.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("dewlight.*.info=true"));
    environment.remove(QStringLiteral("LC_ALL"));
    if (!environment.contains(QStringLiteral("TZ")))
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    return environment;
}

std::unique_ptr<App> Desktop::app(const Home& home, const QStringList& extraEnvironment,
                                  bool secondBus) {
    QProcessEnvironment environment = this->environment(home);
    // Swapping the session bus address is what puts the app on the second computer.
    if (secondBus)
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), secondAddress_);
    // Entries are NAME=value and split at the first '=': "A=b=c" sets A to "b=c". They are applied
    // after the base environment, so they override it.
    for (const QString& pair : extraEnvironment) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        environment.insert(pair.left(equals), pair.mid(equals + 1));
    }
    const QString name = QDir(home.root).dirName();
    return std::make_unique<App>(*this, home, environment,
                                 artifacts_ + QStringLiteral("/app-%1.log").arg(name));
}

// Writes a zone file with one fixed offset in seconds east of UTC and returns its path prefixed
// with ':' for use as TZ, or an empty string on failure. The folder is kept in zones_ and reused
// while its path has no digit; each call overwrites its "scenario" file.
QString Desktop::timeZone(qint64 eastOfUtc) {
    const auto hasDigit = [](const QString& path) {
        return std::any_of(path.begin(), path.end(), [](QChar c) { return c.isDigit(); });
    };
    // Temporary names draw letters and digits; a few draws give one of letters only.
    for (int draw = 0; draw < 100 && (!zones_ || hasDigit(zones_->path())); ++draw)
        zones_ = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                 QStringLiteral("/dewlight-zone-XXXXXX"));
    if (!zones_ || hasDigit(zones_->path()))
        return {};
    // A version 1 zone file with one local time type and no transitions.
    QByteArray data("TZif");
    data.append(16, '\0');
    // Appends a 32-bit value most significant byte first: 3600 becomes 00 00 0E 10.
    const auto big = [&](quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            data.append(char((value >> shift) & 0xff));
    };
    for (quint32 count :
         {0u, 0u, 0u, 0u, 1u, 4u}) // UT and standard flags, leaps, times, types, chars
        big(count);
    // Passing through qint32 keeps offsets west of UTC as two's complement: -3600 becomes FF FF F1
    // F0.
    big(quint32(qint32(eastOfUtc)));
    data.append('\0'); // not daylight saving time
    data.append('\0'); // its name starts at 0
    data.append("TST", 3);
    data.append('\0');
    const QString path = zones_->filePath(QStringLiteral("scenario"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return QStringLiteral(":") + path;
}

// Runs dunst on this display with the configuration written by start(), appending its output to
// dunst.log. Returns true once the notification service is on the session bus within 8 s, and
// false if it never appears, for example when dunst does not start.
bool Desktop::startNotificationServer() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       root_.filePath(QStringLiteral("dunst-config")));
    dunst_.setProcessEnvironment(environment);
    dunst_.setStandardOutputFile(artifacts_ + QStringLiteral("/dunst.log"), QIODevice::Append);
    dunst_.setStandardErrorFile(artifacts_ + QStringLiteral("/dunst.log"), QIODevice::Append);
    dunst_.start(QStringLiteral("dunst"), {});
    return waitFor(
        [&] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.freedesktop.Notifications"));
        },
        8000);
}

void Desktop::stopNotificationServer() {
    // Does nothing when dunst is not running.
    stop(dunst_);
}

// -1 when dunstctl fails; output that is not a number reads as 0.
int Desktop::displayedNotifications() {
    QByteArray output;
    if (!run(QStringLiteral("dunstctl"), {QStringLiteral("count"), QStringLiteral("displayed")},
             &output))
        return -1;
    return output.trimmed().toInt();
}

// Writes the key that the picker script looks for, then opens dunst's action menu, which runs that
// script. The result only tells whether dunstctl succeeded; whether an action was sent shows in
// invokedActions().
bool Desktop::invokeAction(const QString& key) {
    QFile pick(root_.filePath(QStringLiteral("pick")));
    pick.open(QIODevice::WriteOnly);
    pick.write(key.toUtf8());
    pick.close();
    return run(QStringLiteral("dunstctl"), {QStringLiteral("context")});
}

// Re-parses all monitor output from its start on each call, so every notification seen so far is
// returned again, in the order they were sent. Each Notify call is a header line followed by
// indented argument lines.
std::vector<Notification> Desktop::notifications() {
    monitored_ += monitor_.readAll();
    std::vector<Notification> result;
    const QStringList lines = QString::fromUtf8(monitored_).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QLatin1String("method call")) ||
            !lines[i].contains(QLatin1String("member=Notify")))
            continue;
        // app name, id, icon, summary, body, then the actions and the hints as arrays.
        QStringList scalars;
        Notification notification;
        int array = 0;
        for (++i; i < lines.size() && lines[i].startsWith(QLatin1Char(' ')); ++i) {
            const QString line = lines[i];
            const QString trimmed = line.trimmed();
            // Top-level arguments are indented exactly three spaces; the contents of arrays and
            // entries are indented further.
            const bool top = line.startsWith(QLatin1String("   ")) && line[3] != QLatin1Char(' ');
            // The first top-level array holds the actions and the second holds the hints.
            if (top && trimmed.startsWith(QLatin1String("array ["))) {
                ++array;
                continue;
            }
            // The first five top-level values before any array are taken. Strings are unquoted,
            // and other values are kept as printed, such as "uint32 0".
            if (top && scalars.size() < 5 && array == 0) {
                scalars << (trimmed.startsWith(QLatin1String("string")) ? unquote(trimmed)
                                                                        : trimmed);
                continue;
            }
            if (array == 1 && trimmed.startsWith(QLatin1String("string")))
                notification.actions << unquote(trimmed);
            // A hint's key is the string on the line after its "dict entry(" line.
            if (array == 2 && trimmed.startsWith(QLatin1String("dict entry(")) &&
                i + 1 < lines.size())
                notification.hints << unquote(lines[i + 1].trimmed());
        }
        // The inner loop stops on the first line that is not indented, which may be the next
        // header, so one step back lets the outer loop see it.
        --i;
        // A call whose output is cut short has fewer than five values and is left out.
        if (scalars.size() == 5) {
            notification.appName = scalars[0];
            notification.summary = scalars[3];
            notification.body = scalars[4];
            result.push_back(notification);
        }
    }
    return result;
}

QStringList Desktop::invokedActions() {
    monitored_ += monitor_.readAll();
    QStringList keys;
    const QStringList lines = QString::fromUtf8(monitored_).split(QLatin1Char('\n'));
    // In each ActionInvoked signal the line after the header is the notification id and the next
    // one holds the action key.
    for (qsizetype i = 0; i + 2 < lines.size(); ++i)
        if (lines[i].startsWith(QLatin1String("signal")) &&
            lines[i].contains(QLatin1String("member=ActionInvoked")))
            keys << unquote(lines[i + 2]);
    return keys;
}

bool Desktop::hasVisibleWindow(qint64 pid) {
    return lastVisibleWindow(pid).has_value();
}

// Windows whose name xdotool cannot read are left out, so the list can be shorter than the number
// of visible windows.
QStringList Desktop::visibleWindowTitles(qint64 pid) {
    const QProcessEnvironment env = environment(Home{root_.path()});
    QByteArray output;
    run(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
         QString::number(pid)},
        &output, 5000, env);
    QStringList titles;
    for (const QByteArray& window : output.trimmed().split('\n')) {
        QByteArray title;
        if (!window.isEmpty() &&
            run(QStringLiteral("xdotool"),
                {QStringLiteral("getwindowname"), QString::fromLatin1(window)}, &title, 5000, env))
            titles << QString::fromUtf8(title).trimmed();
    }
    return titles;
}

std::optional<QString> Desktop::keyboardWindow(qint64 pid) {
    const QProcessEnvironment env = environment(Home{root_.path()});
    // The panel keeps the keyboard while it is shown (a welcome opened beside it leaves it
    // there); else the window that came last has it.
    const QStringList windows = visibleWindows(pid);
    // isPanel is asked of each visible window in turn, and the first panel found wins over the
    // last window.
    const auto panel = std::find_if(windows.begin(), windows.end(),
                                    [&](const QString& window) { return isPanel(window, pid); });
    const std::optional<QString> found =
        panel != windows.end() ? std::optional<QString>(*panel) : lastVisibleWindow(pid);
    if (!found)
        return std::nullopt;
    const QString window = *found;
    // No window manager runs here: the pointer goes over the window and the focus is set on it
    // the way a window manager would on a click.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("12"),
         QStringLiteral("12")},
        nullptr, 5000, env);
    // The focus result is not checked; the window is returned even if focusing failed.
    run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), window}, nullptr, 5000, env);
    return window;
}

// Focuses the app's keyboard window, then types the keys 120 ms apart; the 15 s limit leaves room
// for long sequences, and ten keys take about 1.2 s.
bool Desktop::pressKeys(qint64 pid, const QStringList& keys) {
    if (!keyboardWindow(pid))
        return false;
    QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120")};
    arguments << keys;
    return run(QStringLiteral("xdotool"), arguments, nullptr, 15000,
               environment(Home{root_.path()}));
}

// Presses the key, waits ms with events running, then releases it. If the press fails, nothing is
// released and false is returned.
bool Desktop::holdKey(qint64 pid, const QString& key, int ms) {
    if (!keyboardWindow(pid))
        return false;
    const QProcessEnvironment env = environment(Home{root_.path()});
    if (!run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), key}, nullptr, 5000, env))
        return false;
    // The server repeats the key meanwhile, as it does for a finger on it.
    waitFor([] { return false; }, ms);
    return run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), key}, nullptr, 5000, env);
}

// Walks the accessibility tree of each application whose owner is process pid, depth first in
// child order: children are pushed in reverse onto a stack. Each application gets its own budget
// of 3000 nodes. Nothing is returned when the accessibility bus is not connected.
std::vector<Seen> Desktop::seen(qint64 pid) {
    std::vector<Seen> result;
    QDBusConnection bus(a11yName);
    if (!bus.isConnected())
        return result;
    const Reference registry{QStringLiteral("org.a11y.atspi.Registry"),
                             QStringLiteral("/org/a11y/atspi/accessible/root")};
    for (const Reference& application : children(bus, registry)) {
        const QDBusReply<uint> owner = bus.interface()->servicePid(application.first);
        if (!owner.isValid() || qint64(owner.value()) != pid)
            continue;
        std::vector<Reference> pending{application};
        int budget = 3000; // nodes, against a tree that never ends
        while (!pending.empty() && budget-- > 0) {
            const Reference node = pending.back();
            pending.pop_back();
            const QList<quint32> state = stateOf(bus, node);
            // A node that is not showing is dropped with everything below it, since its children
            // are never pushed; the application node itself is always taken.
            if (node != application && !showing(state))
                continue;
            const QDBusMessage role =
                call(bus, node.first, node.second, QStringLiteral("org.a11y.atspi.Accessible"),
                     QStringLiteral("GetRoleName"));
            // Role, Name and Description are read for each node taken, and its focused and checked
            // flags come from the state already fetched.
            result.push_back(
                {role.arguments().value(0).toString(),
                 property(bus, node.first, node.second, QStringLiteral("Name")).toString(),
                 property(bus, node.first, node.second, QStringLiteral("Description")).toString(),
                 hasState(state, focusedState), hasState(state, checkedState)});
            const std::vector<Reference> below = children(bus, node);
            pending.insert(pending.end(), below.rbegin(), below.rend());
        }
    }
    return result;
}

// Checks before each Tab press, with no wait the first time and up to 500 ms afterwards, for at
// most 20 presses. A press that fails ends the search with false.
bool Desktop::focus(qint64 pid, const QString& name) {
    const auto focused = [&] {
        const std::vector<Seen> nodes = seen(pid);
        return std::any_of(nodes.begin(), nodes.end(),
                           [&](const Seen& node) { return node.focused && node.name == name; });
    };
    for (int press = 0; press < 20; ++press) {
        if (waitFor(focused, press == 0 ? 0 : 500))
            return true;
        if (!pressKeys(pid, {QStringLiteral("Tab")}))
            return false;
    }
    return false;
}

// One snapshot with no waiting: true only if a node named exactly name is checked right now.
bool Desktop::checked(qint64 pid, const QString& name) {
    const std::vector<Seen> nodes = seen(pid);
    return std::any_of(nodes.begin(), nodes.end(),
                       [&](const Seen& node) { return node.checked && node.name == name; });
}

// The log asks the registry for object events when it is made, so events from before this call are
// not in it.
std::unique_ptr<A11yEventLog> Desktop::listenToAccessibility() {
    return std::make_unique<A11yEventLog>(QDBusConnection(a11yName));
}

// Keeps the events whose sender the accessibility bus reports as owned by pid; a sender that has
// since left the bus no longer resolves and is dropped.
std::vector<A11yEvent> Desktop::a11yEvents(const A11yEventLog& log, qint64 pid) {
    QDBusConnection bus(a11yName);
    std::vector<A11yEvent> found;
    for (const A11yEvent& event : log.events()) {
        const QDBusReply<uint> owner = bus.interface()->servicePid(event.sender);
        if (owner.isValid() && qint64(owner.value()) == pid)
            found.push_back(event);
    }
    return found;
}

// Polls until some node's name equals name exactly and returns a copy of the first such node, or
// nothing after timeoutMs.
std::optional<Seen> Desktop::named(qint64 pid, const QString& name, int timeoutMs) {
    std::optional<Seen> found;
    waitFor(
        [&] {
            for (const Seen& node : seen(pid))
                if (node.name == name) {
                    found = node;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

// A substring match on a node's name or value; an empty text matches as soon as any node is seen.
bool Desktop::shows(qint64 pid, const QString& text, int timeoutMs) {
    return waitFor(
        [&] {
            const std::vector<Seen> nodes = seen(pid);
            return std::any_of(nodes.begin(), nodes.end(), [&](const Seen& node) {
                return node.name.contains(text) || node.value.contains(text);
            });
        },
        timeoutMs);
}

// One "[role] name" line per named node, in walk order; nodes without a name are left out.
QString Desktop::describe(qint64 pid) {
    QStringList lines;
    for (const Seen& node : seen(pid))
        if (!node.name.isEmpty())
            lines << QStringLiteral("[%1] %2").arg(node.role, node.name);
    return lines.join(QLatin1Char('\n'));
}

void Desktop::screenshot(const QString& file) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The screenshot tool is fixed at build time and gets the target file; its result is not
    // checked.
    run(QStringLiteral(DEWLIGHT_E2E_SCREENSHOT), {file}, nullptr, 10000, environment);
}

// Only stores what start() needs; no process runs until start().
App::App(Desktop& desktop, Home home, QProcessEnvironment environment, QString log)
    : desktop_(desktop), home_(std::move(home)), environment_(std::move(environment)),
      log_(std::move(log)) {}

// Ends the app on destruction: terminate, then kill after 5 s.
App::~App() {
    quit();
}

// The tray is set up before the app runs, so that an item it registers finds the watcher this
// choice leaves in place. Returns true once the process has started; it does not wait for the app
// to be ready.
bool App::start() {
    if (withoutTray_)
        desktop_.stopTray();
    else if (besideOthers_)
        desktop_.keepTray();
    else
        desktop_.resetTray();
    // Opening for append creates the file if it is missing.
    QFile(log_).open(QIODevice::Append); // the log exists even when the app writes nothing
    process_.setProcessEnvironment(environment_);
    process_.setStandardOutputFile(log_, QIODevice::Append);
    process_.setStandardErrorFile(log_, QIODevice::Append);
    // A benchmark may measure another build of the app against this one.
    process_.start(qEnvironmentVariable("DEWLIGHT_BENCH_APP", QStringLiteral(DEWLIGHT_E2E_APP)),
                   {});
    return process_.waitForStarted(5000);
}

// Sends SIGKILL straight to the process id, then waits for it to be reaped.
void App::kill() {
    if (process_.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process_.processId()), SIGKILL);
    process_.waitForFinished(5000);
}

// True when the app was not running or ended within 5 s of the request to terminate; false when it
// had to be killed.
bool App::quit() {
    if (process_.state() == QProcess::NotRunning)
        return true;
    process_.terminate();
    if (process_.waitForFinished(5000))
        return true;
    kill();
    return false;
}

// The exit code for a normal exit and -1 for a crash, including death by a signal; nothing while
// the process is still running after timeoutMs.
std::optional<int> App::ended(int timeoutMs) {
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(timeoutMs))
        return std::nullopt;
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

// Polls until either tray watcher holds an item owned by this process.
bool App::registered(int timeoutMs) {
    return waitFor([&] { return desktop_.hasItem(pid()); }, timeoutMs);
}

// Waits up to timeoutMs for the tray item, then has a fresh timeoutMs for the panel. Each try
// takes a mark before activating, so only maps caused by that activation count, and waits 1.5 s
// for the panel to be mapped. The do-while makes at least one try even when the deadline has
// passed; with timeoutMs 3000 that usually means about two activations.
bool App::openPanel(int timeoutMs) {
    if (!registered(timeoutMs))
        return false;
    if (desktop_.panelShown(pid()))
        return true;
    // A click right after the panel lost the focus only confirms the dismissal, as on a real
    // panel: the host clicks again when the first one changed nothing.
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        const qsizetype mark = desktop_.mapMark();
        desktop_.activateItem(pid());
        if (waitFor([&] { return desktop_.panelMappedSince(pid(), mark); }, 1500))
            return true;
    } while (Clock::now() < end);
    return false;
}

} // namespace DewlightE2e
