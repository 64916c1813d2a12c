// The settings card: the menus' options, what each control sends, how it follows the published
// preferences, and the erase confirmation.
#include "views/SettingsCard.h"

#include "ViewsFixture.h"
#include "tests/support/PictureReference.h"
#include "ui/HostWidgets.h"
#include "views/RozivWorkdayFields.h"

#include <QAction>
#include <QMenu>

using namespace DewlightViews;
using DewlightTest::RecordingViewModel;
using Kind = RozivViewAction::Kind;
namespace S = SettingsCardStyle;

namespace {

// Each test shares one RecordingViewModel: the card is built from it, `model.sent` shows what the
// card sent, and `model.publish` drives what the card shows.
class SettingsCardTest : public ViewsTest {
protected:
    // The view lambda captures `this`, so every rebuild reads the fixture's model. The window is
    // `windowWidth` wide and uses the keyed environment.
    std::unique_ptr<ui::Host> show() {
        return window([this] { return SettingsCard(model); }, keyed(), windowWidth);
    }
    // Clicks the centre of the element carrying `id` and returns whatever menu the host reports
    // open. This may be null when the click opened none, so callers assert on it.
    static QMenu* open(ui::Host& host, const QString& id) {
        click(host, centre(host, id));
        return host.openMenu();
    }
    // Reads the accessible value of the node labelled `name`, which is what the control reports
    // rather than which menu item is checked. "(none)" makes a missing node fail the comparison
    // with a readable value.
    static QString shownValue(const ui::Host& host, const QString& name) {
        const auto* node = accessible(host.accessibleNodes(), name);
        return node ? node->value : QStringLiteral("(none)");
    }
    // Presses the confirmation's button of that name with the pointer.
    static void press(ui::ConfirmationWindow& box, const QString& name) {
        const auto* button = accessible(box.content().accessibleNodes(), name);
        // `ASSERT_NE` in a void helper returns only from `press`, not from the calling test. The
        // name is streamed so the failure says which button was missing.
        ASSERT_NE(button, nullptr) << name.toStdString();
        // Clicks the centre of the button's accessible frame, in the confirmation content's own
        // coordinates.
        click(box.content(), button->frame.center());
    }

    // Starts with an empty panel state and the plain preferences (250 ml glasses, 60-minute
    // interval), which is why the menus first show "250 ml" and "60 minutes".
    RecordingViewModel model{{}, plainPreferences()};
};

// Each menu offers its fixed list (no 450 ml), sends the picked value once, and keeps showing
// the published value: a refused pick snaps back when the model publishes the old preferences.
TEST_F(SettingsCardTest, TheMenusOfferTheirListsAndSendOnlyAPick) {
    // `pick` indexes the menu's actions, `value` is the number the sent action must carry, and
    // `shown` is the value the menu reports before any publish.
    struct Case {
        QString id, name;
        std::vector<QString> texts;
        qsizetype pick;
        Kind kind;
        std::int64_t value;
        QString shown;
    };
    // Index 2 is the published value in both lists ("250 ml", "60 minutes"). Glass pick 6 is "500
    // ml" and must send 500; interval pick 0 is "30 minutes" and must send 30.
    const Case cases[] = {
        {S::glassId,
         "Glass size",
         {"150 ml", "200 ml", "250 ml", "300 ml", "350 ml", "400 ml", "500 ml"},
         6,
         Kind::glassMilliliters,
         500,
         "250 ml"},
        {S::intervalId,
         "Remind every",
         {"30 minutes", "45 minutes", "60 minutes", "90 minutes", "120 minutes"},
         0,
         Kind::intervalMinutes,
         30,
         "60 minutes"},
    };
    auto host = show();
    EXPECT_TRUE(model.sent.empty()); // nothing on appear
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Cleared for each case, so the size check counts only this menu's sends.
        model.sent.clear();
        QMenu* menu = open(*host, c.id);
        ASSERT_NE(menu, nullptr);
        std::vector<QString> texts;
        QString checked;
        // Collects every action's text in menu order and remembers the checked one. If several
        // were checked, the last would be kept.
        for (QAction* action : menu->actions()) {
            texts.push_back(action->text());
            if (action->isChecked())
                checked = action->text();
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(checked, c.shown);
        menu->actions()[2]->trigger(); // the published value again: nothing
        // The pick is triggered directly rather than clicked. Exactly one send must follow, which
        // proves the earlier trigger of the current value sent nothing.
        menu->actions()[c.pick]->trigger();
        menu->close();
        // Closing the menu and settling the event loop before counting lets any send queued by the
        // trigger arrive.
        settle();
        ASSERT_EQ(model.sent.size(), 1u);
        EXPECT_EQ(model.sent[0].kind(), c.kind);
        EXPECT_EQ(model.sent[0].number(), c.value);

        // Until the model publishes, and after it refuses (publishing nothing new), the menu
        // shows the old value.
        EXPECT_EQ(shownValue(*host, c.name), c.shown);
        model.publish(plainPreferences());
        settle();
        EXPECT_EQ(shownValue(*host, c.name), c.shown);
    }

    // Taken: the menus follow the published preferences.
    auto taken = plainPreferences();
    // Both fields change in one publish, so a single update must move both menus to the picked
    // values.
    taken.glassMilliliters = 500;
    taken.intervalMinutes = 30;
    model.publish(taken);
    settle();
    EXPECT_EQ(shownValue(*host, "Glass size"), "500 ml");
    EXPECT_EQ(shownValue(*host, "Remind every"), "30 minutes");
}

TEST_F(SettingsCardTest, TheLoginSwitchSendsItsNewPositionAndFollowsThePublishedOne) {
    auto host = show();
    // Looks the switch up afresh on each call, because publishing can rebuild the tree. A missing
    // node yields nullopt, which fails both the false and the true comparisons.
    const auto checked = [&] {
        const auto* toggle = accessible(host->accessibleNodes(), "Open at Login");
        return toggle ? toggle->checked : std::nullopt;
    };
    ASSERT_EQ(checked(), false);
    // Drives the switch through its accessible action identity rather than the pointer.
    host->activate(accessible(host->accessibleNodes(), "Open at Login")->actionIdentity);
    settle();
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].kind(), Kind::login);
    // The action carries the new position, on, while the switch itself stays off until the model
    // publishes it.
    EXPECT_TRUE(model.sent[0].isOn());
    EXPECT_EQ(checked(), false); // until the model says so

    auto on = plainPreferences();
    on.opensAtLogin = true;
    model.publish(on);
    settle();
    EXPECT_EQ(checked(), true);
    // The model could not change it after all: the switch goes back.
    model.publish(plainPreferences());
    settle();
    EXPECT_EQ(checked(), false);
}

TEST_F(SettingsCardTest, TheWorkdayFieldsSendThroughTheModel) {
    auto host = show();
    // Day ids are the `dayId` prefix followed by the day number, so the "6" suffix is day 6, and
    // the sent action must carry that same number.
    click(*host, centre(*host, QString::fromLatin1(WorkdayFieldsStyle::dayId) + "6"));
    settle();
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].kind(), Kind::day);
    EXPECT_EQ(model.sent[0].number(), 6);
}

// "Erase data" sends one erase however it is pressed; "Cancel" and Escape send nothing; every
// answer closes the dialog, and "Erase…" asks again.
TEST_F(SettingsCardTest, TheEraseConfirmationSendsExactlyOneEraseOrNothing) {
    auto host = show();
    // Clicks "Erase…", settles, and returns the dialog the host reports, or null if none opened.
    const auto ask = [&] {
        click(*host, centre(*host, QString(S::eraseId)));
        settle();
        return host->openDialog();
    };
    EXPECT_EQ(host->openDialog(), nullptr);

    ui::ConfirmationWindow* box = ask();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Erase glasses and settings?");
    // The title must appear as accessible text inside the content, not only as the window title.
    EXPECT_NE(accessible(box->content().accessibleNodes(), "Erase glasses and settings?"), nullptr);
    press(*box, "Cancel");
    settle();
    EXPECT_EQ(host->openDialog(), nullptr);
    EXPECT_TRUE(model.sent.empty());

    box = ask();
    ASSERT_NE(box, nullptr);
    // Escape is delivered to the confirmation's content rather than to the host window.
    key(box->content(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(host->openDialog(), nullptr);
    EXPECT_TRUE(model.sent.empty());

    box = ask();
    ASSERT_NE(box, nullptr);
    press(*box, "Erase data");
    // A second press on the same box before settling must not add a second erase: `kinds()` must
    // hold exactly one.
    press(*box, "Erase data");
    settle();
    EXPECT_EQ(host->openDialog(), nullptr);
    EXPECT_EQ(model.kinds(), std::vector{Kind::erase});
}

// An open menu and the erase confirmation as the user sees them, in both schemes: only the
// current value marked, the confirmation's title whole.
TEST_F(SettingsCardTest, MenuAndConfirmationPictures) {
    // Each scheme gets its own host and its own reference image, whose name ends in "light" or
    // "dark".
    for (const ui::ColorScheme scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
        const QString suffix = scheme == ui::ColorScheme::light ? "light" : "dark";
        // `shipped(scheme)` uses the application's English texts, so the pictures show the real
        // wording rather than keys.
        auto host = window([this] { return SettingsCard(model); }, shipped(scheme), windowWidth);
        QMenu* menu = open(*host, S::glassId);
        ASSERT_NE(menu, nullptr);
        // `grab()` renders the menu widget alone, so the reference holds only the open menu.
        EXPECT_TRUE(DewlightTest::matchesReference(menu->grab().toImage(), "views/menu-" + suffix));
        menu->close();
        // The menu is closed and settled before the erase click, so only the dialog is open when
        // it is grabbed.
        settle();

        click(*host, centre(*host, QString(S::eraseId)));
        settle();
        ui::ConfirmationWindow* box = host->openDialog();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(DewlightTest::matchesReference(box->grab().toImage(),
                                                   "views/erase-confirmation-" + suffix));
        // Escape closes the dialog before this scheme's host is replaced in the next round.
        key(box->content(), Qt::Key_Escape);
        settle();
    }
}

TEST_F(SettingsCardTest, WhileErasingTheButtonRestsAndSaysSo) {
    for (const bool erasing : {false, true}) {
        SCOPED_TRACE(erasing);
        auto state = plainPreferences();
        state.isErasing = erasing;
        // The layout below is built from the model's current preferences, so publishing first is
        // enough; no window or settling is needed.
        model.publish(state);
        const ui::Layout layout = lay(SettingsCard(model), keyed(), windowWidth);
        const auto tree = ui::accessibilityTree(layout.root());
        const auto* button = accessible(tree, "Erase…");
        ASSERT_NE(button, nullptr);
        // Not erasing: the button is enabled and "Erasing data…" is absent. Erasing: the button is
        // disabled and the text is shown.
        EXPECT_EQ(button->disabled, erasing);
        EXPECT_EQ(findText(layout.root(), "Erasing data…") != nullptr, erasing);
    }
}

TEST_F(SettingsCardTest, TheSectionsComeInOrderAtThePageWidth) {
    const ui::Layout layout = lay(SettingsCard(model), keyed(), windowWidth);
    // The card fills exactly the width it is given.
    EXPECT_DOUBLE_EQ(layout.size().width(), windowWidth);
    // `lastY` starts above any frame, and each text must sit strictly lower than the one before,
    // so a reordering, or two texts on one row, fails.
    double lastY = -1;
    for (const QString text :
         {"Preferences", "General", "Open at Login", "Your workday", "Start", "End", "Days",
          "Keep at least one working day.", "A range, not a goal: 3–5 glasses.", "Reminders",
          "Glass size", "Remind every",
          "At the lower end of the range, the interval doubles. Above the range, reminders stop.",
          "Erase…"}) {
        SCOPED_TRACE(text.toStdString());
        // `findText` gives the first element with that text; a missing text stops the check for
        // this text only.
        const ui::Element* shown = findText(layout.root(), text);
        ASSERT_NE(shown, nullptr);
        EXPECT_GT(shown->frame.y(), lastY);
        lastY = shown->frame.y();
    }
}

TEST_F(SettingsCardTest, ShowsNothingOnceItsModelIsGone) {
    // The model is held in a `unique_ptr` so the test can destroy it while the card built from it
    // stays in the host.
    auto gone = std::make_unique<RecordingViewModel>(RozivPanelState{}, plainPreferences());
    // The card is built once and captured by value, so the rebuild reuses that same card after its
    // model is gone.
    auto host = window([view = SettingsCard(*gone)] { return view; }, keyed(), windowWidth);
    EXPECT_NE(host->layout()->find(QString(S::eraseId)), nullptr);
    gone.reset();
    // After the model is destroyed, the rebuilt layout must hold nothing carrying the erase id.
    host->rebuild();
    EXPECT_EQ(host->layout()->find(QString(S::eraseId)), nullptr);
}

} // namespace
