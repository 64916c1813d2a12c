/*
 * Tests how the reminder service turns a planned reminder into a request for the notification
 * centre, reads requests back and passes answers on. A request carries its payload as versioned
 * JSON bytes under one userInfo key. Its body and button titles come from the localizer, and its
 * trigger is computed from the calendar the fixture gives. Reading back keeps only requests whose
 * bytes decode to a valid payload, whoever added them. Answers to the service's buttons reach the
 * inbox's handler and wait there until one is installed.
 */
#include "reminders/ReminderService.h"

#include "ServiceFixture.h"
#include "core/Json.h"
#include "core/Versioned.h"
#include "platform/notifications/NotificationError.h"
#include "platform/runtime/EventLoop.h"
#include "tests/reminders/ReminderTasks.h"

#include <QtGlobal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace DewlightReminders {
namespace {

using namespace DewlightRemindersTesting;
using DewlightPlatform::LocalNotificationCenter;
using DewlightPlatform::NotificationAction;
using DewlightPlatform::NotificationAuthorizationStatus;
using DewlightPlatform::NotificationCategory;
using DewlightPlatform::NotificationError;
using DewlightPlatform::NotificationRequest;
using DewlightPlatform::NotificationUserInfo;
using DewlightPlatform::runUntilIdle;

// Copies with the explicit size, so the bytes match the string exactly, whatever it contains.
QByteArray bytesOf(const std::string& text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The same encoding the service writes: the payload inside a Versioned wrapper, serialized to
// JSON, so a foreign request can carry a payload the service reads as its own.
QByteArray payloadBytes(const ReminderPayload& payload) {
    return bytesOf(Json::serialize(Json::encode(Versioned(payload))));
}

// A request as someone else might have left it in the centre.
NotificationRequest foreignRequest(std::string identifier, NotificationUserInfo userInfo) {
    NotificationRequest request;
    request.identifier = std::move(identifier);
    request.title = "Dewlight";
    request.userInfo = std::move(userInfo);
    // A fixed instant; only the identifier and the userInfo differ between the foreign requests.
    request.trigger.instant = mondayMidnight + 11 * hour;
    return request;
}

// Bypasses the service and puts the request into the centre as is; a failed ASSERT ends only this
// helper, not the calling test.
void addDirectly(LocalNotificationCenter& center, NotificationRequest request) {
    bool done = false;
    QCoro::Task<void> adding = track(center.add(std::move(request)), done);
    runUntilIdle();
    ASSERT_TRUE(done);
}

// Posts through the service and runs to idle; a post that does not finish fails here.
void post(ReminderService& service, const PlannedReminder& reminder) {
    bool done = false;
    QCoro::Task<void> posting = track(service.post(reminder), done);
    runUntilIdle();
    ASSERT_TRUE(done);
}

TEST(ReminderService, RegistersTheCategoryAndTakesAnswers) {
    ServiceFixture f;
    // Registered while the service is built, before any post: one category with three buttons,
    // each an action key and its English title.
    EXPECT_EQ(f.center->categories(),
              (std::vector<NotificationCategory>{
                  {"roziv.actions.v1",
                   {{"cup", "A glass"}, {"sip", "A sip"}, {"postpone", "In 15 minutes"}}}}));
    // Also installed at construction; the last test shows that destroying the service removes it.
    EXPECT_TRUE(f.center->hasResponseHandler());
}

TEST(ReminderService, ButtonTitlesAndBodiesGoThroughTheLocalizer) {
    const auto center = std::make_shared<LocalNotificationCenter>();
    // Only two strings are translated, so the test sees both a translated and an untranslated
    // text.
    const auto german = std::make_shared<DewlightPlatform::Localizer>(
        DewlightPlatform::StringTable("de",
                                      {{"A glass", {"Ein Glas", {}}},
                                       {"Even a sip counts.", {"Auch ein Schluck zählt.", {}}}}),
        "de_DE");
    const ReminderService service(center, german, [] { return DewlightPlatform::Calendar::utc(); });
    const auto& actions = center->categories().at(0).actions;
    EXPECT_EQ(actions.at(0), (NotificationAction{"cup", "Ein Glas"}));
    // Without a translation the key, the English text, is shown.
    EXPECT_EQ(actions.at(1), (NotificationAction{"sip", "A sip"}));
    const auto request = service.request(plannedAt(0, ReminderPhrase::aSipCounts, true));
    // The phrase is translated, but the hour line has no entry in the table and stays in English.
    EXPECT_EQ(request.body, "Auch ein Schluck zählt.\nIt has been an hour since your last drink.");
    // The product name is never translated.
    EXPECT_EQ(request.title, "Dewlight");
}

TEST(ReminderService, RequestFormat) {
    ServiceFixture f;
    const auto planned = plannedAt(0, ReminderPhrase::timeForRoziv);
    post(*f.service, planned);
    ASSERT_EQ(f.center->pending().size(), 1u);
    const auto& request = f.center->pending().front();
    // The identifier is the reminder's raw identity, the same value the payload's reminder field
    // holds.
    EXPECT_EQ(request.identifier, "roziv.test.0");
    EXPECT_EQ(request.title, "Dewlight");
    EXPECT_EQ(request.body, "Time for some water.");
    EXPECT_EQ(request.categoryIdentifier, "roziv.actions.v1");
    // The payload travels as bytes under one key; a text value is skipped when reading back, as a
    // later test shows.
    ASSERT_EQ(request.userInfo.size(), 1u);
    const auto& value = request.userInfo.at("roziv.payload");
    ASSERT_TRUE(std::holds_alternative<QByteArray>(value));
    // scheduledAt lies 36000 seconds (10 hours) after the workday value, the 10:00 UTC the comment
    // below refers to.
    EXPECT_EQ(
        std::get<QByteArray>(value).toStdString(),
        R"({"version":1,"value":{"account":"account-a","generation":{"counter":0,"writer":"writer-a"},)"
        R"("workday":789264000.0,"reminder":"roziv.test.0","scheduledAt":789300000.0}})");
    // 10:00 UTC is 11:00 in Berlin in January; the centre fires on the exact instant.
    EXPECT_EQ(request.trigger, (DewlightPlatform::CalendarTrigger{2026, 1, 5, 11, 0, 0,
                                                                  "Europe/Berlin", 789300000.0}));
}

TEST(ReminderService, BodyOfEachPhrase) {
    ServiceFixture f;
    // Each phrase maps to one fixed body; the last flag of plannedAt appends the hour line after a
    // newline.
    const std::vector<std::pair<ReminderPhrase, std::string>> cases = {
        {ReminderPhrase::timeForRoziv, "Time for some water."},
        {ReminderPhrase::smallPause, "A short pause for water."},
        {ReminderPhrase::aSipCounts, "Even a sip counts."},
        {ReminderPhrase::rozivMoment, "Take a moment for water."},
        {ReminderPhrase::weekComplete, "A little water before the weekend."},
    };
    for (const auto& [phrase, body] : cases) {
        EXPECT_EQ(f.service->request(plannedAt(0, phrase, false)).body, body);
        EXPECT_EQ(f.service->request(plannedAt(0, phrase, true)).body,
                  body + "\nIt has been an hour since your last drink.");
    }
}

TEST(ReminderService, TriggerFollowsTheCalendarOfTheMoment) {
    ServiceFixture f;
    // Summer time: 10:00 UTC on 2026-07-06 is 12:00 in Berlin.
    f.zone = "Europe/Berlin";
    const double july = 805075200; // 2026-07-06 00:00 UTC
    // A quarter second past 10:00 UTC, so the test sees the trigger's instant keep the fraction.
    const PlannedReminder summer{ReminderPayload(Identity<AccountTag>("a"), payloadGeneration(),
                                                 WorkdayID(july), Identity<ReminderTag>("r"),
                                                 july + 10 * hour + 0.25),
                                 ReminderPhrase::smallPause, false};
    // The zone is read from the fixture at each request, so changing f.zone changes the next
    // trigger.
    const auto trigger = f.service->request(summer).trigger;
    EXPECT_EQ(trigger.hour, 12);
    EXPECT_EQ(trigger.month, 7);
    EXPECT_EQ(trigger.instant, july + 10 * hour + 0.25);
    f.zone = "America/New_York";
    // 10:00 UTC is 06:00 in New York under summer time, four hours behind.
    EXPECT_EQ(f.service->request(summer).trigger.hour, 6);
    EXPECT_EQ(f.service->request(summer).trigger.timeZone, "America/New_York");
}

TEST(ReminderService, PermissionFromTheRawStatus) {
    // Raw values 2 to 4 count as authorized and 0 as not determined; 1, 5 and anything outside 0
    // to 5 are denied.
    const std::vector<std::pair<int, NotificationPermission>> cases = {
        {0, NotificationPermission::notDetermined}, {1, NotificationPermission::denied},
        {2, NotificationPermission::authorized},    {3, NotificationPermission::authorized},
        {4, NotificationPermission::authorized},    {5, NotificationPermission::denied},
        {-1, NotificationPermission::denied},       {99, NotificationPermission::denied},
    };
    for (const auto& [raw, expected] : cases) {
        ServiceFixture f;
        // The cast lets values the enum does not name reach the service.
        f.center->setAuthorizationStatus(static_cast<NotificationAuthorizationStatus>(raw));
        std::optional<NotificationPermission> read;
        QCoro::Task<void> reading = capture(f.service->permission(), read);
        runUntilIdle();
        EXPECT_EQ(read, expected) << raw;
    }
}

// Filled by the message handler below and cleared before each case.
std::vector<std::string> captured;
void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Keeps only critical messages of the dewlight.system category, so other logging does not
    // disturb the comparison.
    if (type == QtCriticalMsg && std::string(context.category) == "dewlight.system")
        captured.push_back(message.toStdString());
}

// Only a service that is there but silent leaves the request unanswered; a missing service
// has answered as far as the request goes (the permission says it).
TEST(ReminderService, AuthorizationAsksForAlertsAndLogsAFailure) {
    using DewlightPlatform::NotificationFailure;
    struct Case {
        std::optional<NotificationFailure> failure;
        bool answered;
    };
    for (const Case& c :
         {Case{std::nullopt, true}, Case{NotificationFailure::serviceUnavailable, true},
          Case{NotificationFailure::serviceNotResponding, false}}) {
        SCOPED_TRACE(c.failure ? int(*c.failure) : -1);
        ServiceFixture f;
        if (c.failure)
            f.center->failNextAuthorizationRequest(*c.failure);
        captured.clear();
        // The handler is installed only around the request and restored right after, so the rest
        // of the run logs as usual.
        const auto previous = qInstallMessageHandler(captureMessage);
        std::optional<bool> answered;
        QCoro::Task<void> asking = capture(f.service->requestAuthorization(), answered);
        runUntilIdle();
        qInstallMessageHandler(previous);
        // Each case asks once for alert authorization, whatever its outcome.
        EXPECT_EQ(f.center->log().back(), "requestAlertAuthorization");
        EXPECT_EQ(answered, c.answered);
        // Any failure logs the same single critical line; success logs nothing.
        EXPECT_EQ(captured, c.failure
                                ? std::vector<std::string>{"notification authorization failed"}
                                : std::vector<std::string>{});
    }
}

TEST(ReminderService, PendingPayloadsSkipUnreadableRequestsAndKeepTheCentresOrder) {
    ServiceFixture f;
    // Posted first and listed first: the listing keeps the centre's order, not the index order.
    post(*f.service, plannedAt(2));
    addDirectly(*f.center, foreignRequest("no-payload", {}));
    // A payload stored as text, not bytes, is skipped.
    addDirectly(*f.center, foreignRequest("as-text", {{"roziv.payload", std::string("{}")}}));
    addDirectly(*f.center, foreignRequest("not-json", {{"roziv.payload", bytesOf("{")}}));
    const auto valid = Json::encode(Versioned(payloadAt(3)));
    auto newer = valid;
    // A version the service does not read makes the payload unreadable.
    newer["version"] = 2;
    addDirectly(*f.center,
                foreignRequest("version-2", {{"roziv.payload", bytesOf(Json::serialize(newer))}}));
    auto outside = valid;
    // 136800 seconds is 38 hours after mondayMidnight, so the payload is rejected.
    outside["value"]["scheduledAt"] = mondayMidnight + 136800; // past its day's window
    addDirectly(*f.center,
                foreignRequest("outside", {{"roziv.payload", bytesOf(Json::serialize(outside))}}));
    auto lacking = valid;
    // Without the generation the payload does not decode.
    lacking["value"].erase("generation");
    addDirectly(*f.center,
                foreignRequest("lacking", {{"roziv.payload", bytesOf(Json::serialize(lacking))}}));
    // A readable payload under a foreign identifier is listed: the bytes decide, not the name.
    addDirectly(*f.center,
                foreignRequest("other", {{"roziv.payload", payloadBytes(payloadAt(1))}}));
    post(*f.service, plannedAt(0));

    std::optional<std::vector<ReminderPayload>> listed;
    QCoro::Task<void> listing = capture(f.service->pendingPayloads(), listed);
    runUntilIdle();
    // The readable ones in the centre's order: index 2, the foreign one with index 1, then index 0
    // posted last.
    EXPECT_EQ(listed, (std::vector<ReminderPayload>{payloadAt(2), payloadAt(1), payloadAt(0)}));
}

// Listed again, a request shows what it carries now: a payload is known by its bytes, never by
// the request's name.
TEST(ReminderService, PendingPayloadsListedAgainFollowWhatTheRequestsCarry) {
    ServiceFixture f;
    post(*f.service, plannedAt(2));
    addDirectly(*f.center, foreignRequest("not-json", {{"roziv.payload", bytesOf("{")}}));
    const auto list = [&] {
        std::optional<std::vector<ReminderPayload>> listed;
        QCoro::Task<void> listing = capture(f.service->pendingPayloads(), listed);
        runUntilIdle();
        return listed;
    };
    EXPECT_EQ(list(), (std::vector<ReminderPayload>{payloadAt(2)}));
    // The posted request's name is reused below for a different payload.
    const std::string name = f.center->pending().front().identifier;
    f.service->removePending({payloadAt(2).reminder()});
    addDirectly(*f.center, foreignRequest(name, {{"roziv.payload", payloadBytes(payloadAt(1))}}));
    // Listed again, the same name now yields index 1's payload, and a second listing matches it,
    // so nothing is kept from an earlier read.
    EXPECT_EQ(list(), (std::vector<ReminderPayload>{payloadAt(1)}));
    EXPECT_EQ(list(), (std::vector<ReminderPayload>{payloadAt(1)}));
}

TEST(ReminderService, RemovesPendingByIdentity) {
    ServiceFixture f;
    post(*f.service, plannedAt(0));
    post(*f.service, plannedAt(1));
    f.center->clearLog();
    f.service->removePending({payloadAt(0).reminder()});
    // An empty set still reaches the centre as a removal with no identifiers.
    f.service->removePending({});
    EXPECT_EQ(f.center->log(),
              (std::vector<std::string>{"removePending roziv.test.0", "removePending"}));
    ASSERT_EQ(f.center->pending().size(), 1u);
    EXPECT_EQ(f.center->pending().front().identifier, "roziv.test.1");
}

TEST(ReminderService, APostTheCentreRefusesThrows) {
    ServiceFixture f;
    // Only the next add fails, so this one post is refused.
    f.center->failNextAdd();
    bool threw = false;
    // Named: the coroutine reads its captures after it suspended.
    const auto attempt = [&]() -> QCoro::Task<void> {
        try {
            QCoro::Task<void> inner = f.service->post(plannedAt(0));
            co_await inner;
        } catch (const NotificationError&) {
            threw = true;
        }
    };
    QCoro::Task<void> posting = attempt();
    runUntilIdle();
    EXPECT_TRUE(threw);
    // A refused post leaves nothing pending.
    EXPECT_TRUE(f.center->pending().empty());
}

// The inbox's handler as the model would install it, recording what reached it.
struct RecordingHandler {
    // Payloads and actions in the order the handler received them.
    std::vector<std::pair<ReminderPayload, ReminderAction>> received;
    NotificationInbox::Handler handler() {
        // Captures this, so the RecordingHandler must outlive the inbox's use of the handler; each
        // call finishes at once.
        return [this](ReminderPayload payload, ReminderAction action) -> QCoro::Task<void> {
            received.emplace_back(std::move(payload), action);
            co_return;
        };
    }
};

TEST(ReminderService, OnlyButtonAnswersWithAReadablePayloadReachTheInbox) {
    ServiceFixture f;
    RecordingHandler model;
    f.service->inbox().installHandler(model.handler());
    post(*f.service, plannedAt(0));
    addDirectly(*f.center, foreignRequest("no-payload", {}));
    // Has the key and bytes, but "[1]" is JSON that is no payload.
    addDirectly(*f.center, foreignRequest("broken", {{"roziv.payload", bytesOf("[1]")}}));
    // Each request is delivered before any answer is given for it.
    for (const char* id : {"roziv.test.0", "no-payload", "broken"})
        ASSERT_TRUE(f.center->deliver(id));

    // Answers that must not reach the model: the default action, an action key in the wrong case,
    // an unknown action, and button answers to requests without a readable payload.
    const std::vector<std::pair<std::string, std::string>> ignored = {
        {"roziv.test.0", DewlightPlatform::defaultActionIdentifier},
        {"roziv.test.0", "Cup"},
        {"roziv.test.0", "dismiss"},
        {"no-payload", "cup"},
        {"broken", "sip"},
    };
    for (const auto& [id, action] : ignored) {
        bool done = false;
        QCoro::Task<void> answering = track(f.center->respond(id, action), done);
        runUntilIdle();
        // Ignored answers still complete, so the centre is not left waiting on them.
        EXPECT_TRUE(done) << id << " " << action;
    }
    EXPECT_TRUE(model.received.empty());

    // The three button keys reach the handler in the order given.
    for (const char* action : {"cup", "sip", "postpone"}) {
        bool done = false;
        QCoro::Task<void> answering = track(f.center->respond("roziv.test.0", action), done);
        runUntilIdle();
        EXPECT_TRUE(done);
    }
    ASSERT_EQ(model.received.size(), 3u);
    EXPECT_EQ(model.received[0], std::pair(payloadAt(0), ReminderAction::cup));
    EXPECT_EQ(model.received[1].second, ReminderAction::sip);
    EXPECT_EQ(model.received[2].second, ReminderAction::postpone);
}

TEST(ReminderService, AnAnswerBeforeTheModelIsReadyCompletesOnceHandled) {
    ServiceFixture f;
    post(*f.service, plannedAt(0));
    ASSERT_TRUE(f.center->deliver("roziv.test.0"));
    bool done = false;
    QCoro::Task<void> answering = track(f.center->respond("roziv.test.0", "postpone"), done);
    runUntilIdle();
    // With no handler installed, the answer waits in the inbox and does not complete.
    EXPECT_FALSE(done);
    EXPECT_EQ(f.service->inbox().waitingCount(), 1u);

    RecordingHandler model;
    f.service->inbox().installHandler(model.handler());
    runUntilIdle();
    // Installing a handler passes the waiting answer on and completes the centre's call.
    EXPECT_TRUE(done);
    ASSERT_EQ(model.received.size(), 1u);
    EXPECT_EQ(model.received[0], std::pair(payloadAt(0), ReminderAction::postpone));
}

TEST(ReminderService, AGoneServiceTakesNoMoreAnswers) {
    ServiceFixture f;
    post(*f.service, plannedAt(0));
    // Destroying the service takes its response handler out of the centre.
    f.service.reset();
    EXPECT_FALSE(f.center->hasResponseHandler());
}

} // namespace
} // namespace DewlightReminders
