#include "platform/storage/FileUserDefaults.h"

#include "LiveTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace DewlightPlatform;
using DewlightPlatformTest::fileIdentity;
namespace fs = std::filesystem;

namespace {

class FileUserDefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    fs::path folder = fs::path(temp.path().toStdString()) / "state" / "dewlight";
    fs::path file = folder / "defaults.json";
    fs::path previous = folder / "defaults.json.previous";

    void writeRaw(const fs::path& path, const QByteArray& bytes) {
        fs::create_directories(path.parent_path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QByteArray readRaw(const fs::path& path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    static QByteArray good() {
        return FileUserDefaults::encode({{{"k", std::string("good")}}, {}});
    }
    std::vector<fs::path> damagedCopies() {
        std::vector<fs::path> found;
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                    found.push_back(entry.path());
        return found;
    }
};

TEST_F(FileUserDefaultsTest, ValuesSurviveARestart) {
    {
        FileUserDefaults defaults(file);
        EXPECT_TRUE(defaults.keys().empty());
        EXPECT_FALSE(fs::exists(folder)) << "reading creates nothing";
        defaults.setText("writer", "8C4B2E61-0F6A-4B7E-9D7B-0E5A2C1D3F40");
        defaults.setBytes("identity.registry", QByteArray("\0{\"v\":1}\xff", 10));
        defaults.setDate("NorvaneUpdateLastAnswer", 789'264'000.123456789);
        defaults.setText("gone", "x");
        defaults.remove("gone");
    }
    FileUserDefaults again(file);
    EXPECT_EQ(again.text("writer"), "8C4B2E61-0F6A-4B7E-9D7B-0E5A2C1D3F40");
    EXPECT_EQ(again.bytes("identity.registry"), QByteArray("\0{\"v\":1}\xff", 10));
    EXPECT_EQ(again.date("NorvaneUpdateLastAnswer"), 789'264'000.123456789);
    EXPECT_FALSE(again.text("identity.registry")) << "typed getters hold across a restart";
    EXPECT_EQ(again.keys(),
              (std::vector<std::string>{"NorvaneUpdateLastAnswer", "identity.registry", "writer"}));
}

TEST_F(FileUserDefaultsTest, AnUnchangedValueLeavesTheFileAlone) {
    FileUserDefaults defaults(file);
    defaults.setText("k", "a");
    auto before = fileIdentity(file);
    defaults.setText("k", "a");
    defaults.remove("absent");
    EXPECT_EQ(fileIdentity(file), before);
    defaults.setText("k", "b");
    EXPECT_NE(fileIdentity(file), before);
    EXPECT_EQ(FileUserDefaults(previous).text("k"), "a") << "the replaced file is kept";
}

TEST_F(FileUserDefaultsTest, ADamagedFileIsMovedAsideAndThePreviousOneUsed) {
    const std::pair<const char*, QByteArray> damages[] = {
        {"not JSON", "{\"version\":1,\"values\":{"},
        {"no version", R"({"values":{}})"},
        {"version 0", R"({"version":0,"values":{}})"},
        {"no values", R"({"version":1})"},
        {"version as text", R"({"version":"1","values":{}})"},
        {"bytes not Base64", R"({"version":1,"values":{"k":{"bytes":"%%%"}}})"},
        {"two kinds in one entry", R"({"version":1,"values":{"k":{"text":"a","date":1}}})"},
        {"number as text", R"({"version":1,"values":{"k":{"text":5}}})"},
        {"an entry of no kind", R"({"version":1,"values":{"k":{}}})"},
        {"an entry that is no object", R"({"version":1,"values":{"k":"a"}})"},
        {"a NUL byte and more after the document", QByteArray(R"({"version":1,"values":{}})"
                                                              "\0x",
                                                              27)},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        fs::remove_all(folder);
        writeRaw(previous, good());
        writeRaw(file, damage);

        FileUserDefaults defaults(file);
        EXPECT_EQ(defaults.text("k"), "good");
        auto aside = damagedCopies();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readRaw(aside[0]), damage) << "kept as it was";
        EXPECT_EQ(FileUserDefaults(file).text("k"), "good") << "the main file is restored";
    }
}

TEST_F(FileUserDefaultsTest, WithBothFilesDamagedItStartsEmptyAndKeepsBoth) {
    writeRaw(file, "garbage");
    writeRaw(previous, "more garbage");
    FileUserDefaults defaults(file);
    EXPECT_TRUE(defaults.keys().empty());
    EXPECT_EQ(damagedCopies().size(), 2u);
    defaults.setText("k", "v");
    EXPECT_EQ(damagedCopies().size(), 2u) << "a later write destroys neither";
}

// What is read is what the file holds: a change that cannot be written is not kept, so that
// nothing looks stored that the next start will not find.
TEST_F(FileUserDefaultsTest, AFailedWriteIsReportedAndNotKept) {
    writeRaw(folder / "blocker", "");
    FileUserDefaults blocked(folder / "blocker" / "defaults.json");
    EXPECT_EQ(blocked.failure(), std::nullopt);
    blocked.setText("k", "v");
    EXPECT_FALSE(blocked.lastWriteSucceeded());
    // The file in the way is named, not the file that could not be written under it.
    EXPECT_EQ(blocked.failure(), (FileFailure{folder / "blocker", "not a folder"}));
    EXPECT_EQ(blocked.text("k"), std::nullopt) << "not written, not kept";

    fs::remove(folder / "blocker");
    blocked.setText("other", "w");
    EXPECT_EQ(blocked.failure(), std::nullopt);
    FileUserDefaults again(folder / "blocker" / "defaults.json");
    EXPECT_EQ(again.text("other"), "w");
    EXPECT_EQ(again.text("k"), std::nullopt);
}

// A text that is not UTF-8 has no JSON form: it is refused with a reason, not written changed,
// and the old value stays.
TEST_F(FileUserDefaultsTest, ATextWithNoJsonFormIsRefusedAndTheOldValueStays) {
    FileUserDefaults defaults(file);
    defaults.setText("token", "plain");
    const QByteArray stored = readRaw(file);
    defaults.setText("token", "J\xe9r\xf4me");
    defaults.setText("J\xe9r\xf4me", "as a key");
    ASSERT_TRUE(defaults.failure());
    EXPECT_EQ(defaults.failure()->path, file);
    EXPECT_NE(defaults.failure()->reason.find("not UTF-8"), std::string::npos)
        << defaults.failure()->reason;
    EXPECT_EQ(defaults.text("token"), "plain");
    EXPECT_EQ(defaults.keys(), std::vector<std::string>{"token"});
    EXPECT_EQ(readRaw(file), stored);
}

// A date with no JSON form would make the whole file unreadable, and the next write its previous
// copy too, losing every value (the writer identity with them).
TEST_F(FileUserDefaultsTest, ANonFiniteDateIsRefusedAndSpoilsNothing) {
    using Limits = std::numeric_limits<double>;
    for (double date : {Limits::infinity(), -Limits::infinity(), Limits::quiet_NaN()}) {
        SCOPED_TRACE(date);
        fs::remove_all(folder);
        {
            FileUserDefaults defaults(file);
            defaults.setText("writer", "8C4B2E61");
            defaults.setDate("when", 10);
            const QByteArray stored = readRaw(file);
            defaults.setDate("when", date);
            EXPECT_FALSE(defaults.lastWriteSucceeded());
            EXPECT_EQ(defaults.date("when"), 10.0);
            EXPECT_EQ(readRaw(file), stored) << "nothing is written";
            defaults.setText("later", "x");
            EXPECT_TRUE(defaults.lastWriteSucceeded());
        }
        FileUserDefaults again(file);
        EXPECT_EQ(again.text("writer"), "8C4B2E61");
        EXPECT_EQ(again.date("when"), 10.0);
        EXPECT_EQ(again.text("later"), "x");
        EXPECT_TRUE(damagedCopies().empty());
    }
}

// A process killed at each point of a write leaves a file that reads as the old or the new values.
TEST_F(FileUserDefaultsTest, AKilledWriteLeavesTheOldOrTheNewFile) {
    using Stage = AtomicWrite::Stage;
    const std::pair<Stage, const char*> stages[] = {
        {Stage::halfWritten, "old"},
        {Stage::tempSynced, "old"},
        {Stage::previousKept, "old"},
        {Stage::renamed, "new"},
    };
    for (const auto& [stage, expected] : stages) {
        SCOPED_TRACE(expected);
        fs::remove_all(folder);
        FileUserDefaults(file).setText("k", "old");

        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FileUserDefaults defaults(file, [stop = stage](Stage reached) {
                if (reached == stop)
                    ::raise(SIGKILL);
            });
            defaults.setText("k", std::string(5000, 'n')); // big enough to be half written
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        FileUserDefaults after(file);
        auto text = after.text("k");
        ASSERT_TRUE(text);
        EXPECT_EQ(std::string(expected) == "old" ? "old" : std::string(5000, 'n'), *text);
        EXPECT_TRUE(damagedCopies().empty());
        after.setText("k2", "after");
        EXPECT_EQ(FileUserDefaults(file).text("k2"), "after")
            << "a left-over temporary is harmless";
    }
}

// What each kind of entry in the file's place is, and its bytes: to see it left as it was.
std::string snapshotOf(const fs::path& path) {
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    if (fs::is_symlink(status))
        return "link to " + fs::read_symlink(path, error).string();
    if (fs::is_regular_file(status)) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return "unreadable file";
        // A large sparse file is compared by its size.
        if (in.size() > 1024 * 1024)
            return "file of " + std::to_string(in.size()) + " bytes";
        return "file " + in.readAll().toStdString();
    }
    return "type " + std::to_string(static_cast<int>(status.type()));
}

// A file that cannot be read is an existing file that cannot be read, never a fresh start or a
// damaged one: left as it is, nothing written over it, its path and reason told, and read as
// soon as it is mended.
TEST_F(FileUserDefaultsTest, AFileThatCannotBeReadIsLeftAsItIsUntilMended) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string reason; // a prefix
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& at) { fs::create_directories(at / "inside"); },
         "a folder, not a file"},
        {"a named pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "a named pipe, not a file"},
        {"a link to a device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
         "a device, not a file"},
        {"a link that cannot be followed",
         [](const fs::path& at) { fs::create_symlink(at.parent_path() / "away" / "x", at); },
         "a link that cannot be followed (to "},
        {"larger than any of ours",
         [](const fs::path& at) {
             QFile out(at);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             ASSERT_TRUE(out.resize(qint64{300} * 1024 * 1024)); // sparse
         },
         "larger than 16777216 bytes"},
        {"written by a newer version",
         [](const fs::path& at) {
             std::ofstream(at) << R"({"version":2,"values":{"k":{"text":"good"},"n":{"int":3}}})";
         },
         "written by a newer version of Dewlight"},
    };
    for (const auto& c : cases) {
        // In the file's place, and in the previous copy's behind a damaged file.
        for (const bool inPrevious : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inPrevious ? ", as the previous copy" : ""));
            fs::remove_all(folder);
            fs::create_directories(folder);
            const fs::path broken = inPrevious ? previous : file;
            c.make(broken);
            if (inPrevious)
                writeRaw(file, "damaged");
            else
                writeRaw(previous, good());
            const auto before = std::pair(snapshotOf(file), snapshotOf(previous));

            FileUserDefaults defaults(file);
            EXPECT_FALSE(defaults.readable());
            ASSERT_TRUE(defaults.failure());
            EXPECT_EQ(defaults.failure()->path, broken);
            EXPECT_TRUE(defaults.failure()->reason.starts_with(c.reason))
                << defaults.failure()->reason;
            EXPECT_EQ(defaults.text("k"), std::nullopt);
            defaults.setText("marker", "new");
            defaults.remove("k");
            EXPECT_EQ(defaults.text("marker"), std::nullopt) << "nothing is made anew";
            EXPECT_FALSE(defaults.readable()) << "looked at again, still the same";
            EXPECT_EQ(std::pair(snapshotOf(file), snapshotOf(previous)), before)
                << "both left as they were";
            EXPECT_TRUE(damagedCopies().empty());

            fs::remove_all(broken);
            if (!inPrevious) {
                EXPECT_FALSE(defaults.readable())
                    << "gone meanwhile, as between two steps of mending: no new computer";
                EXPECT_EQ(defaults.failure(), (FileFailure{file, "No such file or directory"}));
            }
            writeRaw(broken, good());
            EXPECT_TRUE(defaults.readable()) << "mended";
            EXPECT_EQ(defaults.failure(), std::nullopt);
            EXPECT_EQ(defaults.text("k"), "good");
            defaults.setText("marker", "new");
            EXPECT_EQ(FileUserDefaults(file).text("marker"), "new");
        }
    }
}

// A file the user cannot read (left by a run as root, or a restore made as root) is the commonest
// of them; the superuser reads every file, so the test reads as another user.
TEST_F(FileUserDefaultsTest, AFileOwnedByAnotherUserIsNotTakenForNone) {
    writeRaw(file, good());
    writeRaw(previous, good());
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(previous, fs::perms::owner_read | fs::perms::owner_write);
    const bool superuser = ::geteuid() == 0;
    if (superuser)
        for (fs::path at = folder; at != fs::path(temp.path().toStdString()).parent_path();
             at = at.parent_path())
            fs::permissions(at, fs::perms::others_exec, fs::perm_options::add);
    const auto before = std::pair(readRaw(file), readRaw(previous));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes: 0 refused as it should be, else which check failed.
        if (superuser && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(10);
        if (!superuser)
            fs::permissions(file, fs::perms::none);
        FileUserDefaults defaults(file);
        if (defaults.readable())
            ::_exit(1);
        if (defaults.failure() != FileFailure{file, "Permission denied"})
            ::_exit(2);
        defaults.setText("marker", "new");
        ::_exit(defaults.text("marker") ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::pair(readRaw(file), readRaw(previous)), before);
    EXPECT_TRUE(damagedCopies().empty());
}

// A later version may store a kind of value this one does not know: it is kept, as written,
// through every write, and read as nothing.
TEST_F(FileUserDefaultsTest, AnEntryOfAnUnknownKindIsKeptAndIgnored) {
    const QByteArray unknown = R"({ "integer": 5,
        "unit": [ "ml" ] })";
    writeRaw(file, R"({"version": 1, "values": {"a": {"text": "x"}, "future": )" + unknown +
                       R"(, "z": {"date": 10}}})");
    FileUserDefaults defaults(file);
    EXPECT_TRUE(defaults.readable());
    EXPECT_EQ(defaults.value("future"), std::nullopt);
    EXPECT_EQ(defaults.keys(), (std::vector<std::string>{"a", "z"}));
    defaults.setText("b", "y");
    EXPECT_TRUE(readRaw(file).contains("\"future\": " + unknown + ",\n")) << readRaw(file).data();
    FileUserDefaults again(file);
    EXPECT_EQ(again.text("a"), "x");
    EXPECT_EQ(again.text("b"), "y");
    EXPECT_EQ(again.date("z"), 10.0);
    again.setText("future", "now known");
    EXPECT_EQ(FileUserDefaults(file).text("future"), "now known");
    EXPECT_FALSE(readRaw(file).contains("integer"));
    EXPECT_TRUE(damagedCopies().empty());
}

// The file keeps the layout every version has written, so that a write changes only what
// changed (and a person can read it).
TEST_F(FileUserDefaultsTest, TheFileKeepsItsLayout) {
    const QByteArray text = FileUserDefaults::encode({
        {{"NorvaneUpdateLastAnswer", UserDefaultsDate{789'264'000.123456789}},
         {"identity.registry", QByteArray("\0{\"v\":1}\xff", 10)},
         {"writer", std::string("J\xc3\xa9r\xc3\xb4me \"q\" \\ \t")}},
        {},
    });
    EXPECT_EQ(text.toStdString(), R"({
  "version": 1,
  "values": {
    "NorvaneUpdateLastAnswer": {
      "date": 789264000.1234568
    },
    "identity.registry": {
      "bytes": "AHsidiI6MX3/AA=="
    },
    "writer": {
      "text": "Jérôme \"q\" \\ \t"
    }
  }
}
)");
    EXPECT_EQ(FileUserDefaults::encode({}).toStdString(),
              "{\n  \"version\": 1,\n  \"values\": {}\n}\n");
}

// Paths are bytes: a home folder whose name is not UTF-8 (a Latin-1 "Jérôme") holds its
// settings like any other.
TEST_F(FileUserDefaultsTest, AFolderWhoseNameIsNotUtf8Works) {
    const fs::path home = fs::path(temp.path().toStdString()) / "J\xe9r\xf4me";
    const fs::path at = home / ".local" / "state" / "dewlight" / "defaults.json";
    FileUserDefaults(at).setText("writer", "8C4B2E61");
    FileUserDefaults(at).setText("other", "x"); // read, then written with a previous copy
    FileUserDefaults again(at);
    EXPECT_TRUE(again.readable());
    EXPECT_EQ(again.text("writer"), "8C4B2E61");
    EXPECT_EQ(again.text("other"), "x");
    for (const auto& entry : fs::directory_iterator(at.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos);
}

} // namespace
