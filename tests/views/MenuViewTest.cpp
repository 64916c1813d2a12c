// The menu panel: what it hands the panel frame for each state, and how it follows its model.
#include "views/MenuView.h"

#include "ViewsFixture.h"
#include "kit/brand/KestraFont.h"
#include "kit/panel/UpdateCard.h"
#include "platform/calendar/Calendar.h"
#include "tests/support/FakeUpdateNotifier.h"
#include "tests/support/PictureReference.h"
#include "ui/HostWidgets.h"
#include "ui/TreeQuery.h"
#include "views/RozivCounter.h"
#include "views/RozivSnapshotModel.h"

#include <QHelpEvent>

using namespace DewlightViews;
using DewlightTest::RecordingViewModel;
namespace PanelPart = KestraUI::PanelPart;
using KestraUI::PanelStatus;
using Kind = RozivViewAction::Kind;

namespace {

// The expected times in the status cases join the clock time and AM or PM with this character, so
// a plain space there would fail the argument comparison.
const QString nnbsp = QString(QChar(0x202F));

// Builds the panel description straight from a state, with no window, so a test can read its
// fields and call its callbacks directly.
class MenuViewTest : public ViewsTest {
protected:
    // The sink keeps only each action's kind, so a test can check which actions fired and in what
    // order but not their numbers or on/off values. The sink adds to the shared sent list on every
    // call, so a test that builds panels in a loop must clear it between rounds.
    KestraUI::KestraPanel panelFor(const RozivPanelState& state) {
        return menuPanel(
            state, [this](const RozivViewAction& a) { sent.push_back(a.kind()); }, format);
    }

    // The calendar is declared before format on purpose: members are built in declaration order,
    // and format is built from calendar. Swapping the two lines would hand format a calendar that
    // is not built yet.
    const DewlightPlatform::Calendar calendar = DewlightPlatform::Calendar::gregorian(zone);
    const RozivFormat format{QLocale(QLocale::English, QLocale::UnitedStates), calendar};
    std::vector<Kind> sent;
};

// Each status gives its own key, arguments and dot. For example, scheduled(at(14, 5)) shows "Next
// reminder at %@" with "2:05 PM" in US English and a working dot.
TEST_F(MenuViewTest, StatusLineAndDotFollowTheStatus) {
    using S = RozivPanelStatus;
    struct Case {
        RozivPanelStatus status;
        QString key;
        std::vector<ui::TextArgument> arguments;
        PanelStatus dot;
    };
    const Case cases[] = {
        {S::scheduled(at(14, 5)),
         "Next reminder at %@",
         {"2:05" + nnbsp + "PM"},
         PanelStatus::working},
        {S::snoozed(at(15, 30)), "Snoozed until %@", {"3:30" + nnbsp + "PM"}, PanelStatus::working},
        {S::outside(at(9, 0, 26)),
         "Next workday: %@",
         {"Mon 9:00" + nnbsp + "AM"},
         PanelStatus::off},
        {S::off(), "Off: no reminders, counting goes on", {}, PanelStatus::off},
        {S::enough(), "That is enough for today", {}, PanelStatus::off},
        // Nothing failed, but the reminders are not ready yet.
        {S::preparing(), "Preparing reminders…", {}, PanelStatus::attention},
        {S::permission(), "Notifications are off", {}, PanelStatus::attention},
        {S::failed(), "Reminders need attention", {}, PanelStatus::attention},
    };
    for (const Case& c : cases) {
        // Tracing by the key names the failing status, since every case has a different key.
        SCOPED_TRACE(c.key.toStdString());
        // A fresh plain state each round, so only the status differs between cases.
        auto state = plainState();
        state.status = c.status;
        const auto panel = panelFor(state);
        // The untranslated key and its arguments are checked separately, so the test does not
        // depend on how the text is filled in.
        EXPECT_EQ(panel.status.key(), c.key);
        EXPECT_EQ(panel.status.arguments(), c.arguments);
        EXPECT_EQ(panel.dot, KestraUI::KestraPanel::Dot(c.dot));
    }
}

// Only the available state names iCloud as the data's home and shows the icloud symbol. The other
// three states say the data stays on this Mac and show internaldrive.
TEST_F(MenuViewTest, PrivacyLineSaysWhereTheDataLives) {
    struct Case {
        RozivCloudState cloud;
        QString text;
        QString symbol;
    };
    const Case cases[] = {
        {RozivCloudState::syncing, "Your data stays on this Mac while iCloud connects.",
         "internaldrive"},
        {RozivCloudState::available, "Your glasses and settings stay in your iCloud.", "icloud"},
        {RozivCloudState::localOnly, "Without iCloud, your data stays on this Mac.",
         "internaldrive"},
        {RozivCloudState::failed, "Your data stays on this Mac. iCloud needs attention.",
         "internaldrive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol.toStdString());
        auto state = plainState();
        state.cloud = c.cloud;
        const auto panel = panelFor(state);
        EXPECT_EQ(panel.privacy.key(), c.text);
        EXPECT_EQ(panel.privacySymbol.name(), c.symbol);
    }
}

TEST_F(MenuViewTest, ControlsOnlySendTheirActions) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        // sent is a fixture member and lives through both rounds, so it is emptied before each
        // one.
        sent.clear();
        auto state = plainState();
        state.remindersEnabled = on;
        const auto panel = panelFor(state);
        EXPECT_EQ(panel.isOn.get(), on);
        EXPECT_TRUE(panel.isSwitchEnabled);
        // The plain panel wires none of the optional hooks: no login-item refresh, footer action
        // or preferences-focus callback.
        EXPECT_EQ(panel.refreshLoginItemOnAppear, nullptr);
        EXPECT_FALSE(panel.footerAction);
        EXPECT_FALSE(panel.preferencesFocusChanged);
        // Setting the switch only sends reminders(!on). The binding still reads the state the
        // panel was built from, so it keeps showing `on` until a new state is published.
        panel.isOn.set(!on);
        EXPECT_EQ(panel.isOn.get(), on); // the switch shows what the model publishes
        panel.showGuide();
        panel.showPreferences();
        // Each control sends exactly one action, in call order: the switch sends reminders, the
        // guide sends openWelcome and the gear sends openPreferences.
        EXPECT_EQ(sent, (std::vector{Kind::reminders, Kind::openWelcome, Kind::openPreferences}));
    }
}

// The switch in the window: turning it sends reminders(false) and nothing else; it moves when the
// model publishes the new state, with the status line.
TEST_F(MenuViewTest, SwitchFollowsThePublishedState) {
    RecordingViewModel model(plainState());
    auto host = window([&] { return MenuView(model); }, keyed());
    // Reads the first toggle in the accessibility tree. It returns nullopt when there is none, so
    // the comparison with true also fails if the switch is missing.
    const auto checked = [&] {
        const ui::AccessibleNode* toggle =
            ui::firstAccessible(host->accessibleNodes(), [](const ui::AccessibleNode& node) {
                return node.role == ui::AccessibleNode::Role::toggle;
            });
        return toggle ? toggle->checked : std::nullopt;
    };
    ASSERT_EQ(checked(), true);

    // The click sends reminders with isOn false, yet the switch stays checked: it moves only when
    // the model publishes.
    click(*host, centre(*host, PanelPart::onOff));
    settle();
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].kind(), Kind::reminders);
    EXPECT_FALSE(model.sent[0].isOn());
    EXPECT_EQ(checked(), true);

    auto off = plainState();
    off.remindersEnabled = false;
    off.status = RozivPanelStatus::off();
    // Publishing the off state turns the switch off and changes the status line, both on the same
    // settle.
    model.publish(off);
    settle();
    EXPECT_EQ(checked(), false);
    EXPECT_NE(findText(host->layout()->root(), "Off: no reminders, counting goes on"), nullptr);
}

TEST_F(MenuViewTest, FooterButtonsOpenTheGuideAndThePreferences) {
    RecordingViewModel model(plainState());
    auto host = window([&] { return MenuView(model); }, keyed());
    click(*host, centre(*host, PanelPart::guide));
    click(*host, centre(*host, PanelPart::preferences));
    // The Ctrl+Comma shortcut sends the same action as the gear click, so openPreferences is
    // expected twice.
    key(*host, Qt::Key_Comma, Qt::ControlModifier);
    settle();
    EXPECT_EQ(model.kinds(),
              (std::vector{Kind::openWelcome, Kind::openPreferences, Kind::openPreferences}));
}

// The panel hides as the preferences open, with the pointer still on the gear and no Leave to
// follow: shown again, it shows the gear at rest.
TEST_F(MenuViewTest, TheGearClickedIsAtRestWhenThePanelComesBack) {
    RecordingViewModel model(plainState());
    auto host = window([&] { return MenuView(model); }, keyed());
    const QPointF gear = centre(*host, PanelPart::preferences);
    // The gear's frame is rounded out to whole pixels. Each grab covers the same area, so the
    // pictures can be compared.
    const QRect around = frame(*host, PanelPart::preferences).toAlignedRect();
    const QImage rest = host->grab(around).toImage();
    move(*host, gear);
    settle();
    // If hovering changed nothing, the final comparison would pass without proving the hover was
    // cleared.
    ASSERT_TRUE(host->grab(around).toImage() != rest) << "the hover shows";
    click(*host, gear);
    // The panel hides with the pointer still over the gear and no Leave event sent. The picture
    // after show must match the one taken before the hover.
    host->hide();
    settle();
    host->show();
    settle();
    EXPECT_EQ(model.kinds(), std::vector{Kind::openPreferences});
    EXPECT_TRUE(host->grab(around).toImage() == rest) << "the gear still shows hovered";
}

// A tooltip as the user sees it, in both schemes: drawn like the menus, on their ground and
// edge, in the window's font and scheme.
TEST_F(MenuViewTest, TooltipPictures) {
    RecordingViewModel model(plainState());
    for (const ui::ColorScheme scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
        const QString suffix = scheme == ui::ColorScheme::light ? "light" : "dark";
        auto host = window([&] { return MenuView(model); }, shipped(scheme));
        const QPoint gear = centre(*host, PanelPart::preferences).toPoint();
        move(*host, gear);
        // The ToolTip help event is sent directly at the gear's point, so the tooltip opens
        // without waiting for the hover delay.
        QHelpEvent rest(QEvent::ToolTip, gear, host->mapToGlobal(gear));
        QCoreApplication::sendEvent(host.get(), &rest);
        ASSERT_NE(host->toolTip(), nullptr);
        EXPECT_TRUE(DewlightTest::matchesReference(host->toolTip()->grab().toImage(),
                                                   "views/tooltip-" + suffix));
    }
}

TEST_F(MenuViewTest, InstallsTheUpdateNotifierItIsGiven) {
    RecordingViewModel model(plainState());
    FakeUpdateNotifier notifier;
    notifier.publish(KestraUI::AvailableUpdate{"1.4", QUrl("https://example.org/d/")});

    // When given a notifier that has an update, the panel shows the update card and asks for
    // updates once as it appears.
    auto offered = window([&] { return MenuView(model, &notifier); }, keyed());
    EXPECT_FALSE(offered->layout()->frame(PanelPart::updateCard).isEmpty());
    EXPECT_EQ(notifier.checks, 1); // the panel asks on appear

    // Given none, as in snapshot mode, it installs none: a notifier set around the view does
    // not reach the panel, which shows no card and asks nothing.
    RozivSnapshotModel snapshot({QStringLiteral("dewlight")}, calendar);
    // A notifier set only in the environment around the view is ignored: no card appears, and
    // checks stays at 1 from the first window.
    auto plain = window(
        [&] {
            return MenuView(snapshot).environment(KestraUI::UpdateNotifierKey,
                                                  QPointer<KestraUI::UpdateNotifier>(&notifier));
        },
        keyed());
    EXPECT_TRUE(plain->layout()->frame(PanelPart::updateCard).isEmpty());
    EXPECT_EQ(notifier.checks, 1);
}

TEST_F(MenuViewTest, EverythingInsideDefaultsToTheDetailRole) {
    RecordingViewModel model(plainState());
    const ui::Layout layout = lay(MenuView(model), keyed());
    // Text inside the panel's content gets the detail font unless a view sets another.
    EXPECT_EQ(layout.find(PanelPart::content)->env().font, font(KestraUI::KestraFont::detail));
}

// A screen too short for the whole panel (1366 x 768 at 1.5 leaves it 111 px short): header and
// footer stay whole, the middle scrolls, and Tab reaches every control, each brought into sight.
TEST_F(MenuViewTest, OnAShortScreenTheMiddleScrollsAndTabReachesEveryControl) {
    auto state = plainState();
    // The permission notice makes the panel its tallest. Shrinking it by 111 px then forces the
    // middle to scroll.
    state.permission = RozivPermissionState::notAsked; // the notice makes the panel its tallest
    state.status = RozivPanelStatus::permission();
    RecordingViewModel model(state);
    auto host = window([&] { return MenuView(model); }, keyed());
    const int tall = host->height();
    host->resize(host->width(), tall - 111);
    settle();
    const QRectF shown = host->rect();
    // The header, footer and their controls must stay fully inside the shortened window.
    for (const QString& part : {PanelPart::onOff, PanelPart::preferences, PanelPart::guide,
                                PanelPart::quit, PanelPart::header, PanelPart::footer}) {
        SCOPED_TRACE(part.toStdString());
        EXPECT_TRUE(shown.contains(frame(*host, part)));
    }
    const QRectF middle = frame(*host, PanelPart::middle);
    // A middle shorter than its content shows that the middle scrolls rather than clipping the
    // header or footer.
    EXPECT_LT(middle.height(), frame(*host, PanelPart::content).height());

    // One round of Tab: every control takes the focus where it can be seen.
    QStringList reached;
    key(*host, Qt::Key_Tab);
    settle();
    const QString first = host->focusedIdentity();
    ASSERT_FALSE(first.isEmpty());
    // The loop runs until the focus comes back to the first control. It stops at 40 stops so a
    // focus that never cycles cannot loop forever.
    do {
        const QString focused = host->focusedIdentity();
        reached << focused;
        const ui::Element* element = ui::findIdentity(host->layout()->root(), focused);
        ASSERT_NE(element, nullptr);
        // A control inside the middle must lie within the middle's visible frame, which is
        // stricter than the window's. Other controls only need to lie within the window.
        const QRectF area = ui::isWithin(focused, host->layout()->find(PanelPart::middle)->identity)
                                ? middle
                                : shown;
        EXPECT_TRUE(area.contains(element->frame)) << focused.toStdString() << " out of sight";
        key(*host, Qt::Key_Tab);
        settle();
    } while (host->focusedIdentity() != first && reached.size() < 40);
    // A part counts as reached if the focus landed on it or on anything inside it. That is how
    // content is reached, through its rows.
    const auto reachedPart = [&](const QString& part) {
        const QString ancestor = host->layout()->find(part)->identity;
        return std::any_of(reached.begin(), reached.end(), [&](const QString& focused) {
            return focused == ancestor || ui::isWithin(focused, ancestor);
        });
    };
    for (const QString& part : {PanelPart::onOff, PanelPart::preferences, PanelPart::guide,
                                PanelPart::quit, PanelPart::content})
        EXPECT_TRUE(reachedPart(part)) << part.toStdString();
}

TEST_F(MenuViewTest, ShowsNothingOnceItsModelIsGone) {
    auto model = std::make_unique<RecordingViewModel>(plainState());
    // The lambda captures its own copy of the view, so the view outlives the model reset below.
    // Rebuilding then shows whether the view still builds a panel without a model.
    auto host = window([&, view = MenuView(*model)] { return view; }, keyed());
    EXPECT_GT(host->layout()->size().height(), 0);
    model.reset();
    host->rebuild();
    // With its model gone, the view builds no panel parts, so no header is found.
    EXPECT_EQ(host->layout()->find(PanelPart::header), nullptr);
}

} // namespace
