// The account's file, this computer's defaults and the sync folder's token, each replaced by a
// symbolic link, as a user who keeps a copy on a backup disk or in a synced folder sets it up;
// and the token written over with garbage.
#include "platform/runtime/FakeClock.h"
#include "platform/storage/FileUserDefaults.h"
#include "platform/storage/LinuxFileSystem.h"
#include "platform/storage/LocalKeyValueHub.h"
#include "platform/storage/SyncFolder.h"
#include "platform/storage/SyncFolderIdentityTokenSource.h"
#include "storage/AccountSession.h"
#include "storage/RozivData.h"
#include "storage/RozivPreferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace DewlightStorage {
namespace {

using namespace DewlightCore;
using namespace DewlightPlatform;
namespace fs = std::filesystem;

constexpr double monday = 789264000; // 2026-01-05, a UTC midnight
const WorkdayID today(monday);

QByteArray contents(const fs::path& file) {
    QFile handle(file);
    return handle.open(QIODevice::ReadOnly) ? handle.readAll() : QByteArray();
}

// One computer's files on disk, and the services of one launch of the application over them.
struct Installation {
    QTemporaryDir temp;
    fs::path root{temp.path().toStdString()};
    fs::path dataFolder = root / "data";
    fs::path defaultsFile = root / "state" / "defaults.json";
    fs::path syncFolder = root / "sync";
    fs::path elsewhere = root / "elsewhere";

    LocalKeyValueHub hub;
    LocalKeyValueStore& store = hub.addMachine("here", "account");
    AccountAuthority authority;
    RozivPreferences preferences;
    std::unique_ptr<FileUserDefaults> defaults;
    DewlightPlatform::FakeClock clock; // the folder's looks are asked for by the test
    std::unique_ptr<SyncFolder> folder;
    std::unique_ptr<SyncFolderIdentityTokenSource> tokens;
    std::unique_ptr<LinuxFileSystem> files;
    std::unique_ptr<RozivData> data;
    int tokenChanges = 0;

    Installation() {
        fs::create_directories(syncFolder);
        fs::create_directories(elsewhere);
        QFile token(syncFolder / "account");
        EXPECT_TRUE(token.open(QIODevice::WriteOnly));
        token.write("token\n");
    }

    void launch() {
        data.reset();
        tokens.reset();
        folder = std::make_unique<SyncFolder>(syncFolder, clock);
        tokens = std::make_unique<SyncFolderIdentityTokenSource>(*folder);
        QObject::connect(folder.get(), &SyncFolder::tokenChanged, [this] { ++tokenChanges; });
        defaults = std::make_unique<FileUserDefaults>(defaultsFile);
        files = std::make_unique<LinuxFileSystem>(dataFolder, clock);
    }
    void open() {
        data.reset();
        data = std::make_unique<RozivData>(AccountDataServices{*defaults, store, *tokens, *files},
                                           authority, preferences);
    }
    void drink(const std::string& id) {
        auto& transaction = data->current().transaction();
        auto next = transaction.state();
        next.ledger.recordDrink(Identity<DrinkTag>(id), Identity<ClickGroupTag>("g-" + id),
                                data->current().writer(), today, DrinkKind::cup, monday + 36000);
        ASSERT_TRUE(
            transaction.commit(std::move(next), transaction.revision(), transaction.account()));
    }
    std::vector<std::string> drinkIds() const {
        std::vector<std::string> ids;
        for (const auto& drink : data->current().transaction().state().ledger.drinks())
            ids.push_back(drink.id().rawValue());
        return ids;
    }
    fs::path accountFile() const { return dataFolder / (data->current().session().id + ".json"); }
};

enum class Which { account, defaults, token };
enum class Link { dangling, loop, good };

TEST(LinkedFiles, ABrokenLinkIsNeverAFreshStartAndAGoodOneIsWrittenThrough) {
    struct Case {
        Which which;
        Link link;
    };
    const Case cases[] = {
        {Which::account, Link::dangling}, {Which::account, Link::loop},
        {Which::account, Link::good},     {Which::defaults, Link::dangling},
        {Which::defaults, Link::loop},    {Which::defaults, Link::good},
        {Which::token, Link::dangling},   {Which::token, Link::loop},
        {Which::token, Link::good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "file " << static_cast<int>(c.which) << ", link "
                                        << static_cast<int>(c.link));
        Installation here;
        here.launch();
        here.open();
        ASSERT_TRUE(here.data->current().session().cloudAvailable);
        here.drink("d1");
        const fs::path file = c.which == Which::account    ? here.accountFile()
                              : c.which == Which::defaults ? here.defaultsFile
                                                           : here.syncFolder / "account";
        ASSERT_TRUE(fs::is_regular_file(file));

        // The real file moves elsewhere; the link names it, names nothing, or names itself.
        const fs::path real = here.elsewhere / file.filename();
        fs::rename(file, real);
        const fs::path absent = here.elsewhere / "unmounted" / file.filename();
        fs::path loop = file;
        loop += ".loop";
        if (c.link == Link::good) {
            fs::create_symlink(real, file);
        } else if (c.link == Link::dangling) {
            fs::create_symlink(absent, file);
        } else {
            fs::create_symlink(loop, file);
            fs::create_symlink(file, loop);
        }
        const fs::path linked = fs::read_symlink(file);
        auto mend = [&] {
            if (c.link == Link::dangling) {
                fs::create_directories(absent.parent_path());
                fs::rename(real, absent);
            } else {
                fs::remove(loop);
                fs::create_symlink(real, loop);
            }
        };

        if (c.which == Which::token) {
            // Seen going away under a running application: an unmounted share, not a sign-out.
            here.folder->rescan();
            EXPECT_EQ(here.folder->token(), std::optional<std::string>("token"));
            EXPECT_EQ(here.folder->availability(), c.link == Link::good
                                                       ? SyncFolder::Availability::online
                                                       : SyncFolder::Availability::offline);
            EXPECT_EQ(here.tokenChanges, 0);
            here.open();
            EXPECT_EQ(here.drinkIds(), std::vector<std::string>{"d1"});
            // Found so at the start: offline too, never a folder without a token.
            here.launch();
            EXPECT_EQ(here.folder->availability(), c.link == Link::good
                                                       ? SyncFolder::Availability::online
                                                       : SyncFolder::Availability::offline);
            if (c.link != Link::good) {
                mend();
                here.folder->rescan();
                EXPECT_EQ(here.folder->availability(), SyncFolder::Availability::online);
                EXPECT_EQ(here.folder->token(), std::optional<std::string>("token"));
            }
            EXPECT_EQ(fs::read_symlink(file), linked);
            continue;
        }

        here.launch();
        if (c.link == Link::good) {
            here.open();
            EXPECT_EQ(here.drinkIds(), std::vector<std::string>{"d1"});
            here.drink("d2");
            here.defaults->setText("probe", "written");
            ASSERT_TRUE(fs::is_symlink(file)) << "the link stays";
            EXPECT_EQ(fs::read_symlink(file), linked);
            EXPECT_TRUE(contents(real).contains(c.which == Which::account ? "d2" : "probe"))
                << "the link's target is what a save replaces";
            continue;
        }

        try {
            here.open();
            ADD_FAILURE() << "a link that cannot be followed opened as " << here.drinkIds().size()
                          << " drinks";
        } catch (const StorageError& error) {
            EXPECT_EQ(error.as<LocalStorageFailure>(), LocalStorageFailure::corrupted);
        }
        here.defaults->setText("probe", "refused");
        ASSERT_TRUE(fs::is_symlink(file)) << "the link is left as it is";
        EXPECT_EQ(fs::read_symlink(file), linked);

        // Mended while the application runs, the retry finds everything again.
        mend();
        here.open();
        EXPECT_EQ(here.drinkIds(), std::vector<std::string>{"d1"});
        EXPECT_TRUE(fs::is_symlink(file));
    }
}

// This computer's settings file, which names the account and this computer's writer, found in a
// state that cannot be read: the start stops with its path and reason, nothing is made anew and
// nothing is moved, and the same account opens once it is mended. An entry of a kind this
// version does not know is no such state.
TEST(SettingsFile, OneThatCannotBeReadStopsTheStartUntouchedUntilMended) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> breakIt;
        const char* reason; // none: opens as it is
    };
    const auto write = [](const fs::path& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& file) { fs::create_directory(file); },
         "a folder, not a file"},
        {"a named pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "a named pipe, not a file"},
        {"a link to a device", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
         "a device, not a file"},
        {"written by a newer version",
         [&](const fs::path& file) { write(file, R"({"version": 2, "values": {}})"); },
         "written by a newer version of Dewlight"},
        {"an entry of an unknown kind",
         [&](const fs::path& file) {
             auto text = contents(file);
             text.replace("\"values\": {", "\"values\": {\"later\": {\"kind\": [1]},");
             write(file, text);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Installation here;
        here.launch();
        here.open();
        here.drink("d1");
        const auto session = here.data->current().session();
        const auto writer = here.data->current().writer();
        const fs::path& file = here.defaultsFile;
        const fs::path aside = here.elsewhere / "defaults.json";
        fs::rename(file, aside);
        if (!c.reason)
            fs::copy_file(aside, file);
        c.breakIt(file);
        const auto state = [&] {
            std::vector<std::string> found;
            for (const auto& entry : fs::directory_iterator(file.parent_path()))
                found.push_back(
                    entry.path().filename().string() + " " +
                    std::to_string(static_cast<int>(entry.symlink_status().type())) + " " +
                    (entry.is_regular_file() ? contents(entry.path()).toStdString() : ""));
            std::sort(found.begin(), found.end());
            return found;
        };
        const auto before = state();

        here.launch();
        if (!c.reason) {
            here.open();
            EXPECT_EQ(here.data->current().session(), session);
            EXPECT_EQ(here.data->current().writer(), writer);
            EXPECT_EQ(here.drinkIds(), std::vector<std::string>{"d1"});
            EXPECT_TRUE(contents(file).contains(R"("later": {"kind": [1]})")) << "kept";
            continue;
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                here.open();
                ADD_FAILURE() << "opened as " << here.drinkIds().size() << " drinks";
            } catch (const StorageError& error) {
                EXPECT_EQ(error.as<LocalStorageFailure>(), LocalStorageFailure::corrupted);
                EXPECT_EQ(error.path(), file);
                EXPECT_EQ(error.cause(), file.string() + ": " + c.reason);
            }
        }
        EXPECT_EQ(state(), before) << "nothing moved, nothing written";

        fs::remove_all(file);
        fs::rename(aside, file);
        here.open();
        EXPECT_EQ(here.data->current().session(), session) << "the same account";
        EXPECT_EQ(here.data->current().writer(), writer);
        EXPECT_EQ(here.drinkIds(), std::vector<std::string>{"d1"});
    }
}

// A sync tool may write the token in place, so a look can find the first part of a long text
// (a page of it), or garbage. Neither is an account that cannot be opened: it is no account
// here, whatever came before it, and the account's data opens.
TEST(SyncToken, GarbageIsNoAccountWhateverItsLengthOrOrder) {
    QByteArray longGarbage(6000, '\0');
    for (qsizetype i = 0; i < longGarbage.size(); ++i)
        longGarbage[i] = char(0x80 + (i * 37) % 0x80); // bytes no UTF-8 text starts with
    const QByteArray shortGarbage = longGarbage.left(4096);
    struct Step {
        QByteArray token;
        bool namesAnAccount;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"short, then long", {{shortGarbage, false}, {longGarbage, false}}},
        {"long, then short", {{longGarbage, false}, {shortGarbage, false}}},
        {"a name, then half a character", {{"name", true}, {"name\xc3", false}}},
    };
    auto writeToken = [](Installation& here, const QByteArray& bytes) {
        QFile token(here.syncFolder / "account");
        ASSERT_TRUE(token.open(QIODevice::WriteOnly | QIODevice::Truncate));
        token.write(bytes);
        token.close();
        here.folder->rescan();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Installation here;
        here.launch();
        here.open();
        const auto signedIn = here.data->current().session();
        ASSERT_TRUE(signedIn.cloudAvailable);
        for (const auto& step : c.steps) {
            writeToken(here, step.token);
            AccountIdentityStore identity(*here.defaults, *here.tokens);
            const auto session = identity.current();
            EXPECT_FALSE(session.failed);
            EXPECT_EQ(session.cloudAvailable, step.namesAnAccount);
            ASSERT_NO_THROW(here.open());
            EXPECT_EQ(here.data->current().session(), session);
        }
        writeToken(here, "token\n");
        here.open();
        EXPECT_EQ(here.data->current().session(), signedIn);
    }
}

} // namespace
} // namespace DewlightStorage
