/*
 * Checks LoginItem, the autostart service behind it, and two helpers that build the entry.
 * LoginItem is driven over a LocalLoginService that counts calls and status reads and takes
 * injected failures. After each setEnabled the tests expect one status read, enabled() equal to
 * that read-back, an enabledChanged only when it differs, and a critical dewlight.login message
 * for each failure. AutostartLoginService runs against a temporary XDG configuration folder.
 * autostartBinary and desktopExecArgument are checked against tables of inputs.
 */
#include "platform/login/LoginItem.h"

#include "platform/login/AutostartLoginService.h"
#include "platform/login/LocalLoginService.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using namespace DewlightPlatform;

namespace {

// Every message of the dewlight.login category, as "<type>|<text>".
QStringList* loginMessages = nullptr;

// Keeps only dewlight.login messages, and only while a fixture has set loginMessages, storing the
// numeric QtMsgType before the text. Other messages are dropped, not passed to the earlier
// handler.
void captureLogin(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (loginMessages && QLatin1String(context.category) == QLatin1String("dewlight.login"))
        *loginMessages << QString::number(type) + u'|' + message;
}

class LoginItemTest : public ::testing::Test {
protected:
    // The handler is a plain function, so the global pointer links it to this test's log. The
    // earlier handler is kept for TearDown to put back.
    void SetUp() override {
        loginMessages = &log;
        previous = qInstallMessageHandler(captureLogin);
    }
    void TearDown() override {
        qInstallMessageHandler(previous);
        loginMessages = nullptr;
    }

    // An item over a local service; `changes` counts its announcements.
    std::unique_ptr<LoginItem> makeItem(LoginItemStatus initial) {
        // service keeps a raw pointer to the service the item now owns. It is valid only while
        // that item lives, and each makeItem call repoints it.
        auto owned = std::make_unique<LocalLoginService>();
        owned->current = initial;
        service = owned.get();
        auto item = std::make_unique<LoginItem>(std::move(owned));
        QObject::connect(item.get(), &LoginItem::enabledChanged, [this] { ++changes; });
        return item;
    }

    // With QtCriticalMsg = 2 this gives, for example, "2|login item change failed: busy".
    static QString failureLine(const QString& description) {
        return QString::number(QtCriticalMsg) + QStringLiteral("|login item change failed: ") +
               description;
    }

    QStringList log;
    QtMessageHandler previous = nullptr;
    LocalLoginService* service = nullptr;
    int changes = 0;
};

TEST_F(LoginItemTest, StartsFromTheServicesStatus) {
    EXPECT_TRUE(makeItem(LoginItemStatus::enabled)->enabled());
    // Only enabled reads as on; the other three statuses read as off. Building an item announces
    // nothing.
    for (LoginItemStatus other : {LoginItemStatus::notRegistered, LoginItemStatus::requiresApproval,
                                  LoginItemStatus::notFound})
        EXPECT_FALSE(makeItem(other)->enabled());
    EXPECT_EQ(changes, 0);
}

TEST_F(LoginItemTest, EveryChangeEndsWithTheStatusReadBack) {
    // initial is the status before the call, failure is the error of the call asked for, and
    // enabled and changes are the expected read-back and announcement count. Take "needs
    // approval": registering succeeds, but the status then reads requiresApproval. enabled()
    // therefore stays false as before and nothing is announced.
    const struct {
        const char* name;
        LoginItemStatus initial;
        LoginItemStatus afterRegister;
        std::optional<std::string> failure; // of the call asked for
        bool wanted;
        bool enabled;
        int changes;
    } cases[] = {
        {"turned on", LoginItemStatus::notRegistered, LoginItemStatus::enabled, {}, true, true, 1},
        {"turned off", LoginItemStatus::enabled, LoginItemStatus::enabled, {}, false, false, 1},
        // Asked again all the same; nothing to announce.
        {"on again", LoginItemStatus::enabled, LoginItemStatus::enabled, {}, true, true, 0},
        {"off again, refused", LoginItemStatus::notRegistered, LoginItemStatus::enabled,
         "no such entry", false, false, 0},
        {"needs approval",
         LoginItemStatus::notRegistered,
         LoginItemStatus::requiresApproval,
         {},
         true,
         false,
         0},
        {"refused", LoginItemStatus::notRegistered, LoginItemStatus::enabled, "read-only folder",
         true, false, 0},
        {"refused to turn off", LoginItemStatus::enabled, LoginItemStatus::enabled, "busy", false,
         true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        changes = 0;
        auto item = makeItem(c.initial);
        // afterRegister is what status reports once registering succeeds. The failure is set only
        // on the call the case asks for: register when wanted, unregister otherwise.
        service->afterRegister = c.afterRegister;
        (c.wanted ? service->registerFailure : service->unregisterFailure) = c.failure;
        // Reads are counted from here, so the read made when the item was built does not count.
        // Exactly one read must follow each setEnabled, even one that fails.
        const int readsBefore = service->statusReads;

        item->setEnabled(c.wanted);

        // The service is called even when the status already matches, as in "on again".
        EXPECT_EQ(c.wanted ? service->registerCalls : service->unregisterCalls, 1);
        EXPECT_EQ(service->statusReads, readsBefore + 1);
        EXPECT_EQ(item->enabled(), c.enabled);
        EXPECT_EQ(changes, c.changes);
        if (c.failure)
            EXPECT_EQ(log, QStringList{failureLine(QString::fromStdString(*c.failure))});
        else
            EXPECT_TRUE(log.isEmpty());
    }
}

TEST_F(LoginItemTest, RefreshAnnouncesOnlyAnOutsideChange) {
    auto item = makeItem(LoginItemStatus::enabled);
    item->refresh();
    item->refresh();
    EXPECT_EQ(changes, 0);

    service->current = LoginItemStatus::notRegistered; // removed in the desktop's settings
    // The first refresh sees the outside change and announces it. The second reads the same status
    // and stays quiet.
    item->refresh();
    item->refresh();
    EXPECT_FALSE(item->enabled());
    EXPECT_EQ(changes, 1);
}

// The autostart entry in a temporary configuration folder.
class AutostartTest : public LoginItemTest {
protected:
    // config lies under the temporary home. entry is where entryPath puts the autostart file when
    // XDG_CONFIG_HOME points at config.
    void SetUp() override {
        LoginItemTest::SetUp();
        ASSERT_TRUE(home.isValid());
        config = home.path() + QStringLiteral("/config");
        entry = config + QStringLiteral("/autostart/dewlight.desktop");
    }

    AutostartLoginService service(QString binary = QStringLiteral("/usr/bin/dewlight")) const {
        // Only XDG_CONFIG_HOME is answered, and with the absolute config path, so entryPath finds
        // a path and *path below has a value.
        const auto path = AutostartLoginService::entryPath([this](const char* name) {
            return std::string(name) == "XDG_CONFIG_HOME"
                       ? std::optional<std::string>(config.toStdString())
                       : std::nullopt;
        });
        return AutostartLoginService(*path, std::move(binary));
    }

    void writeEntry(const QByteArray& contents) const {
        ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/autostart")));
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QByteArray readEntry() const {
        QFile file(entry);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir home;
    QString config;
    QString entry;
};

TEST_F(AutostartTest, EntryPathFollowsTheBaseDirectoryRules) {
    using Vars = std::map<std::string, std::string>;
    // An empty or relative XDG_CONFIG_HOME is ignored in favour of HOME/.config; a relative or
    // missing HOME leaves no path. For example, "rel" with HOME=/h gives
    // /h/.config/autostart/dewlight.desktop.
    const struct {
        Vars vars;
        std::optional<std::string> path;
    } cases[] = {
        {{{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}}, "/c/autostart/dewlight.desktop"},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}}, "/h/.config/autostart/dewlight.desktop"},
        {{{"XDG_CONFIG_HOME", "rel"}, {"HOME", "/h"}}, "/h/.config/autostart/dewlight.desktop"},
        {{{"HOME", "/h"}}, "/h/.config/autostart/dewlight.desktop"},
        {{{"HOME", "h"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto path =
            AutostartLoginService::entryPath([&](const char* name) -> std::optional<std::string> {
                const auto found = c.vars.find(name);
                // An unset variable reads as nullopt, unlike the empty value in the second case.
                return found == c.vars.end() ? std::nullopt : std::optional(found->second);
            });
        EXPECT_EQ(path ? std::optional(path->string()) : std::nullopt, c.path);
    }
}

TEST_F(AutostartTest, StatusReadsTheEntry) {
    // An entry counts as off when its [Desktop Entry] group has Hidden=true (spaces around '='
    // allowed) or X-GNOME-Autostart-enabled=false. A missing file is off too. The other contents
    // here read as on.
    const struct {
        const char* name;
        std::optional<QByteArray> contents; // none: no file
        LoginItemStatus status;
    } cases[] = {
        {"absent", std::nullopt, LoginItemStatus::notRegistered},
        {"present", "[Desktop Entry]\nType=Application\nExec=dewlight\n", LoginItemStatus::enabled},
        {"hidden", "[Desktop Entry]\nExec=dewlight\nHidden=true\n", LoginItemStatus::notRegistered},
        {"hidden, spaced", "[Desktop Entry]\nHidden = true\n", LoginItemStatus::notRegistered},
        {"not hidden", "[Desktop Entry]\nHidden=false\n", LoginItemStatus::enabled},
        {"GNOME off", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n",
         LoginItemStatus::notRegistered},
        {"GNOME on", "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", LoginItemStatus::enabled},
        // Keys of another group say nothing about the entry.
        {"hidden elsewhere", "[Desktop Entry]\nExec=dewlight\n[Desktop Action x]\nHidden=true\n",
         LoginItemStatus::enabled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(entry);
        if (c.contents)
            writeEntry(*c.contents);
        EXPECT_EQ(service().status(), c.status);
    }
}

TEST_F(AutostartTest, AFolderInTheEntrysPlaceIsNotRegisteredAndCannotBeReplaced) {
    // With a directory at the entry's path, status reads as off. Registering and unregistering
    // both throw LoginItemError instead of replacing or deleting it.
    ASSERT_TRUE(QDir().mkpath(entry + QStringLiteral("/inside")));
    AutostartLoginService autostart = service();
    EXPECT_EQ(autostart.status(), LoginItemStatus::notRegistered);
    EXPECT_THROW(autostart.registerItem(), LoginItemError);
    EXPECT_THROW(autostart.unregisterItem(), LoginItemError);
}

TEST_F(AutostartTest, RegisterWritesAnEntryThatStartsTheBinary) {
    AutostartLoginService autostart = service(QStringLiteral("/opt/My Apps/dewlight"));
    autostart.registerItem();
    const QByteArray written = readEntry();
    EXPECT_TRUE(written.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(written.contains("\nType=Application\n"));
    EXPECT_TRUE(written.contains("\nExec=\"/opt/My Apps/dewlight\"\n"));
    EXPECT_TRUE(written.contains("\nIcon=dewlight\n"));
    EXPECT_TRUE(written.contains("\nComment=Reminds you"));
    // The freedesktop validator accepts it.
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The test fails here, rather than skipping, when desktop-file-validate is missing.
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is not installed (Debian: "
                                         "desktop-file-utils)";
    QProcess validate;
    validate.start(validator, {entry});
    ASSERT_TRUE(validate.waitForFinished());
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
    EXPECT_EQ(autostart.status(), LoginItemStatus::enabled);
    // Owner and current-user bits both appear because QFile::permissions reports the user bits for
    // a file the running user owns. Together they spell 0644.
    EXPECT_EQ(QFile::permissions(entry), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                             QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther)
        << "not 0644";
    // Nothing is left beside it.
    EXPECT_EQ(QDir(config + QStringLiteral("/autostart")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("dewlight.desktop")});
}

// Both old entries read as off. After registering, the file equals contents() byte for byte, so
// the old Exec, Hidden and X-GNOME keys are gone rather than edited.
TEST_F(AutostartTest, RegisterReplacesAHiddenOrSwitchedOffEntry) {
    for (const QByteArray& old :
         {QByteArray("[Desktop Entry]\nExec=old\nHidden=true\n"),
          QByteArray("[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n")}) {
        writeEntry(old);
        AutostartLoginService autostart = service();
        autostart.registerItem();
        EXPECT_EQ(autostart.status(), LoginItemStatus::enabled);
        EXPECT_EQ(readEntry(), autostart.contents());
    }
}

TEST_F(AutostartTest, UnregisterRemovesTheEntryAndToleratesNone) {
    AutostartLoginService autostart = service();
    autostart.registerItem();
    autostart.unregisterItem();
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_NO_THROW(autostart.unregisterItem());
    EXPECT_EQ(autostart.status(), LoginItemStatus::notRegistered);
}

TEST_F(AutostartTest, TheItemTurnsTheEntryOnAndOff) {
    LoginItem item(std::make_unique<AutostartLoginService>(service()));
    QObject::connect(&item, &LoginItem::enabledChanged, [this] { ++changes; });
    EXPECT_FALSE(item.enabled());
    item.setEnabled(true);
    EXPECT_TRUE(item.enabled());
    EXPECT_TRUE(QFile::exists(entry));

    writeEntry("[Desktop Entry]\nExec=dewlight\nHidden=true\n"); // hidden by the desktop
    // refresh reads the hidden entry as off. The setEnabled(true) that follows rewrites it in
    // full.
    item.refresh();
    EXPECT_FALSE(item.enabled());

    item.setEnabled(true);
    item.setEnabled(false);
    EXPECT_FALSE(QFile::exists(entry));
    // Four announcements: on, off after the desktop hid the entry, on again, then off.
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(AutostartTest, AnUnwritableFolderIsLoggedAndLeavesTheItemOff) {
    // A plain file where the autostart folder belongs stops even a privileged user.
    ASSERT_TRUE(QDir().mkpath(config));
    {
        // Opening for writing creates an empty file named autostart, so creating the folder fails.
        // The logged message begins with "cannot create ".
        QFile blocker(config + QStringLiteral("/autostart"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    LoginItem item(std::make_unique<AutostartLoginService>(service()));
    item.setEnabled(true);
    EXPECT_FALSE(item.enabled());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.front().startsWith(failureLine(QStringLiteral("cannot create "))))
        << log.front().toStdString();
}

TEST_F(AutostartTest, AReadOnlyFolderIsLoggedAndLeavesTheItemOff) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    const QString folder = config + QStringLiteral("/autostart");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Mode 0500: the folder can be listed and entered, but no file can be created in it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    LoginItem item(std::make_unique<AutostartLoginService>(service()));
    item.setEnabled(true);
    EXPECT_FALSE(item.enabled());
    // The logged line carries the entry path and strerror(EACCES), the error a write into the
    // read-only folder gets.
    EXPECT_EQ(log, QStringList{failureLine(QStringLiteral("cannot write ") + entry +
                                           QStringLiteral(": ") +
                                           QString::fromUtf8(std::strerror(EACCES)))});
    EXPECT_FALSE(QFile::exists(entry));
    // Write permission is given back so the QTemporaryDir can delete the folder when it is
    // destroyed. It runs after the checks, since a failed EXPECT does not return.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A run from inside build prefers the first installed candidate that exists outside that folder,
// falling back to its own path. A run from elsewhere keeps its own path, and an empty running path
// takes the first existing candidate. For example, "build run, first existing copy":
// /opt/none/dewlight fails exists, and /usr/bin/dewlight passes and is chosen.
// /src/build/default-2 is not inside /src/build/default, although its text starts with it.
TEST(AutostartBinaryTest, PrefersAnInstalledCopyOnlyOverABuildFolder) {
    const QString build = QStringLiteral("/src/build/default");
    const QStringList executables = {QStringLiteral("/usr/local/bin/dewlight"),
                                     QStringLiteral("/usr/bin/dewlight"),
                                     QStringLiteral("/src/build/default/app/dewlight")};
    // exists consults this list instead of the disk, so the cases do not depend on what is
    // installed.
    auto exists = [&](const QString& file) { return executables.contains(file); };
    const struct {
        const char* name;
        QString running;
        QStringList installed;
        QString chosen;
    } cases[] = {
        {"installed run", "/usr/bin/dewlight", {"/usr/local/bin/dewlight"}, "/usr/bin/dewlight"},
        {"build run, installed copy",
         "/src/build/default/app/dewlight",
         {"/usr/local/bin/dewlight"},
         "/usr/local/bin/dewlight"},
        {"build run, first existing copy",
         "/src/build/default/app/dewlight",
         {"/opt/none/dewlight", "/usr/bin/dewlight"},
         "/usr/bin/dewlight"},
        // The build folder on PATH is no installed copy.
        {"build run, only the build on PATH",
         "/src/build/default/app/dewlight",
         {"/src/build/default/app/dewlight"},
         "/src/build/default/app/dewlight"},
        {"build run, none installed",
         "/src/build/default/app/dewlight",
         {"/opt/none/dewlight"},
         "/src/build/default/app/dewlight"},
        {"a sibling folder is not the build",
         "/src/build/default-2/dewlight",
         {"/usr/bin/dewlight"},
         "/src/build/default-2/dewlight"},
        {"own path unknown", "", {"/usr/bin/dewlight"}, "/usr/bin/dewlight"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(autostartBinary(c.running, build, c.installed, exists), c.chosen) << c.name;
}

// An argument with a space or reserved character is quoted, and inside the quotes a double quote,
// $ or backslash gets a backslash. The whole value is then escaped as a desktop string, which
// doubles every backslash. Traced for /x/$HOME/d: quoting gives "/x/\$HOME/d", and doubling gives
// "/x/\\$HOME/d". A % becomes %% even without quotes, and an empty argument is written as a pair
// of quotes.
TEST(DesktopExecArgumentTest, QuotesAndEscapesAsTheSpecificationAsks) {
    const struct {
        QString argument;
        QString written;
    } cases[] = {
        {"/usr/bin/dewlight", "/usr/bin/dewlight"},
        {"/home/a b/dewlight", "\"/home/a b/dewlight\""},
        {"/x/$HOME/d", "\"/x/\\\\$HOME/d\""}, // \$ in the quotes, then \ doubled
        {"/x/a\\b", "\"/x/a\\\\\\\\b\""},     // a backslash becomes four
        {"/x/it's", "\"/x/it's\""},           // a single quote needs no escape in quotes
        {"/x/\"q\"", "\"/x/\\\\\"q\\\\\"\""},
        {"/x/100%", "/x/100%%"}, // never a field code
        {"/x/a\nb", "\"/x/a\\nb\""},
        {"", "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopExecArgument(c.argument), c.written) << c.argument.toStdString();
}

} // namespace
