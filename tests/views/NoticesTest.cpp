// The panel notices: which cards show, in which order, with which button and action.
#include "ViewsFixture.h"
#include "views/MenuView.h"
#include "views/RozivCounter.h"
#include "views/RozivPanelNotices.h"

using namespace DewlightViews;
using DewlightTest::RecordingViewModel;
using Kind = RozivViewAction::Kind;

namespace {

// Flattened form of one notice that the tables compare: the title key, plus the button key and
// action kind when present. The defaulted == compares all three fields, so EXPECT_EQ can compare
// whole card lists. PrintTo lets gtest print a card, writing "-" for no button and -1 for no
// action.
struct Shown {
    QString title;
    std::optional<QString> button;
    std::optional<Kind> action;

    bool operator==(const Shown&) const = default;
    friend void PrintTo(const Shown& s, std::ostream* out) {
        *out << s.title.toStdString() << " [" << s.button.value_or("-").toStdString() << " "
             << (s.action ? int(*s.action) : -1) << "]";
    }
};

// Keeps the order panelNotices gives and copies only keys and the action's kind. Tables built from
// it therefore check which cards show, in which order and with which button, but not their
// messages or waiting flags.
std::vector<Shown> shown(const RozivPanelState& state) {
    std::vector<Shown> out;
    for (const RozivNotice& notice : panelNotices(state)) {
        // Starts with neither button nor action, so a notice lacking them equals a Shown written
        // with std::nullopt, as the storage card is.
        Shown s{notice.title.key, std::nullopt, std::nullopt};
        if (notice.button)
            s.button = notice.button->key;
        if (notice.action)
            s.action = notice.action->kind();
        out.push_back(s);
    }
    return out;
}

// Expected cards shared by the tables below, each given as title key, button key and action kind.
const Shown allow{"Just one step left", "Allow notifications", Kind::requestNotifications};
// A denied permission on a desktop without notification settings: ask again.
const Shown noService{"No notification service", "Try again", Kind::requestNotifications};
const Shown remindersFailed{"Could not prepare reminders", "Try again", Kind::retry};
// No button and no action, which the last test also checks by counting a single "Try again" beside
// the sync card.
const Shown storage{"Could not save your latest change", std::nullopt, std::nullopt};
const Shown sync{"Could not sync with iCloud", "Try again", Kind::retry};

// On this desktop a denied permission means that no notification service answered: the card
// says that, and asks to allow only while nothing was asked yet.
TEST_F(ViewsTest, ThePermissionCardTellsWhenNoNotificationServiceAnswered) {
    using P = RozivPermissionState;
    const QString ask =
        "Allow notifications to get reminders during your workday. Counting works without them.";
    const QString noService = "No notification service answered on this desktop, so reminders "
                              "cannot appear. Counting works without them.";
    // Only denied switches to the no-service message; allowed, under a permission status, still
    // gets the asking text.
    for (const auto& [permission, message] :
         {std::pair{P::notAsked, ask}, std::pair{P::denied, noService},
          std::pair{P::allowed, ask}}) {
        RozivPanelState state = plainState();
        state.status = RozivPanelStatus::permission();
        state.permission = permission;
        const std::vector<RozivNotice> notices = panelNotices(state);
        // ASSERT leaves the whole test when the count is not one, so front() is never read from an
        // empty list.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices.front().message.key, message) << int(permission);
    }
}

TEST_F(ViewsTest, NoticesShowWhatNeedsTheUserInTheirOrder) {
    using S = RozivPanelStatus;
    using P = RozivPermissionState;
    // One row: the four state fields a row overrides and the card list expected from top to
    // bottom.
    struct Case {
        const char* what;
        RozivPanelStatus status;
        P permission;
        std::optional<RozivProblem> problem;
        RozivCloudState cloud;
        std::vector<Shown> cards;
    };
    // plainState's own status serves as the status that brings no card, as the "all well" row
    // expects.
    const auto scheduled = plainState().status;
    const auto available = RozivCloudState::available;
    // The last row mixes all three sources and fixes their order: permission first, then the
    // problem, then the cloud.
    const Case cases[] = {
        {"all well", scheduled, P::allowed, std::nullopt, available, {}},
        {"never asked", S::permission(), P::notAsked, std::nullopt, available, {allow}},
        {"denied", S::permission(), P::denied, std::nullopt, available, {noService}},
        {"allowed, yet the status says otherwise",
         S::permission(),
         P::allowed,
         std::nullopt,
         available,
         {{"Just one step left", "Try again", Kind::requestNotifications}}},
        {"a failure without a problem",
         S::failed(),
         P::allowed,
         std::nullopt,
         available,
         {remindersFailed}},
        {"the reminders' problem looks like the failure, once",
         S::failed(),
         P::allowed,
         RozivProblem::reminders,
         available,
         {remindersFailed}},
        {"storage wins over the failure and has no button",
         S::failed(),
         P::allowed,
         RozivProblem::storage,
         available,
         {storage}},
        {"settings",
         scheduled,
         P::allowed,
         RozivProblem::settings,
         available,
         {{"Check your working hours", "Try again", Kind::retry}}},
        {"login",
         scheduled,
         P::allowed,
         RozivProblem::login,
         available,
         {{"Could not change Open at Login", "Try again", Kind::retry}}},
        {"the sync alone", scheduled, P::allowed, std::nullopt, RozivCloudState::failed, {sync}},
        {"a sync still connecting is no problem",
         scheduled,
         P::allowed,
         std::nullopt,
         RozivCloudState::syncing,
         {}},
        {"all three, in order",
         S::permission(),
         P::notAsked,
         RozivProblem::clock,
         RozivCloudState::failed,
         {allow, {"Check the date and time on your Mac", "Try again", Kind::retry}, sync}},
    };
    // SCOPED_TRACE names the row in any failure, since every row runs in one test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from plainState and overrides only status, permission, problem and
        // cloud.
        auto state = plainState();
        state.status = c.status;
        state.permission = c.permission;
        state.problem = c.problem;
        state.cloud = c.cloud;
        EXPECT_EQ(shown(state), c.cards);
    }
}

// The card offers only what can work on this desktop: its notification settings where it has
// some, else asking again; a request waiting for the service turns the button off, and a silent
// service is named as such.
TEST_F(ViewsTest, ThePermissionCardOffersWhatCanWorkHere) {
    using P = RozivPermissionState;
    using Q = RozivPermissionQuestion;
    // waiting defaults to false; only the asking rows set it.
    struct Case {
        const char* what;
        P permission;
        // The help's first value is set true in the rows for a desktop with notification settings.
        // That changes the card only when permission is denied and the question is idle.
        RozivPermissionHelp help;
        Shown card;
        bool waiting = false;
    };
    const Shown withSettings{"No notification service", "Open System Settings",
                             Kind::openNotificationSettings};
    const Shown silent{"The notification service is not answering", "Try again",
                       Kind::requestNotifications};
    const Case cases[] = {
        {"never asked", P::notAsked, {}, allow},
        {"never asked, settings change nothing", P::notAsked, {true, Q::idle}, allow},
        {"asking", P::notAsked, {false, Q::asking}, allow, true},
        {"no service, no settings", P::denied, {false, Q::idle}, noService},
        {"no service, with settings", P::denied, {true, Q::idle}, withSettings},
        {"no service, asking again", P::denied, {false, Q::asking}, noService, true},
        {"a silent service, first time", P::notAsked, {true, Q::unanswered}, silent},
        {"a silent service, after a refusal", P::denied, {true, Q::unanswered}, silent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = plainState();
        state.status = RozivPanelStatus::permission();
        state.permission = c.permission;
        state.permissionHelp = c.help;
        // Exactly one card is expected, wrapped in a vector to match shown's result.
        EXPECT_EQ(shown(state), std::vector{c.card});
        const std::vector<RozivNotice> notices = panelNotices(state);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices.front().waiting, c.waiting);

        // In the window, a waiting button takes no press.
        RecordingViewModel model(state);
        auto host = window([&] { return MenuView(model); }, keyed());
        // Every row's card has a button, so dereferencing the optional here is sound.
        const ui::Element* button = findText(host->layout()->root(), *c.card.button);
        ASSERT_NE(button, nullptr);
        // settle lets the press reach the model before the recorded kinds are read.
        click(*host, button->frame.center());
        settle();
        // A waiting button records nothing; any other button records exactly its card's action,
        // once.
        EXPECT_EQ(model.kinds(), c.waiting ? std::vector<Kind>{} : std::vector{*c.card.action});
    }
}

// In the window: the cards stand above the counter in their order, and each button sends its
// action on each press while the card stays until the model drops its cause.
TEST_F(ViewsTest, NoticeButtonsSendTheirActionsFromThePanel) {
    // These four fields bring three cards: permission, settings problem and failed sync.
    auto state = plainState();
    state.status = RozivPanelStatus::permission();
    state.permission = RozivPermissionState::notAsked;
    state.problem = RozivProblem::settings;
    state.cloud = RozivCloudState::failed;
    RecordingViewModel model(state);
    auto host = window([&] { return MenuView(model); }, keyed());

    const QStringList titles{"Just one step left", "Check your working hours",
                             "Could not sync with iCloud"};
    // Starting at 0 and requiring each title strictly below the last fixes the top-to-bottom
    // order. It also keeps the first title off the very top.
    double above = 0;
    for (const QString& title : titles) {
        const ui::Element* shownTitle = findText(host->layout()->root(), title);
        ASSERT_NE(shownTitle, nullptr) << title.toStdString();
        EXPECT_GT(shownTitle->frame.top(), above);
        above = shownTitle->frame.top();
    }
    // The lowest title must still sit above the counter's count part.
    EXPECT_LT(above, host->layout()->frame(CounterPart::count).top());

    // The buttons, top to bottom.
    std::vector<const ui::Element*> buttons;
    for (const ui::Element* e : texts(host->layout()->root()))
        if (e->text == "Allow notifications" || e->text == "Try again")
            buttons.push_back(e);
    // One button per card. The settings and sync cards both read "Try again", so the permission
    // button is identified by its text.
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->text, "Allow notifications");
    click(*host, buttons[0]->frame.center());
    // buttons[1] is pressed twice to show that every press sends again and that pressing does not
    // remove the card.
    click(*host, buttons[1]->frame.center());
    click(*host, buttons[1]->frame.center());
    click(*host, buttons[2]->frame.center());
    settle();
    // One request and three retries, in press order.
    EXPECT_EQ(model.kinds(),
              (std::vector{Kind::requestNotifications, Kind::retry, Kind::retry, Kind::retry}));
    EXPECT_NE(findText(host->layout()->root(), titles[0]), nullptr);

    // The model allows notifications: that card goes, the rest stay.
    state.status = plainState().status;
    // publish hands the new state to the open window, and settle lets it lay out again before the
    // lookups.
    model.publish(state);
    settle();
    EXPECT_EQ(findText(host->layout()->root(), titles[0]), nullptr);
    EXPECT_NE(findText(host->layout()->root(), titles[1]), nullptr);
    EXPECT_NE(findText(host->layout()->root(), titles[2]), nullptr);
}

TEST_F(ViewsTest, NoticesAloneStackTheirCardsAndShowNothingWithoutACause) {
    // Actions are dropped; this test only measures layout.
    const RozivSend ignore = [](const RozivViewAction&) {};
    // With no cause the notices take no space at all, so a panel can host them unconditionally.
    EXPECT_TRUE(lay(RozivPanelNotices{plainState(), ignore}, keyed()).size().isEmpty());
    auto state = plainState();
    state.problem = RozivProblem::storage;
    state.cloud = RozivCloudState::failed;
    const ui::Layout layout = lay(RozivPanelNotices{state, ignore}, keyed());
    const ui::Element* first = findText(layout.root(), "Could not save your latest change");
    const ui::Element* second = findText(layout.root(), "Could not sync with iCloud");
    // ASSERT stops before frames are read from a missing element.
    ASSERT_TRUE(first && second);
    // Storage comes before the sync card, matching the order panelNotices gives.
    EXPECT_LT(first->frame.top(), second->frame.top());
    EXPECT_EQ(shownTexts(layout.root()).count("Try again"), 1); // the storage card has no button
}

} // namespace
