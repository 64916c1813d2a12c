#include "platform/shell/DesktopShell.h"

#include "platform/desktop/DecorationPalette.h"
#include "platform/desktop/PortalColorScheme.h"
#include "platform/instance/DBusInstanceChannel.h"
#include "platform/runtime/EventLoop.h"
#include "platform/storage/InstanceLock.h"
#include "platform/tray/QtTrayIcon.h"
#include "platform/tray/StatusNotifierHost.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace DewlightPlatform {

bool displayAvailable(const EnvironmentReader& environment) {
    const auto set = [&](const char* name) {
        const auto value = environment(name);
        return value && !value->empty();
    };
    const std::string platform = environment("QT_QPA_PLATFORM").value_or("");
    // Qt tries a list in order ("wayland;xcb"); the first name decides what is needed.
    const std::string first = platform.substr(0, platform.find(';'));
    if (first.empty())
        return set("DISPLAY") || set("WAYLAND_DISPLAY");
    if (first.starts_with("xcb"))
        return set("DISPLAY");
    if (first.starts_with("wayland"))
        return set("WAYLAND_DISPLAY");
    return true;
}

namespace {

std::optional<std::string> processVariable(const char* name) {
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

// The compositor's socket: $WAYLAND_DISPLAY itself when it is a path, else a name in
// $XDG_RUNTIME_DIR.
bool compositorListens(const std::string& name, const std::optional<std::string>& runtimeFolder) {
    std::string path = name;
    if (!name.starts_with('/')) {
        if (!runtimeFolder || runtimeFolder->empty())
            return false;
        path = *runtimeFolder + '/' + name;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Without blocking: a compositor too busy to take the connection at once still listens.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return false;
    const bool listening =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        errno == EAGAIN;
    ::close(socket);
    return listening;
}

} // namespace

bool displayAvailable() {
    return displayAvailable(processVariable);
}

void prepareDisplayConnection() {
    // Qt reads only whether the variable is set: a user's own setting means the same.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

struct DisplayCheck::XConnection {
    explicit XConnection(const std::string& display)
        : connection(xcb_connect(display.c_str(), nullptr)) {}
    ~XConnection() { xcb_disconnect(connection); }
    bool open() const { return xcb_connection_has_error(connection) == 0; }
    xcb_connection_t* connection;
};

DisplayCheck::DisplayCheck() : DisplayCheck(processVariable) {}

DisplayCheck::DisplayCheck(const EnvironmentReader& environment) {
    const auto set = [&](const char* name) {
        const auto value = environment(name);
        return value && !value->empty() ? value : std::nullopt;
    };
    const auto x = [&] {
        const auto display = set("DISPLAY");
        if (!display)
            return false;
        x_ = std::make_unique<XConnection>(*display);
        if (x_->open())
            return true;
        x_.reset();
        return false;
    };
    const auto wayland = [&] {
        const auto display = set("WAYLAND_DISPLAY");
        return display && compositorListens(*display, environment("XDG_RUNTIME_DIR"));
    };
    const std::string platforms = environment("QT_QPA_PLATFORM").value_or("");
    if (platforms.empty()) {
        reachable_ = x() || wayland();
        return;
    }
    // Qt takes the first of the list that starts; a name may carry options after a colon.
    for (std::string_view rest = platforms; !rest.empty() && !reachable_;) {
        const std::size_t end = std::min(rest.find(';'), rest.size());
        const std::string_view name = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!name.empty())
            reachable_ = name.starts_with("xcb")       ? x()
                         : name.starts_with("wayland") ? wayland()
                                                       : true;
    }
}

DisplayCheck::~DisplayCheck() = default;

namespace {
QtMessageHandler previousHandler = nullptr;

void guardMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        std::fprintf(stderr, "%s\n", noDisplayMessage);
        std::fflush(stderr);
        std::_Exit(1);
    }
    // Qt's warnings that precede the failure say the same in its own words.
    if (type != QtFatalMsg && (message.startsWith(QLatin1String("could not connect to display")) ||
                               message.contains(QLatin1String("platform plugin"))))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}
} // namespace

NoDisplayGuard::NoDisplayGuard() {
    previousHandler = qInstallMessageHandler(guardMessages);
}

NoDisplayGuard::~NoDisplayGuard() {
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

void DesktopShell::prepare(QApplication& application) {
    // Tray hosts list the item by this name (its Title, and its Id), and X names the windows'
    // class by it.
    application.setApplicationName(QStringLiteral("Dewlight"));
    application.setApplicationDisplayName(QStringLiteral("Dewlight"));
    application.setDesktopFileName(QStringLiteral("dewlight"));
    application.setWindowIcon(QIcon::fromTheme(QStringLiteral("dewlight")));
    // The application lives in the tray; closing the panel's window only puts it away.
    application.setQuitOnLastWindowClosed(false);
}

DesktopShell::DesktopShell(Clock& clock) : DesktopShell(clock, Options{}) {}

DesktopShell::DesktopShell(Clock& clock, Options options)
    : options_(std::move(options)),
      channel_(std::make_unique<DBusInstanceChannel>(QDBusConnection::sessionBus())),
      host_(std::make_unique<StatusNotifierHost>(QDBusConnection::sessionBus())),
      panel_(std::make_unique<PanelWindow>(QStringLiteral("Panel"))),
      scheme_(std::make_unique<PortalColorScheme>(QDBusConnection::sessionBus())) {
    scene_ = std::make_unique<TrayScene>(
        *host_, [] { return std::make_unique<QtTrayIcon>(); }, *panel_, clock, options_.scene);
    scene_->setAccessibleName(QStringLiteral("Dewlight"));
    QObject::connect(scene_.get(), &TrayScene::quitRequested, QCoreApplication::instance(),
                     &endRun);
    // Qt's own title bar on Wayland follows the scheme the windows are drawn in.
    followDecorations(scheme_->scheme(), QGuiApplication::platformName());
    QObject::connect(
        scheme_.get(), &ColorSchemeSource::schemeChanged, scheme_.get(),
        [](DesktopScheme scheme) { followDecorations(scheme, QGuiApplication::platformName()); });
}

DesktopShell::~DesktopShell() = default;

InstanceDecision DesktopShell::claimInstance(const std::filesystem::path& lockFile) {
    lock_ = std::make_unique<InstanceLock>(lockFile);
    return settleInstance(
        *channel_, *lock_, [this] { scene_->showPanel(); }, options_.answerTimeout);
}

} // namespace DewlightPlatform
