// The kit's views in a window: hover, layout reports, the login switch and the choice menu.
#include "KitFixture.h"
#include "kit/panel/Keys.h"
#include "kit/panel/PanelActionRow.h"
#include "kit/panel/Rows.h"
#include "platform/login/LocalLoginService.h"
#include "ui/TreeQuery.h"

#include <QAction>
#include <QMenu>

using namespace DewlightPlatform;
using namespace KestraUI;

namespace {

// The brand for the hosted rows, with neither optional colour set.
const KestraBrand brand{QStringLiteral("Dewlight"), QColor(10, 158, 194),
                        KestraBrand::Connection::offline, std::nullopt, std::nullopt};

// The colour the window shows at `point`.
QColor shown(ui::Host& host, QPointF point) {
    // Each call grabs the whole window again, and the point is rounded to a whole pixel.
    return host.grab().toImage().pixelColor(point.toPoint());
}

TEST_F(KitTest, TheRowFollowsThePointerUnlessTheCallerDecides) {
    const struct {
        const char* name;
        std::optional<bool> hovered;
        // What the row should show with the pointer over it and with the pointer away: an empty
        // hovered follows the pointer, and false or true holds the row unlit or lit.
        bool litUnderPointer, litAway;
    } cases[] = {
        {"own tracking", std::nullopt, true, false},
        {"held off", false, false, false},
        {"held on", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = makeHost(
            [&] {
                // The zero spacer below the row, with no spacing, keeps the row at the top and
                // leaves window background at y = 70.
                return ui::vstack({ui::Node(PanelActionRow{.title = "A glass",
                                                           .symbol = "drop.fill",
                                                           .brand = brand,
                                                           .hovered = c.hovered,
                                                           .perform = [] {}})
                                       .id("row"),
                                   ui::spacer(0)},
                                  ui::HorizontalAlignment::leading, 0);
            },
            {300, 80});
        const QPointF inside(290, frame(*host, u"row").center().y()); // clear of the title
        const QColor rest = shown(*host, {290, 70});                  // below the row
        move(*host, inside);
        settle();
        // Lit means the colour under the pointer differs from the background sampled beneath the
        // row.
        EXPECT_EQ(shown(*host, inside) != rest, c.litUnderPointer);
        move(*host, {290, 70});
        settle();
        EXPECT_EQ(shown(*host, inside) != rest, c.litAway);
    }
}

TEST_F(KitTest, ARowWithAReportSaysWhereItsPartsLieInTheRow) {
    std::map<PanelActionRowPart, QRectF> parts;
    int reports = 0;
    auto host = makeHost([&] {
        PanelActionRow row{.title = "A sip",
                           .symbol = "drop.halffull",
                           .brand = brand,
                           .perform = [] {},
                           .trailing = KeyCaps({"S"})};
        // The callback records the last frame for each part and counts every report.
        row.onLayout = [&](PanelActionRowPart part, QRectF frame) {
            parts[part] = frame;
            ++reports;
        };
        return ui::Node(row).padding(20).id("padded");
    });
    // The four parts are action, icon, text and shortcut.
    ASSERT_EQ(parts.size(), 4u);
    const QRectF action = parts[PanelActionRowPart::action];
    // The 20 of padding around the row does not shift the action's frame.
    EXPECT_EQ(action.topLeft(), QPointF(0, 0)); // the row's own space, not the window's
    EXPECT_GE(action.height(), 36);
    EXPECT_EQ(parts[PanelActionRowPart::icon].left(), 8);
    EXPECT_EQ(parts[PanelActionRowPart::icon].width(), 20);
    // The text starts after the 8 inset, the 20-wide icon and 12 of spacing.
    EXPECT_EQ(parts[PanelActionRowPart::text].left(), 8 + 20 + 12);
    // The x reads as the window's 320 less 40 of padding on both sides, less the 20-wide cap.
    EXPECT_EQ(parts[PanelActionRowPart::shortcut], QRectF(320 - 40 - 20, 8, 20, 20));
    const int before = reports;
    host->rebuild();
    // Rebuilding with nothing moved sends no further reports, so reports come only when a frame
    // changes.
    EXPECT_EQ(reports, before); // nothing moved, nothing reported
}

TEST_F(KitTest, TheLoginSwitchShowsWhatTheItemReadsBack) {
    auto owned = std::make_unique<LocalLoginService>();
    LocalLoginService* service = owned.get();
    // Every registration attempt fails while this is set.
    service->registerFailure = "read-only folder";
    LoginItem item(std::move(owned));
    auto host = makeHost([&] { return OpenAtLoginRow(Qt::blue, item); });
    // The toggle is looked up again on each call, because the accessible nodes are replaced as the
    // window rebuilds; a default node is returned after the failure is recorded.
    const auto toggle = [&] {
        for (const auto& node : host->accessibleNodes())
            if (node.role == ui::AccessibleNode::Role::toggle)
                return node;
        ADD_FAILURE();
        return ui::AccessibleNode();
    };
    click(*host, toggle().frame.center());
    settle();
    // The click did reach the service, but the switch stays off because registration failed.
    EXPECT_EQ(service->registerCalls, 1);
    EXPECT_EQ(toggle().checked, false);

    service->registerFailure.reset();
    click(*host, toggle().frame.center());
    settle();
    // Once registration succeeds, the switch shows on.
    EXPECT_EQ(toggle().checked, true);

    service->current = LoginItemStatus::notRegistered; // removed outside, then read again
    // refresh reads the status again, and the switch follows a change made outside the row.
    item.refresh();
    settle();
    EXPECT_EQ(toggle().checked, false);
}

TEST_F(KitTest, AChoiceMenuNamesItsSelectionAndWritesTheChoice) {
    int glass = 275; // not among the options
    const std::vector<int> options = {200, 250, 300};
    // The value is formatted as a long long in the label's "%lld" pattern.
    auto label = [](const int& ml) { return Text("%lld ml", {(long long)ml}); };
    auto host = makeHost([&] {
        return ChoiceMenu<int>(ui::Binding<int>([&] { return glass; }, [&](int v) { glass = v; }),
                               options, label)
            .id("menu");
    });
    // A value that is not among the options is still shown through the label.
    EXPECT_NE(findText(host->layout()->root(), "275 ml"), nullptr);
    click(*host, centre(*host, u"menu"));
    QMenu* menu = host->openMenu();
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << action->text();
    // The menu lists the options in the order given, each through the label.
    EXPECT_EQ(entries, (QStringList{"200 ml", "250 ml", "300 ml"}));
    menu->actions()[2]->trigger();
    menu->close();
    settle();
    // Picking the third entry writes 300 through the binding's setter.
    EXPECT_EQ(glass, 300);
    // The shown value is read from the binding only when the view is built again.
    host->rebuild(); // as the model's next state does
    EXPECT_NE(findText(host->layout()->root(), "300 ml"), nullptr);

    auto empty = makeHost(
        [&] { return ChoiceMenu<int>(ui::Binding<int>::constant(250), {}, label).id("menu"); });
    EXPECT_NE(findText(empty->layout()->root(), "250 ml"), nullptr);
    click(*empty, centre(*empty, u"menu"));
    ASSERT_NE(empty->openMenu(), nullptr);
    EXPECT_TRUE(empty->openMenu()->actions().isEmpty());
    empty->openMenu()->close();
    settle();
}

} // namespace
