// The welcome: what each step shows and sends, the permission row's three states, and the lines
// a problem adds.
#include "views/WelcomeView.h"

#include "ViewsFixture.h"
#include "kit/windows/WelcomeStepsLayout.h"
#include "views/RozivPanelTexts.h"
#include "views/RozivWorkdayFields.h"

using namespace DewlightViews;
using DewlightTest::RecordingViewModel;
using Kind = RozivViewAction::Kind;
using KestraUI::WelcomeStepState;

namespace {

const QString unsaved = "Your latest change was not saved. Repeat the entry or action, or choose "
                        "the setting again.";
// Step 2's permission detail: the first test expects it exactly where the workday fields are
// absent, and the permission test expects it both before asking and once notifications are
// allowed.
const QString permissionText = "Allow silent notifications to receive reminders during your "
                               "workday. You can keep counting without them.";
// Shown only while the published permission is allowed; the permission test checks it against
// every case.
const QString celebration = "All set! Your reminders will arrive during your workday.";
// The detail for a denied permission, whether the row then offers the system settings or asking
// again.
const QString noService = "No notification service answered on this desktop, so reminders cannot "
                          "appear. Counting works without them.";

// show() puts the welcome in a live host that can be pressed and republished, while layFor() lays
// it out once for inspection; both read the same recording model.
class WelcomeViewTest : public ViewsTest {
protected:
    std::unique_ptr<ui::Host> show(int step = 1) {
        // A builder rather than a finished view, so each rebuild makes a fresh WelcomeView over
        // the model as it then stands; `step` is only the step the window opens on.
        return window([this, step] { return WelcomeView(model, step); }, keyed(), windowWidth);
    }
    ui::Layout layFor(int step) { return lay(WelcomeView(model, step), keyed(), windowWidth); }
    // Presses the button that reads `title`.
    static void press(ui::Host& host, const QString& title) {
        const auto* button = accessible(host.accessibleNodes(), title);
        ASSERT_NE(button, nullptr) << title.toStdString();
        // A node whose action lives on another element carries an actionIdentity; when that is
        // empty, the node's own identity is activated.
        host.activate(button->actionIdentity.isEmpty() ? button->identity : button->actionIdentity);
        // Lets the effects queued by the press land before the caller inspects the host or the
        // sent actions.
        settle();
    }
    static bool hasButton(const ui::Layout& layout, const QString& title) {
        const auto tree = ui::accessibilityTree(layout.root());
        const auto* node = accessible(tree, title);
        // The role check keeps a text with the same words from counting as a button.
        return node && node->role == ui::AccessibleNode::Role::button;
    }
    static bool showsText(const ui::Layout& layout, const QString& text) {
        return findText(layout.root(), text) != nullptr;
    }

    // Starts from an empty panel state and plain preferences; `sent` keeps every action the views
    // send, in order, until a test clears it.
    RecordingViewModel model{{}, plainPreferences()};
};

TEST_F(WelcomeViewTest, EachStepShowsItsTitleContentAndButtons) {
    struct Case {
        int step;
        QString label, title;
        bool fields, back;
        QString primary;
    };
    // Fields appear only on step 1 and Back only after it, so each row also fixes which primary
    // button replaces the other.
    const Case cases[] = {
        {1, "Step 1 of 2", "Your working hours", true, false, "Continue"},
        {2, "Step 2 of 2", "A reminder at the right time", false, true, "Let’s go"},
        // Only snapshot mode asks for another step: the second step's content, its own number.
        {3, "Step 3 of 2", "A reminder at the right time", false, true, "Let’s go"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const ui::Layout layout = layFor(c.step);
        EXPECT_TRUE(showsText(layout, "A little water during your workday"));
        EXPECT_TRUE(showsText(layout, "You do not need much. You just need some."));
        EXPECT_TRUE(showsText(layout, c.label));
        EXPECT_TRUE(showsText(layout, c.title));
        EXPECT_EQ(showsText(layout, "Keep at least one working day."), c.fields);
        EXPECT_EQ(showsText(layout, permissionText), !c.fields);
        EXPECT_TRUE(hasButton(layout, "Start without setup"));
        EXPECT_EQ(hasButton(layout, "Back"), c.back);
        EXPECT_TRUE(hasButton(layout, c.primary));
        // The other step's primary must be absent: no "Let’s go" on step 1, and no "Continue" on
        // steps 2 and 3.
        EXPECT_FALSE(hasButton(layout, c.step == 1 ? "Let’s go" : "Continue"));
    }
}

// Continue and Back move between the steps and send nothing; skipping sends completeWelcome and
// leaves the step where it was; "Let’s go" completes from step 2.
TEST_F(WelcomeViewTest, TheButtonsMoveTheStepOrCompleteTheWelcome) {
    auto host = show();
    const auto onStep = [&](int step) {
        return findText(host->layout()->root(), QStringLiteral("Step %1 of 2").arg(step)) !=
               nullptr;
    };
    EXPECT_TRUE(model.sent.empty()); // nothing on appear
    // On step 1 the skip sends the first completeWelcome yet leaves the window on step 1.
    press(*host, "Start without setup");
    EXPECT_TRUE(onStep(1));
    press(*host, "Continue");
    EXPECT_TRUE(onStep(2));
    press(*host, "Start without setup");
    EXPECT_TRUE(onStep(2));
    press(*host, "Back");
    EXPECT_TRUE(onStep(1));
    press(*host, "Continue");
    // The third completeWelcome; the view itself stays on step 2 afterwards.
    press(*host, "Let’s go");
    EXPECT_TRUE(onStep(2));
    // Skip on step 1, skip on step 2, then "Let’s go"; Continue and Back add nothing.
    EXPECT_EQ(model.kinds(),
              (std::vector{Kind::completeWelcome, Kind::completeWelcome, Kind::completeWelcome}));
}

// The row says what the panel's card says: a refusal means that no notification service
// answered, and the settings are offered only where the desktop has some, else asking again.
TEST_F(WelcomeViewTest, ThePermissionRowFollowsThePermission) {
    using P = RozivPermissionState;
    using Q = RozivPermissionQuestion;
    // The detail for a question that went unanswered, distinct from noService, which a refusal
    // shows.
    const QString silent = "A notification service runs on this desktop but did not answer in "
                           "time, so reminders cannot appear yet. Counting works without them.";
    // `help` pairs a flag with the state of the question: with a denied permission the flag
    // chooses "Open System Settings" over "Try again", while an unanswered question gets "Try
    // again" even with the flag set.
    struct Case {
        P permission{};
        RozivPermissionHelp help;
        WelcomeStepState state{};
        QString detail;
        std::optional<QString> button;
        std::optional<Kind> sends;
        bool waiting = false;
    };
    // The second row keeps the "Allow notifications" button while a question is out, but pressing
    // it sends nothing.
    const Case cases[] = {
        {P::notAsked,
         {},
         WelcomeStepState::todo,
         permissionText,
         "Allow notifications",
         Kind::requestNotifications},
        {P::notAsked,
         {false, Q::asking},
         WelcomeStepState::todo,
         permissionText,
         "Allow notifications",
         std::nullopt,
         true},
        {P::allowed, {}, WelcomeStepState::done, permissionText, std::nullopt, std::nullopt},
        {P::denied,
         {true, Q::idle},
         WelcomeStepState::attention,
         noService,
         "Open System Settings",
         Kind::openNotificationSettings},
        {P::denied,
         {false, Q::idle},
         WelcomeStepState::attention,
         noService,
         "Try again",
         Kind::requestNotifications},
        {P::notAsked,
         {true, Q::unanswered},
         WelcomeStepState::attention,
         silent,
         "Try again",
         Kind::requestNotifications},
    };
    // One host on step 2 serves every case, so each row is also checked after a live republish
    // from the previous case's state.
    auto host = show(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.permission) << " " << int(c.help.question));
        // Cleared so that kinds() holds only this case's press.
        model.sent.clear();
        model.publish(RozivWelcomeState{c.permission, std::nullopt, c.help});
        settle();
        EXPECT_EQ(welcomePermissionStep(c.permission, c.help.question), c.state);
        const ui::Layout& layout = *host->layout();
        EXPECT_EQ(showsText(layout, celebration), c.permission == P::allowed);
        // Each known detail must show exactly when it is the case's, so no two details ever appear
        // together.
        for (const QString& detail : {permissionText, noService, silent})
            EXPECT_EQ(showsText(layout, detail), detail == c.detail) << detail.toStdString();
        for (const QString other : {"Allow notifications", "Open System Settings", "Try again"})
            EXPECT_EQ(hasButton(layout, other), c.button == other) << other.toStdString();
        if (c.button)
            press(*host, *c.button);
        // An empty list covers both the allowed row, which has no button, and the asking row,
        // whose press is swallowed.
        EXPECT_EQ(model.kinds(), c.sends ? std::vector{*c.sends} : std::vector<Kind>{});
    }
}

// The step counts as done only on step 2 with notifications allowed; a page read as arguments.
TEST_F(WelcomeViewTest, TheStepIsDoneOnlyOnStepTwoWhenAllowed) {
    using P = RozivPermissionState;
    for (const int step : {1, 2, 3})
        for (const P permission : {P::notAsked, P::allowed, P::denied}) {
            SCOPED_TRACE(testing::Message() << step << " " << int(permission));
            // Builds the page description directly from empty panel state, plain preferences, the
            // welcome state and the step, with no host; the two callbacks discard what they
            // receive.
            const auto page = welcomePage(
                {}, plainPreferences(), {permission, std::nullopt, {}}, step,
                [](const RozivViewAction&) {}, [](int) {});
            // Step 3 with allowed is not done even though it shows step 2's content.
            EXPECT_EQ(page.isStepDone, step == 2 && permission == P::allowed);
            EXPECT_EQ(page.step, step);
            EXPECT_EQ(page.stepCount, 2);
            ASSERT_TRUE(page.stepLabel);
            // The number travels as an argument to a "%lld" key instead of being baked into the
            // text, so localizing formats it.
            EXPECT_EQ(page.stepLabel->key(), "Step %lld of 2");
            EXPECT_EQ(page.stepLabel->arguments(), (std::vector<ui::TextArgument>{step}));
            EXPECT_FALSE(page.note);
            for (const auto* button : {&*page.skip, &page.primary})
                EXPECT_FALSE(button->isDisabled);
        }
}

// The problem cases run through one model, and each case republishes before laying out both steps.
TEST_F(WelcomeViewTest, AProblemAddsItsTitleOnStepTwoAndAnUnsavedChangeAddsAMutedLine) {
    struct Case {
        std::optional<RozivProblem> problem;
        std::optional<QString> title;
        bool mutedLine = false;
    };
    // A settings problem adds a title only; a storage problem adds a title and the muted line.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {RozivProblem::settings, "Check your working hours", false},
        {RozivProblem::storage, "Could not save your latest change", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title ? c.title->toStdString() : "none");
        model.publish(RozivWelcomeState{RozivPermissionState::notAsked, c.problem, {}});
        for (const int step : {1, 2}) {
            SCOPED_TRACE(step);
            const ui::Layout layout = layFor(step);
            if (c.title) {
                // The title appears on step 2 alone; step 1 shows neither.
                EXPECT_EQ(showsText(layout, *c.title), step == 2);
            }
            // The muted line is found by its style id on both steps, whatever the step.
            EXPECT_EQ(layout.find(QString(WelcomeViewStyle::unsavedId)) != nullptr, c.mutedLine);
        }
    }
}

TEST_F(WelcomeViewTest, ThePrivacyLineIsThePanelsAndTheCloudOnlyWhileAvailable) {
    using C = RozivCloudState;
    for (const C cloud : {C::syncing, C::available, C::localOnly, C::failed}) {
        SCOPED_TRACE(int(cloud));
        RozivPanelState panel;
        panel.cloud = cloud;
        const auto page = welcomePage(
            panel, plainPreferences(), {}, 1, [](const RozivViewAction&) {}, [](int) {});
        // The welcome's privacy line is the panel's own privacyText for the same cloud state, so
        // the two cannot say different things.
        EXPECT_EQ(page.privacy, KestraUI::Text(privacyText(cloud)));
        // Of the four states only available gets the "icloud" symbol; syncing, local-only and
        // failed all show "internaldrive".
        EXPECT_EQ(page.privacySymbol.name(), cloud == C::available ? "icloud" : "internaldrive");
    }
}

TEST_F(WelcomeViewTest, TheLoginSwitchSendsAndFollowsThePublishedValue) {
    auto host = show();
    const auto* toggle = accessible(host->accessibleNodes(), "Open at Login");
    ASSERT_NE(toggle, nullptr);
    // Plain preferences open with the switch off.
    EXPECT_EQ(toggle->checked, false);
    host->activate(toggle->actionIdentity);
    settle();
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].kind(), Kind::login);
    EXPECT_TRUE(model.sent[0].isOn());
    auto on = plainPreferences();
    on.opensAtLogin = true;
    // The toggle is read again from fresh accessible nodes, and it reads as checked only after the
    // model publishes preferences with opensAtLogin set.
    model.publish(on);
    settle();
    EXPECT_EQ(accessible(host->accessibleNodes(), "Open at Login")->checked, true);
}

TEST_F(WelcomeViewTest, StepOneEditsTheWorkdayThroughTheModel) {
    auto host = show();
    // A day button's id is dayId followed by the day number, 1 for Monday through 7 for Sunday, so
    // this clicks Sunday and expects one day action carrying 7.
    click(*host, centre(*host, QString::fromLatin1(WorkdayFieldsStyle::dayId) + "7"));
    settle();
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].kind(), Kind::day);
    EXPECT_EQ(model.sent[0].number(), 7);
}

} // namespace
