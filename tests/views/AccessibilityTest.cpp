// What a screen reader hears of each window, read through the interfaces Qt's AT-SPI bridge
// serves: each element's role, name and description, where the bridge carries a control's
// value, and nothing announced twice.
#include "ViewsFixture.h"
#include "kit/windows/SecondaryWindows.h"
#include "ui/HostAccessible.h"
#include "views/MenuView.h"
#include "views/RozivStartupFailure.h"
#include "views/SettingsCard.h"
#include "views/WelcomeView.h"

#include <QAccessible>
#include <functional>
#include <map>

using namespace DewlightViews;
using DewlightTest::RecordingViewModel;

namespace {

// One element as a screen reader hears it. The defaulted == compares role, name and description
// together.
struct Heard {
    QAccessible::Role role;
    QString name;
    QString description;

    bool operator==(const Heard&) const = default;
};

// Google Test finds this through argument-dependent lookup and uses it in failure messages,
// printing the role as its number.
void PrintTo(const Heard& heard, std::ostream* out) {
    *out << "{" << int(heard.role) << ", \"" << heard.name.toStdString() << "\", \""
         << heard.description.toStdString() << "\"}";
}

// Every element under `element`, depth first; clock texts read with a plain space.
void collect(QAccessibleInterface* element, std::vector<Heard>& found) {
    const auto spoken = [](QString text) { return text.replace(QChar(0x202F), u' '); };
    // Each child is listed before its own children, in the order the interface reports them.
    for (int i = 0; i < element->childCount(); ++i) {
        QAccessibleInterface* child = element->child(i);
        found.push_back({child->role(), spoken(child->text(QAccessible::Name)),
                         spoken(child->text(QAccessible::Description))});
        collect(child, found);
    }
}

std::vector<Heard> heard(QWidget& host) {
    std::vector<Heard> found;
    // Starting from the host's interface means the window itself is no entry, only what it holds.
    collect(QAccessible::queryAccessibleInterface(&host), found);
    return found;
}

// Short role names, so that each expected element reads as one row.
constexpr auto text = QAccessible::StaticText;
constexpr auto heading = QAccessible::Heading;
constexpr auto button = QAccessible::Button;
constexpr auto menu = QAccessible::ButtonMenu;
constexpr auto toggle = QAccessible::CheckBox;

// The working-hours fields appear in the same order in welcome step 1 and in preferences, so both
// expectations splice in this one list.
const std::vector<Heard> workdayFields{
    {menu, "Start", "9:00 AM"},
    {menu, "End", "6:00 PM"},
    {text, "Days", ""},
    {toggle, "Monday", ""},
    {toggle, "Tuesday", ""},
    {toggle, "Wednesday", ""},
    {toggle, "Thursday", ""},
    {toggle, "Friday", ""},
    {toggle, "Saturday", ""},
    {toggle, "Sunday", ""},
    {text, "Keep at least one working day.", ""},
    {text, "A range, not a goal: 3–5 glasses.", ""},
};

// Concatenates the parts in order, which lets expectations share a block.
std::vector<Heard> joined(std::vector<std::vector<Heard>> parts) {
    std::vector<Heard> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class AccessibilityTest : public ViewsTest {
protected:
    AccessibilityTest()
        : preferences(clock, shipped()), firstStep(clock, shipped()), secondStep(clock, shipped()) {
    }

    // A day with two glasses just recorded in one group, a glass suggested and nothing else to
    // say: every row of the counter has something to tell.
    static RozivPanelState drinking() {
        RozivPanelState state = plainState();
        // Nine quarters are heard as "2¼ glasses" in the panel case.
        state.quarters = 9;
        state.highlightsGlass = true;
        // This undo is heard as "Undo 2 glasses from 1:10 PM". groupedAddition 2 gives "A glass,
        // +2" with the description "2 grouped entries".
        state.undo = RozivUndoState{RozivUndoState::Drink::glass, 2, at(13, 10)};
        state.groupedAddition = 2;
        return state;
    }

    RecordingViewModel model{drinking(), plainPreferences()};
    KestraUI::PreferencesWindow preferences;
    KestraUI::WelcomeStepsWindow firstStep;
    KestraUI::WelcomeStepsWindow secondStep;
    // Owns each panel host, so the reference a case returns stays valid after inPanel has
    // returned.
    std::vector<std::unique_ptr<ui::Host>> panels;
};

TEST_F(AccessibilityTest, EachWindowAnnouncesEachThingOnceWithItsValue) {
    struct Case {
        const char* window;
        std::function<QWidget&()> show;
        std::vector<Heard> expected;
    };
    const auto inPanel = [this](ui::Host::View view) -> QWidget& {
        panels.push_back(window(std::move(view), shipped()));
        return *panels.back();
    };
    const auto welcome = [this](KestraUI::WelcomeStepsWindow& steps, int step) -> QWidget& {
        auto* shown = steps.show(
            "Dewlight", [] {}, [this, step] { return WelcomeView(model, step); });
        // The tree is read only after settle(), once the shown window has handled its pending
        // events.
        settle();
        return shown->host();
    };
    const Case cases[] = {
        {"panel",
         [&]() -> QWidget& { return inPanel([this] { return MenuView(model); }); },
         {
             {text, "Dewlight", ""},
             {text, "Next reminder at 2:05 PM", ""},
             {toggle, "Dewlight", ""},
             {text, "2¼ glasses", ""},
             {text, "A range, not a goal: 3–5 glasses.", ""},
             {button, "A glass, +2", "2 grouped entries, A good time for a glass"},
             {text, "G", ""},
             {button, "A sip", ""},
             {text, "S", ""},
             {button, "Undo 2 glasses from 1:10 PM", ""},
             {text, "Ctrl Z", ""},
             {text, "No internet, no data collected", ""},
             {text, "Your glasses and settings stay in your sync folder.", ""},
             {text, "Norvane (0.1.0)", ""},
             {button, "Preferences", ""},
             {button, "Getting Started", ""},
             {button, "Quit", ""},
         }},
        {"welcome, step 1", [&]() -> QWidget& { return welcome(firstStep, 1); },
         joined({{
                     {heading, "A little water during your workday", ""},
                     {text, "You do not need much. You just need some.", ""},
                     {heading, "Your working hours", ""},
                     {text, "Step 1 of 2", ""},
                 },
                 workdayFields,
                 {
                     {text, "No internet, no data collected", ""},
                     {text, "Your glasses and settings stay in your sync folder.", ""},
                     {toggle, "Open at Login", ""},
                     {button, "Start without setup", ""},
                     {button, "Continue", ""},
                 }})},
        {"welcome, step 2",
         [&]() -> QWidget& { return welcome(secondStep, 2); },
         {
             {heading, "A little water during your workday", ""},
             {text, "You do not need much. You just need some.", ""},
             {heading, "A reminder at the right time", ""},
             {text, "Step 2 of 2", ""},
             {text,
              "Allow silent notifications to receive reminders during your workday. You can keep "
              "counting without them.",
              ""},
             {button, "Allow notifications", ""},
             {text, "No internet, no data collected", ""},
             {text, "Your glasses and settings stay in your sync folder.", ""},
             {toggle, "Open at Login", ""},
             {button, "Start without setup", ""},
             {button, "Back", ""},
             {button, "Let’s go", ""},
         }},
        {"preferences",
         [&]() -> QWidget& {
             auto* shown = preferences.show(
                 "Preferences", false, [] {}, [this] { return SettingsCard(model); });
             settle();
             return shown->host();
         },
         joined({{
                     {heading, "Preferences", ""},
                     {heading, "General", ""},
                     {toggle, "Open at Login", ""},
                     {heading, "Your workday", ""},
                 },
                 workdayFields,
                 {
                     {heading, "Reminders", ""},
                     {menu, "Glass size", "250 ml"},
                     {menu, "Remind every", "60 minutes"},
                     {text,
                      "At the lower end of the range, the interval doubles. Above the range, "
                      "reminders stop.",
                      ""},
                     {button, "Erase…", ""},
                 }})},
        {"start-up failure",
         [&]() -> QWidget& { return inPanel([] { return RozivStartupFailure{[] {}}; }); },
         {
             {text, "Dewlight could not start.", ""},
             {text, "Try again. Your saved data will stay where it is.", ""},
             {button, "Try again", ""},
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const std::vector<Heard> found = heard(c.show());
        // The whole list is compared in order, so a missing, extra or reordered element fails.
        EXPECT_EQ(found, c.expected);
        // Said twice, a thing reads as two: one element of a role for each name.
        std::map<std::pair<int, QString>, int> times;
        // Role and name form the key, so the panel's "Dewlight" text and its "Dewlight" toggle
        // differ by role and both pass.
        for (const Heard& element : found) {
            const std::pair<int, QString> key{int(element.role), element.name};
            EXPECT_EQ(++times[key], 1) << element.name.toStdString() << " is announced twice";
        }
    }
}

} // namespace

namespace {

using Kind = ui::AccessibleChange::Kind;

// A change as a reader hears it: what kind, on the element of this name.
struct Announced {
    Kind kind;
    QString name;

    bool operator==(const Announced&) const = default;
};

// Prints a change for failure messages, with the kind as its number.
void PrintTo(const Announced& announced, std::ostream* out) {
    *out << "{" << int(announced.kind) << ", \"" << announced.name.toStdString() << "\"}";
}

// What a reader is told when the panel goes from `before` to `after`.
std::vector<Announced> announced(const ui::Host::View& before, const ui::Host::View& after) {
    // Both views are laid out in the same shipped environment, so only the state differs between
    // them.
    const ui::Environment env = ViewsTest::shipped();
    const ui::Layout was = ViewsTest::lay(before(), env);
    const ui::Layout now = ViewsTest::lay(after(), env);
    const std::vector<ui::AccessibleNode> old = ui::accessibilityTree(was.root());
    const std::vector<ui::AccessibleNode> fresh = ui::accessibilityTree(now.root());
    std::vector<Announced> found;
    for (const ui::AccessibleChange& change : ui::accessibleChanges(old, fresh)) {
        // A removed element exists only in the old tree, so it is looked up there; every other
        // change is looked up in the new tree. If no node matches, the change's identity is used
        // as the name.
        const ui::AccessibleNode* node =
            ui::findAccessible(change.kind == Kind::removed ? old : fresh, change.identity);
        QString name = node ? node->label : change.identity;
        found.push_back({change.kind, name.replace(QChar(0x202F), u' ')}); // clock texts
    }
    return found;
}

} // namespace

// A drink changes a few things of the panel in place: a reader is told of those, and of the undo
// row that takes the place of its empty text, and hears nothing else of the panel again.
TEST_F(AccessibilityTest, ADrinkAnnouncesOnlyWhatItChanged) {
    struct Case {
        const char* what;
        RozivPanelState before;
        std::function<void(RozivPanelState&)> change;
        std::vector<Announced> expected;
    };
    // Adds one glass: four quarters, a new feedback revision, an undo count that continues the
    // group when the last undo was a glass and starts at 1 otherwise, and the glass hint turned
    // off.
    const auto glass = [](RozivPanelState& s) {
        s.quarters += 4;
        s.feedbackRevision += 1;
        // From drinking(), count 2 becomes 3, giving "Undo 3 glasses from 2:00 PM" with 13
        // quarters heard as "3¼ glasses".
        const std::int64_t clicks =
            s.undo && s.undo->drink == RozivUndoState::Drink::glass ? s.undo->count + 1 : 1;
        s.undo = RozivUndoState{RozivUndoState::Drink::glass, clicks, at(14, 0)};
        s.groupedAddition = clicks;
        s.highlightsGlass = false;
    };
    // A description change is listed under the element's new label, which is why "A glass, +3"
    // appears twice. For the day's first glass, the "No entry to undo" text is removed and an undo
    // row is created in its place.
    const Case cases[] = {
        {"another glass of the group",
         drinking(),
         glass,
         {{Kind::name, "3¼ glasses"},
          {Kind::name, "A glass, +3"},
          {Kind::description, "A glass, +3"},
          {Kind::name, "Undo 3 glasses from 2:00 PM"}}},
        {"the day's first glass",
         plainState(),
         glass,
         {{Kind::removed, "No entry to undo"},
          {Kind::name, "1 glass"},
          {Kind::name, "A glass, +1"},
          {Kind::description, "A glass, +1"},
          {Kind::created, "Undo 1 glass from 2:00 PM"}}},
        {"the feedback ends",
         drinking(),
         [](RozivPanelState& s) { s.groupedAddition = 0; },
         {{Kind::name, "A glass"}, {Kind::description, "A glass"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One model per state. The change goes to a copy, so c.before stays intact for the first
        // model.
        RecordingViewModel was(c.before, plainPreferences());
        RozivPanelState next = c.before;
        c.change(next);
        RecordingViewModel now(next, plainPreferences());
        // Only the differences between the two trees are compared, so parts of the panel that stay
        // the same must yield no entry.
        EXPECT_EQ(announced([&] { return MenuView(was); }, [&] { return MenuView(now); }),
                  c.expected);
    }
}
