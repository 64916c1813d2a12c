/*
 * Tests AccountIdentityStore, which gives out an AccountSession whose id is a marker kept per
 * identity. Without a cloud token, a single local upper-case marker is made once and stored under
 * localKey. With a token, one entry per token goes into a versioned JSON registry under
 * registryKey and is reused across token switches and new store instances. A damaged registry, a
 * token that cannot be archived, or defaults that refuse writes all yield a failed "unavailable"
 * session and leave the stored bytes as they were. The last test checks that JSON byte strings use
 * strict, padded, standard base64.
 */
#include "storage/AccountSession.h"

#include "core/Versioned.h"
#include "platform/storage/LocalIdentityTokenSource.h"
#include "platform/storage/LocalUserDefaults.h"

#include <gtest/gtest.h>

namespace DewlightStorage {
namespace {

using Registry = std::vector<AccountIdentityEntry>;

// The store reads and writes through the fixture's defaults and tokens, so another store built on
// the same two objects sees the same stored state.
struct AccountSessionFixture : ::testing::Test {
    DewlightPlatform::LocalUserDefaults defaults;
    DewlightPlatform::LocalIdentityTokenSource tokens;
    AccountIdentityStore store{defaults, tokens};

    // Decodes the registry the way it is stored, as a versioned JSON array, and returns an empty
    // list when the key is absent.
    Registry registry() const {
        const auto stored = defaults.bytes(AccountIdentityStore::registryKey);
        if (!stored)
            return {};
        return DewlightCore::Json::decode<DewlightCore::Versioned<Registry>>(
                   DewlightCore::Json::parse(stored->toStdString()))
            .value();
    }
};

TEST_F(AccountSessionFixture, WithoutCloudTheLocalMarkerIsMadeOnceAndKept) {
    const auto first = store.current();
    EXPECT_FALSE(first.cloudAvailable);
    EXPECT_FALSE(first.failed);
    // The marker has 36 characters, all in upper case.
    EXPECT_EQ(first.id.size(), 36u);
    EXPECT_EQ(first.id, QString::fromStdString(first.id).toUpper().toStdString());
    EXPECT_EQ(defaults.text(AccountIdentityStore::localKey), first.id);
    EXPECT_EQ(store.current(), first);
    // With no token, nothing is written to the registry.
    EXPECT_FALSE(defaults.bytes(AccountIdentityStore::registryKey));
}

TEST_F(AccountSessionFixture, EachIdentityKeepsItsMarkerAcrossSwitchesAndLaunches) {
    tokens.setToken("token-a");
    const auto a = store.current();
    tokens.setToken("token-b");
    const auto b = store.current();
    // Switching back to token-a returns the first session unchanged. The registry then holds two
    // entries, one for each token.
    tokens.setToken("token-a");
    const auto aAgain = store.current();

    EXPECT_TRUE(a.cloudAvailable);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(aAgain, a);
    EXPECT_EQ(registry().size(), 2u);

    // A new store on the same defaults stands for a relaunch. It finds token-a's entry instead of
    // adding a third.
    AccountIdentityStore relaunched{defaults, tokens};
    EXPECT_EQ(relaunched.current(), a);
    EXPECT_EQ(registry().size(), 2u);
}

TEST_F(AccountSessionFixture, DamagedRegistryFailsAndIsNeverOverwritten) {
    // Four damaged forms: text that is not JSON, an unknown version, an entry with no archive, and
    // an archive that is not valid base64. Each one fails the session, and the bytes stay exactly
    // as they were.
    for (const QByteArray& damaged :
         {QByteArray("{not json"), QByteArray(R"({"version":2,"value":[]})"),
          QByteArray(R"({"version":1,"value":[{"marker":"M"}]})"),
          QByteArray(R"({"version":1,"value":[{"archive":"%%%","marker":"M"}]})")}) {
        defaults.setBytes(AccountIdentityStore::registryKey, damaged);
        tokens.setToken("token-a");
        EXPECT_EQ(store.current(), (AccountSession{"unavailable", false, true})) << damaged.data();
        EXPECT_EQ(defaults.bytes(AccountIdentityStore::registryKey), damaged);
    }
}

TEST_F(AccountSessionFixture, UnreadableEntriesAreSkippedAndKept) {
    // Two entries whose archives cannot be read. The store must skip them when matching a token
    // and must still keep them in place.
    const Registry unreadable{{QByteArray("not an archive"), "MARKER-1"},
                              {QByteArray(R"({"kind":"other"})"), "MARKER-2"}};
    defaults.setBytes(
        AccountIdentityStore::registryKey,
        QByteArray::fromStdString(DewlightCore::Json::serialize(
            DewlightCore::Json::encode(DewlightCore::Versioned<Registry>(unreadable)))));
    tokens.setToken("token-a");
    const auto session = store.current();
    EXPECT_TRUE(session.cloudAvailable);
    const auto entries = registry();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], unreadable[0]);
    EXPECT_EQ(entries[1], unreadable[1]);
    // The unreadable entries stay first, and the new entry for token-a is appended third, carrying
    // the session's marker.
    EXPECT_EQ(entries[2].marker, session.id);
}

TEST_F(AccountSessionFixture, TokenThatCannotBeArchivedFailsAndWritesNothing) {
    tokens.setToken("token-a");
    tokens.setArchivingFails(true);
    EXPECT_EQ(store.current(), (AccountSession{"unavailable", false, true}));
    // A token that cannot be archived writes no key at all, not even the local marker.
    EXPECT_TRUE(defaults.keys().empty());
}

// A marker the defaults cannot keep would name another, empty account at the next start: the
// session fails with the defaults' reason, and no marker stays behind to be handed out later in
// this run. Once the defaults can be written again, the next session keeps its marker.
TEST_F(AccountSessionFixture, AMarkerThatCannotBeStoredFailsTheSession) {
    const DewlightPlatform::FileFailure readOnly{"/home/u/.local/state/dewlight",
                                                 "Read-only file system"};
    // The loop runs twice. The empty string stands for no token at all, and "token-b" stands for
    // an unknown sync account. Each run uses its own defaults.
    for (const char* token : {"", "token-b"}) {
        SCOPED_TRACE(*token ? "with a sync account" : "this computer's own");
        DewlightPlatform::LocalUserDefaults here;
        AccountIdentityStore identities{here, tokens};
        // An account known already: its entry stays as it was.
        tokens.setToken("token-a");
        const auto known = identities.current();
        const auto registryBefore = here.bytes(AccountIdentityStore::registryKey);

        tokens.setToken(*token ? std::optional<std::string>(token) : std::nullopt);
        here.failWrites(readOnly);
        const AccountSession failed{"unavailable", false, true, readOnly};
        // The failed session carries the defaults' reason. A second call fails the same way, so no
        // marker was kept in memory.
        EXPECT_EQ(identities.current(), failed);
        EXPECT_EQ(identities.current(), failed) << "and again: nothing was kept in memory";
        EXPECT_FALSE(here.text(AccountIdentityStore::localKey));
        EXPECT_EQ(here.bytes(AccountIdentityStore::registryKey), registryBefore);

        tokens.setToken("token-a");
        // A known account's entry is already stored, so its session is returned even while writes
        // fail.
        EXPECT_EQ(identities.current(), known) << "a marker kept already needs no write";

        tokens.setToken(*token ? std::optional<std::string>(token) : std::nullopt);
        here.failWrites(std::nullopt);
        const auto session = identities.current();
        EXPECT_FALSE(session.failed);
        // A new store on the same defaults returns the same session, which shows that the marker
        // was written.
        EXPECT_EQ(AccountIdentityStore(here, tokens).current(), session);
    }
}

TEST(JsonBytes, StandardPaddedBase64DecodedStrictly) {
    using DewlightCore::Json::decode;
    // The two bytes encode as "+/8=", which uses the standard alphabet with padding. Decoding
    // rejects a missing pad, the URL-safe alphabet, a trailing newline, and "+/9=", whose unused
    // low bits are not zero.
    EXPECT_EQ(DewlightCore::Json::encode(QByteArray("\xfb\xff", 2)), "+/8=");
    EXPECT_EQ(decode<QByteArray>("+/8="), QByteArray("\xfb\xff", 2));
    for (const char* bad : {"+/8", "-_8=", "+/8=\n", "+/9="})
        EXPECT_THROW(decode<QByteArray>(bad), DewlightCore::DecodingError) << bad;
}

} // namespace
} // namespace DewlightStorage
