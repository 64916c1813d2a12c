/*
 * Keeps an XDG autostart desktop entry for the application. entryPath finds the file under
 * XDG_CONFIG_HOME or HOME/.config, and forProcess pairs it with the binary that autostartBinary
 * chooses. status reads the file back and treats it as registered unless it is hidden or disabled.
 * registerItem writes the entry atomically, with the binary quoted by desktopExecArgument, and
 * unregisterItem deletes it.
 */
#include "platform/login/AutostartLoginService.h"

#include "platform/storage/AtomicWrite.h"
#include "platform/storage/FileRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdlib>
#include <system_error>

namespace DewlightPlatform {

namespace {

constexpr const char* entryName = "dewlight.desktop";
constexpr const char* group = "[Desktop Entry]";

// A value of the [Desktop Entry] group, trimmed; none when the key is absent.
std::optional<QByteArray> entryValue(const QByteArray& contents, const QByteArray& key) {
    // Keys count only between the "[Desktop Entry]" header and the next header. The first match
    // wins, and a line starting with '=' never matches.
    bool inGroup = false;
    for (QByteArray line : contents.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inGroup = line == group;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (inGroup && equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

// The trailing slash keeps "/a/bc" from counting as inside "/a/b". An empty folder contains
// nothing.
bool isWithin(const QString& path, const QString& folder) {
    if (folder.isEmpty())
        return false;
    const QString cleanPath = QDir::cleanPath(path);
    const QString cleanFolder = QDir::cleanPath(folder);
    return cleanPath == cleanFolder || cleanPath.startsWith(cleanFolder + u'/');
}

} // namespace

AutostartLoginService::AutostartLoginService(std::filesystem::path entry, QString binary)
    : entry_(std::move(entry)), binary_(std::move(binary)) {}

// A relative or empty XDG_CONFIG_HOME falls through to HOME. With HOME=/home/u the result is
// /home/u/.config/autostart/dewlight.desktop. If neither variable is absolute, there is no path.
std::optional<std::filesystem::path>
AutostartLoginService::entryPath(const Environment& environment) {
    std::optional<std::filesystem::path> config;
    if (auto value = environment("XDG_CONFIG_HOME"); value && !value->empty()) {
        std::filesystem::path path(*value);
        if (path.is_absolute())
            config = path;
    }
    if (!config)
        if (auto home = environment("HOME"); home && !home->empty()) {
            std::filesystem::path path(*home);
            if (path.is_absolute())
                config = path / ".config";
        }
    if (!config)
        return std::nullopt;
    return *config / "autostart" / entryName;
}

std::optional<AutostartLoginService> AutostartLoginService::forProcess() {
    const auto path = entryPath([](const char* name) -> std::optional<std::string> {
        if (const char* value = std::getenv(name))
            return std::string(value);
        return std::nullopt;
    });
    if (!path)
        return std::nullopt;
    std::error_code error;
    // On failure the running path is passed as empty, so only the installed candidates can be
    // chosen.
    const auto running = std::filesystem::read_symlink("/proc/self/exe", error);
    QStringList installed = {QStringLiteral(DEWLIGHT_INSTALLED_BINARY)};
    if (const QString onPath = QStandardPaths::findExecutable(QStringLiteral("dewlight"));
        !onPath.isEmpty())
        installed << onPath;
    // May be empty, and registerItem then refuses to write.
    const QString binary =
        autostartBinary(error ? QString() : QFile::decodeName(running.c_str()),
                        QStringLiteral(DEWLIGHT_BUILD_FOLDER), installed, [](const QString& file) {
                            const QFileInfo info(file);
                            return info.isFile() && info.isExecutable();
                        });
    return AutostartLoginService(*path, binary);
}

LoginItemStatus AutostartLoginService::status() const {
    // Far above any desktop entry; read by its bytes, as it was written.
    constexpr std::size_t entryLimit = std::size_t{64} * 1024;
    auto read = readRegularFile(entry_, entryLimit);
    const auto* bytes = std::get_if<QByteArray>(&read);
    // A file that readRegularFile cannot give back as bytes counts as not registered.
    if (!bytes)
        return LoginItemStatus::notRegistered;
    const QByteArray& contents = *bytes;
    // An absent key yields an empty optional, which equals neither string.
    if (entryValue(contents, "Hidden") == "true" ||
        entryValue(contents, "X-GNOME-Autostart-enabled") == "false")
        return LoginItemStatus::notRegistered;
    return LoginItemStatus::enabled;
}

QByteArray AutostartLoginService::contents() const {
    QByteArray text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=Dewlight\n";
    // The desktop's login settings list the entry with this icon and text.
    text += "Comment=Reminds you to drink water during your working hours and counts what you "
            "drink\n";
    text += "Icon=dewlight\n";
    text += "Exec=" + desktopExecArgument(binary_).toUtf8() + "\n";
    text += "Terminal=false\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    return text;
}

// Throws LoginItemError when there is no binary, when the folder cannot be made, or when the write
// fails.
void AutostartLoginService::registerItem() {
    if (binary_.isEmpty())
        throw LoginItemError("the application's own binary could not be found");
    std::error_code error;
    std::filesystem::create_directories(entry_.parent_path(), error);
    if (error)
        throw LoginItemError("cannot create " + entry_.parent_path().string() + ": " +
                             error.message());
    if (const auto written = AtomicWrite::write(entry_, contents()); !written)
        throw LoginItemError("cannot write " + written.failure()->text());
    // Readable by all, as the desktop's own entries are: the write made it the owner's alone.
    std::filesystem::permissions(
        entry_,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
            std::filesystem::perms::group_read | std::filesystem::perms::others_read,
        error);
}

void AutostartLoginService::unregisterItem() {
    std::error_code error;
    // A file that is already gone sets no error, so unregistering twice does not throw.
    std::filesystem::remove(entry_, error);
    if (error)
        throw LoginItemError("cannot remove " + entry_.string() + ": " + error.message());
}

// The running binary wins unless it lies in the build folder. For example, with running
// /src/build/dewlight and build folder /src/build, the first installed candidate outside that
// folder that passes isExecutable is used. If none does, the running path is returned, even though
// it is in the build folder or empty.
QString autostartBinary(const QString& running, const QString& buildFolder,
                        const QStringList& installed,
                        const std::function<bool(const QString&)>& isExecutable) {
    if (!running.isEmpty() && !isWithin(running, buildFolder))
        return running;
    for (const QString& candidate : installed)
        if (!candidate.isEmpty() && !isWithin(candidate, buildFolder) && isExecutable(candidate))
            return candidate;
    return running;
}

QString desktopExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted, so it still forms one word.
    const bool quoted =
        argument.isEmpty() ||
        std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    QString arg;
    if (quoted)
        arg += u'"';
    for (const QChar c : argument) {
        // Inside quotes, these four characters need a backslash to stay literal.
        if (quoted && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            arg += u'\\';
        arg += c;
        // A '%' would start a field code, so it is doubled, quoted or not.
        if (c == u'%')
            arg += u'%';
    }
    if (quoted)
        arg += u'"';
    // The string-value escapes, applied on top of the quoting.
    QString value;
    // Runs after the quoting: a backslash already doubled by the quoting, as in "\\\\", doubles
    // again, so one backslash in the path ends up as four.
    for (const QChar c : arg) {
        switch (c.unicode()) {
        case u'\\':
            value += QStringLiteral("\\\\");
            break;
        case u'\n':
            value += QStringLiteral("\\n");
            break;
        case u'\t':
            value += QStringLiteral("\\t");
            break;
        case u'\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

} // namespace DewlightPlatform
