/*
 * Exercises UpdateChecker against a scripted feed, an in-memory defaults store and a settable fake
 * clock, so each test decides what every fetch answers and when a check comes due. A check starts
 * with checkIfDue, runs on the event loop and is carried to its end by settle(). The test then
 * reads the offer, the announcement count, the stored keys and the "dewlight.updates" log lines.
 * Together the tests pin the schedule. After an unreachable site the next fetch comes an hour
 * later. After an answer, even an unusable one, it comes 15 days later, and 14 days is too soon.
 */
#include "updates/UpdateChecker.h"

#include "platform/runtime/FakeClock.h"
#include "platform/storage/LocalUserDefaults.h"
#include "updates/SiteUpdateFeed.h"
#include "updates/UpdateFailure.h"

#include <QCoreApplication>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>
#include <variant>

namespace DewlightUpdates {
namespace {

using DewlightPlatform::FakeClock;
using DewlightPlatform::LocalUserDefaults;
using DewlightPlatform::UserDefaultsDate;

// Times are seconds on the fake clock: day is one day of them, and t0 is only the clock's starting
// point.
constexpr double day = 86'400;
constexpr double t0 = 800'000'000;

// Builds a format-1 manifest that names only the app "dewlight". The version text is pasted in
// unescaped.
QByteArray manifestNaming(const char* version) {
    return QByteArray(R"({"format":1,"apps":{"dewlight":")") + version + "\"}}";
}

// Answers each fetch with the next scripted answer; while held, fetches wait for release().
class ScriptedFeed final : public UpdateFeed {
public:
    using Answer = std::variant<QByteArray, UpdateFailure>;

    void push(Answer answer) { answers_.push_back(std::move(answer)); }
    // hold must come before the fetch it is meant to stop, because a fetch that finds held_ false
    // runs straight through.
    void hold() {
        held_ = true;
        gate_.setSingleShot(true);
        gate_.start(std::chrono::hours(1)); // an active timer is what a fetch waits on
    }
    void release() {
        held_ = false;
        // A zero interval fires on a following event-loop turn and resumes any fetch awaiting the
        // gate. held_ is cleared first so that later fetches do not wait.
        gate_.start(0);
    }
    int fetches() const { return fetches_; }

    QCoro::Task<QByteArray> fetch() override {
        // Counted before any wait, so a held fetch already shows in fetches().
        ++fetches_;
        if (held_)
            co_await &gate_;
        // When the script runs out, the fetch reads as an unreachable site, so a test that pushes
        // nothing still sees a failure rather than a wait.
        if (answers_.empty())
            throw UpdateFailureError(UpdateFailure::unreachable);
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        // A scripted failure is thrown as UpdateFailureError, just like the empty-script case
        // above.
        if (const auto* failure = std::get_if<UpdateFailure>(&answer))
            throw UpdateFailureError(*failure);
        co_return std::get<QByteArray>(std::move(answer));
    }

private:
    std::deque<Answer> answers_;
    bool held_ = false;
    QTimer gate_;
    int fetches_ = 0;
};

// Log lines of the category "dewlight.updates".
std::vector<std::pair<QtMsgType, QString>>* capturedLog = nullptr;

// A message handler is a plain function pointer with no context, hence the global pointer. Lines
// of other categories are dropped, and so is every line while no fixture is set up.
void captureUpdatesLog(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (capturedLog && context.category == QLatin1String("dewlight.updates"))
        capturedLog->emplace_back(type, text);
}

class UpdateCheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        capturedLog = &log;
        previousHandler = qInstallMessageHandler(captureUpdatesLog);
    }
    void TearDown() override {
        // The previous handler is back before the pointer is cleared, so no later line reaches the
        // log vector of a finished fixture.
        qInstallMessageHandler(previousHandler);
        capturedLog = nullptr;
    }

    std::unique_ptr<UpdateChecker> makeChecker(std::optional<std::string> current = "1.4") {
        auto checker =
            std::make_unique<UpdateChecker>("dewlight", std::move(current), feed, defaults, clock);
        // Each availableChanged emission counts as one announcement.
        QObject::connect(checker.get(), &UpdateChecker::availableChanged,
                         [this] { ++announcements; });
        return checker;
    }

    // Lets a started check run to its end.
    static void settle() {
        // A held fetch stays suspended through all ten turns, since its gate runs for an hour.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    static std::optional<std::string> offeredVersion(const UpdateChecker& checker) {
        const auto offer = checker.available();
        return offer ? std::optional<std::string>(offer->version.toStdString()) : std::nullopt;
    }

    // Shared by every checker that makeChecker builds. Tests that need a fresh script make their
    // own feed.
    std::shared_ptr<ScriptedFeed> feed = std::make_shared<ScriptedFeed>();
    LocalUserDefaults defaults;
    // Starts at t0, so a stored answer date of t0 means the answer came just now.
    FakeClock clock{t0};
    int announcements = 0;
    std::vector<std::pair<QtMsgType, QString>> log;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(UpdateCheckerTest, FirstCheckOffersANewerVersionAndRemembersTheAnswer) {
    feed->push(manifestNaming("1.5"));
    auto checker = makeChecker();
    checker->checkIfDue();
    EXPECT_FALSE(checker->available()) << "the result arrives on a later turn";
    settle();

    ASSERT_EQ(offeredVersion(*checker), "1.5");
    // A page for Linux, not a disk image of another system.
    EXPECT_EQ(checker->available()->download.path(), "/downloads/dewlight-linux.html");
    // The download lives on the same site as the manifest.
    EXPECT_EQ(checker->available()->download.host(), SiteUpdateFeed::site().host());
    EXPECT_EQ(checker->available()->download, checker->downloadURL());
    EXPECT_EQ(announcements, 1);
    // Both the answer time and the published text are stored, which is what lets a later launch
    // offer the version without fetching.
    EXPECT_EQ(defaults.date("NorvaneUpdateLastAnswer"), t0);
    EXPECT_EQ(defaults.text("NorvaneUpdatePublished"), "1.5");
    EXPECT_EQ(feed->fetches(), 1);
}

TEST_F(UpdateCheckerTest, WhatTheManifestNamesDecidesTheOffer) {
    struct Case {
        QByteArray manifest;
        std::optional<std::string> offered;
        std::optional<std::string> stored;
    };
    // With 1.4 running and 1.2 stored: a newer version is offered. An equal version ("1.4.0") or
    // an older one is stored as published but not offered. A manifest without "dewlight", or with
    // a text that is no version, clears the stored text. The answer date is stored in every case.
    const Case cases[] = {
        {manifestNaming("1.5"), "1.5", "1.5"},
        {manifestNaming("1.4.0"), std::nullopt, "1.4.0"},
        {manifestNaming("1.3"), std::nullopt, "1.3"},
        {R"({"format":1,"apps":{"other":"9.0"}})", std::nullopt, std::nullopt},
        {R"({"format":1,"apps":{"dewlight":"1.6-beta"}})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case has its own store and feed, so no case sees another's answer.
        LocalUserDefaults store({{"NorvaneUpdatePublished", std::string("1.2")}});
        auto scripted = std::make_shared<ScriptedFeed>();
        scripted->push(c.manifest);
        UpdateChecker checker("dewlight", "1.4", scripted, store, clock);
        checker.checkIfDue();
        settle();
        EXPECT_EQ(offeredVersion(checker), c.offered) << c.manifest.toStdString();
        EXPECT_EQ(store.text("NorvaneUpdatePublished"), c.stored) << c.manifest.toStdString();
        EXPECT_EQ(store.date("NorvaneUpdateLastAnswer"), t0);
    }
}

TEST_F(UpdateCheckerTest, ASetAsideVersionStaysHiddenUntilALaterOne) {
    feed->push(manifestNaming("1.5"));
    feed->push(manifestNaming("1.5.0"));
    feed->push(manifestNaming("1.6"));
    auto checker = makeChecker();
    checker->checkIfDue();
    settle();
    ASSERT_EQ(offeredVersion(*checker), "1.5");

    // Setting aside hides the offer, stores its text and counts as a second announcement.
    checker->setAside();
    EXPECT_FALSE(checker->available());
    EXPECT_EQ(defaults.text("NorvaneUpdateSetAside"), "1.5");
    EXPECT_EQ(announcements, 2);

    // Fifteen days on, "1.5.0" compares equal to the set-aside "1.5" and stays hidden. At 30 days
    // "1.6" is later, so it shows.
    clock.setNow(t0 + 15 * day);
    checker->checkIfDue();
    settle();
    EXPECT_FALSE(checker->available());

    clock.setNow(t0 + 30 * day);
    checker->checkIfDue();
    settle();
    EXPECT_EQ(offeredVersion(*checker), "1.6");
    EXPECT_EQ(feed->fetches(), 3);
}

TEST_F(UpdateCheckerTest, SettingAsideWithNothingPublishedWritesNothing) {
    auto checker = makeChecker();
    // With nothing offered there is nothing to set aside: no write and no signal.
    checker->setAside();
    EXPECT_EQ(defaults.writes(), 0);
    EXPECT_FALSE(checker->available());
    EXPECT_EQ(announcements, 0);
}

TEST_F(UpdateCheckerTest, AnUnreachableSiteIsRetriedAfterAnHourAndNeverStored) {
    feed->push(UpdateFailure::unreachable);
    feed->push(UpdateFailure::unreachable);
    auto checker = makeChecker();
    checker->checkIfDue();
    settle();
    EXPECT_EQ(feed->fetches(), 1);
    EXPECT_EQ(defaults.writes(), 0);
    // Exactly one info-level line for the failure, and nothing at all written to defaults.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, QtInfoMsg);
    EXPECT_EQ(log[0].second, "Update check failed: unreachable");

    // At 59 minutes it is too soon; the retry comes at exactly 60.
    clock.setNow(t0 + 59 * 60);
    checker->checkIfDue();
    settle();
    EXPECT_EQ(feed->fetches(), 1);

    clock.setNow(t0 + 60 * 60);
    checker->checkIfDue();
    settle();
    EXPECT_EQ(feed->fetches(), 2);
    EXPECT_EQ(defaults.writes(), 0);
}

TEST_F(UpdateCheckerTest, AnAnswerThatIsNoManifestKeepsThePublishedVersion) {
    // Two answers that are no usable manifest: a format the decoder does not know, and text that
    // is no JSON. logged is the failure name expected in the log line.
    for (const auto& [answer, logged] :
         {std::pair{QByteArray(R"({"format":2,"apps":{}})"), "unknownFormat"},
          std::pair{QByteArray("<html>"), "unreadable"}}) {
        LocalUserDefaults store;
        auto scripted = std::make_shared<ScriptedFeed>();
        scripted->push(manifestNaming("1.5"));
        scripted->push(answer);
        FakeClock local(t0);
        UpdateChecker checker("dewlight", "1.4", scripted, store, local);
        checker.checkIfDue();
        settle();
        // Clears the first check's log so that only the second check's line is counted.
        log.clear();

        local.setNow(t0 + 15 * day);
        checker.checkIfDue();
        settle();
        EXPECT_EQ(offeredVersion(checker), "1.5") << logged;
        EXPECT_EQ(store.text("NorvaneUpdatePublished"), "1.5");
        // The answer date moves to the time of the unusable answer, while the published text stays
        // as it was.
        EXPECT_EQ(store.date("NorvaneUpdateLastAnswer"), t0 + 15 * day);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].second, QString("Update check failed: ") + logged);

        // An answer, even an unusable one, waits the long window.
        local.setNow(t0 + 29 * day);
        checker.checkIfDue();
        settle();
        EXPECT_EQ(scripted->fetches(), 2) << logged;
    }
}

TEST_F(UpdateCheckerTest, OneCheckRunsAtATime) {
    // The held fetch waits for release, so every check below runs while one is still in progress.
    feed->hold();
    feed->push(UpdateFailure::unreachable);
    auto checker = makeChecker();
    checker->checkIfDue();
    checker->checkIfDue();
    settle();
    clock.setNow(t0 + 2 * 3600); // even once due again, a running check is not doubled
    checker->checkIfDue();
    settle();
    EXPECT_EQ(feed->fetches(), 1);

    feed->release();
    settle();
    checker->checkIfDue();
    settle();
    EXPECT_EQ(feed->fetches(), 1) << "the failure just now is within its hour";
}

TEST_F(UpdateCheckerTest, ARelaunchOffersTheStoredVersionWithoutFetching) {
    // The last answer, naming 1.5, came three days before t0.
    defaults.setDate("NorvaneUpdateLastAnswer", t0 - 3 * day);
    defaults.setText("NorvaneUpdatePublished", "1.5");
    feed->push(manifestNaming("1.6"));
    auto checker = makeChecker();
    // The stored version is offered at construction, before any check runs.
    EXPECT_EQ(offeredVersion(*checker), "1.5");

    // At t0 the stored answer is only three days old, so nothing is fetched.
    checker->checkIfDue();
    settle();
    EXPECT_EQ(feed->fetches(), 0);

    clock.setNow(t0 + 12 * day); // 15 days after the stored answer
    checker->checkIfDue();
    settle();
    EXPECT_EQ(feed->fetches(), 1);
    EXPECT_EQ(offeredVersion(*checker), "1.6");
}

TEST_F(UpdateCheckerTest, StoredValuesThatCannotBeReadCountAsAbsent) {
    struct Case {
        const char* what;
        std::map<std::string, DewlightPlatform::UserDefaultsValue> stored;
    };
    // Each case leaves the answer date unusable: it is missing, stored as text, NaN or far out of
    // range. The checker then offers nothing and fetches at the first check.
    const Case cases[] = {
        {"a published text without an answer date",
         {{"NorvaneUpdatePublished", std::string("1.5")}}},
        {"an answer date stored as text",
         {{"NorvaneUpdateLastAnswer", std::string("800000000")},
          {"NorvaneUpdatePublished", std::string("1.5")}}},
        {"an answer date that is no number",
         {{"NorvaneUpdateLastAnswer", UserDefaultsDate{std::nan("")}},
          {"NorvaneUpdatePublished", std::string("1.5")}}},
        {"an answer date out of range",
         {{"NorvaneUpdateLastAnswer", UserDefaultsDate{1e300}},
          {"NorvaneUpdatePublished", std::string("1.5")}}},
    };
    for (const auto& c : cases) {
        LocalUserDefaults store(c.stored);
        auto scripted = std::make_shared<ScriptedFeed>();
        UpdateChecker checker("dewlight", "1.4", scripted, store, clock);
        EXPECT_FALSE(checker.available()) << c.what;
        checker.checkIfDue();
        settle();
        EXPECT_EQ(scripted->fetches(), 1) << c.what;
    }

    // A published or set-aside text that is no version is no version.
    LocalUserDefaults store({{"NorvaneUpdateLastAnswer", UserDefaultsDate{t0}},
                             {"NorvaneUpdatePublished", std::string("1.6")},
                             {"NorvaneUpdateSetAside", std::string("later")}});
    // "later" is no version, so no set-aside applies and the stored 1.6 is offered.
    UpdateChecker checker("dewlight", "1.4", feed, store, clock);
    EXPECT_EQ(offeredVersion(checker), "1.6");
}

TEST_F(UpdateCheckerTest, ClockSetBackBeforeTheAnswerMakesACheckDue) {
    defaults.setDate("NorvaneUpdateLastAnswer", t0);
    auto checker = makeChecker();
    // One second before the stored answer: a date in the future counts as due, not as fresh.
    clock.setNow(t0 - 1);
    checker->checkIfDue();
    settle();
    EXPECT_EQ(feed->fetches(), 1);
}

TEST_F(UpdateCheckerTest, WithoutARunningVersionItNeverLooksNorOffers) {
    // No version, a pre-release text and an empty text all leave the checker without a running
    // version. Even with a 30-day-old answer naming 9.0, it neither fetches nor offers.
    for (const auto& current : {std::optional<std::string>(), std::optional<std::string>("1.4-dev"),
                                std::optional<std::string>("")}) {
        LocalUserDefaults store({{"NorvaneUpdateLastAnswer", UserDefaultsDate{t0 - 30 * day}},
                                 {"NorvaneUpdatePublished", std::string("9.0")}});
        auto scripted = std::make_shared<ScriptedFeed>();
        UpdateChecker checker("dewlight", current, scripted, store, clock);
        checker.checkIfDue();
        settle();
        checker.setAside();
        EXPECT_EQ(scripted->fetches(), 0);
        EXPECT_FALSE(checker.available());
    }
}

TEST_F(UpdateCheckerTest, AnUnchangedOfferIsNotAnnouncedAgain) {
    feed->push(manifestNaming("1.5"));
    feed->push(manifestNaming("1.5.0")); // equal version, different text: a new offer text
    feed->push(manifestNaming("1.5.0"));
    auto checker = makeChecker();
    checker->checkIfDue();
    settle();
    EXPECT_EQ(announcements, 1);
    clock.setNow(clock.now() + 15 * day);
    checker->checkIfDue();
    settle();
    EXPECT_EQ(offeredVersion(*checker), "1.5.0");
    EXPECT_EQ(announcements, 2);
    // The same text again leaves the offer unchanged, so there is no third announcement.
    clock.setNow(clock.now() + 15 * day);
    checker->checkIfDue();
    settle();
    EXPECT_EQ(announcements, 2);
}

TEST_F(UpdateCheckerTest, ACheckerGoneDuringAFetchIgnoresItsResult) {
    feed->hold();
    feed->push(manifestNaming("1.5"));
    auto checker = makeChecker();
    checker->checkIfDue();
    settle();
    ASSERT_EQ(feed->fetches(), 1);
    // The checker is destroyed while its fetch is held. The answer that arrives after release must
    // write nothing.
    checker.reset();
    feed->release();
    settle();
    EXPECT_EQ(defaults.writes(), 0);
}

TEST(UpdateCheckerDeathTest, RefusesAnIdentifierOutsideLowercaseLettersAndDigits) {
    // The threadsafe style runs each death statement in a re-executed copy of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LocalUserDefaults store;
    const FakeClock clock(t0);
    // An empty name, a capitalised one, a hyphenated one and a space-padded one are each refused
    // with a message containing "identifier".
    for (const char* app : {"", "Dewlight", "dew-light", "dewlight "}) {
        EXPECT_DEATH(UpdateChecker(app, "1.4", std::make_shared<ScriptedFeed>(), store, clock),
                     "identifier")
            << app;
    }
}

} // namespace
} // namespace DewlightUpdates
