// The counter: the count, the drop grid, the context line, the three rows and their keys.
#include "ViewsFixture.h"
#include "kit/brand/BrandPalette.h"
#include "platform/runtime/FakeClock.h"
#include "ui/Host.h"
#include "ui/HostContext.h"
#include "ui/TreeQuery.h"
#include "views/MenuView.h"
#include "views/RozivCounter.h"

#include <QRegularExpression>
#include <QScreen>
#include <algorithm>
#include <cmath>

using namespace DewlightViews;
using DewlightTest::RecordingViewModel;
using Kind = RozivViewAction::Kind;

namespace {

const QString nnbsp = QString(QChar(0x202F));
constexpr double contentWidth = 336; // the panel's width within its padding

// Counts the paints of a window.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(int& paints) : paints_(paints) {}
    bool eventFilter(QObject*, QEvent* event) override {
        paints_ += event->type() == QEvent::Paint;
        return false;
    }

private:
    int& paints_;
};

ui::Layout layCounter(const RozivPanelState& state, std::vector<RozivViewAction>* sent = nullptr) {
    const RozivSend send = [sent](const RozivViewAction& action) {
        if (sent)
            sent->push_back(action);
    };
    return ViewsTest::lay(RozivCounter{state, send}, ViewsTest::keyed(), contentWidth);
}

TEST_F(ViewsTest, DropRowsHoldOneDropPerGlassOfTheRangeInRowsOfSix) {
    using Rows = std::vector<std::vector<double>>;
    struct Case {
        const char* what;
        std::int64_t quarters, upper;
        Rows rows;
    };
    const Case cases[] = {
        {"nothing drunk", 0, 5, {{0, 0, 0, 0, 0}}},
        {"a quarter", 1, 5, {{0.25, 0, 0, 0, 0}}},
        {"1¾", 7, 5, {{1, 0.75, 0, 0, 0}}},
        {"exactly full", 20, 5, {{1, 1, 1, 1, 1}}},
        {"beyond the range adds no drop", 40, 3, {{1, 1, 1}}},
        {"a top of 13", 0, 13, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0}}},
        {"a top of 12 fills two rows", 0, 12, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
        {"a top of 0 still shows a drop", 3, 0, {{0.75}}},
        {"a negative top still shows a drop", 0, -2, {{0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dropRows(double(c.quarters), c.upper), c.rows);
    }
}

TEST_F(ViewsTest, CounterShowsTheCountAndLaysTheDropsOutInRows) {
    struct Case {
        std::int64_t quarters, upper;
        QString count;
        std::size_t drops;
    };
    const Case cases[] = {
        {0, 5, "0 glasses", 5},
        {1, 5, "¼ glasses", 5},
        {7, 5, "1¾ glasses", 5},
        {8, 5, "2 glasses", 5},
        {4 * 12'345 + 2, 5, "12,345½ glasses", 5},
        {0, 13, "0 glasses", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count.toStdString());
        auto state = plainState();
        state.quarters = c.quarters;
        state.upperRange = c.upper;
        const ui::Layout layout = layCounter(state);
        EXPECT_EQ(shownTexts(*layout.find(CounterPart::count)), QStringList{c.count});
        ASSERT_NE(layout.find(CounterPart::drop(c.drops - 1)), nullptr);
        EXPECT_EQ(layout.find(CounterPart::drop(c.drops)), nullptr);

        // Six to a row, each row starting under the first drop.
        const QRectF first = layout.frame(CounterPart::drop(0));
        for (std::size_t i = 1; i < c.drops; ++i) {
            const QRectF drop = layout.frame(CounterPart::drop(i));
            const QRectF rowStart = layout.frame(CounterPart::drop(i - i % 6));
            EXPECT_DOUBLE_EQ(drop.top(), rowStart.top()) << i;
            EXPECT_DOUBLE_EQ(rowStart.left(), first.left()) << i;
            if (i % 6 == 0)
                EXPECT_DOUBLE_EQ(drop.top(), layout.frame(CounterPart::drop(i - 6)).bottom() + 8);
            else
                EXPECT_DOUBLE_EQ(drop.left(), layout.frame(CounterPart::drop(i - 1)).right() + 8);
        }

        // The grid is read as one element named by the count.
        const auto tree = ui::accessibilityTree(layout.root());
        const QString drops = layout.find(CounterPart::drops)->identity;
        const ui::AccessibleNode* grid = ui::firstAccessible(
            tree, [&](const ui::AccessibleNode& n) { return ui::isWithin(n.identity, drops); });
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->label, c.count);
        EXPECT_TRUE(grid->children.empty());
    }
}

TEST_F(ViewsTest, WhileTheCountMovesAssistiveTechnologyIsToldOnlyTheNewCount) {
    DewlightPlatform::FakeClock clock;
    ui::Environment env = keyed();
    env.host = std::make_shared<ui::HostContext>(nullptr, clock);
    auto state = plainState();
    const auto layAt = [&](std::int64_t quarters) {
        state.quarters = quarters;
        return lay(RozivCounter{state, [](const RozivViewAction&) {}}, env, contentWidth);
    };
    // An erase on another computer: from 109 quarters to none.
    layAt(109);
    clock.advance(0.1);
    const ui::Layout moving = layAt(0);
    ASSERT_NE(shownTexts(*moving.find(CounterPart::count)), QStringList{"0 glasses"})
        << "the count on screen still moves";

    // One element tells the count, the grid, and it tells the new one; the moving text is not
    // read at all.
    const auto tree = ui::accessibilityTree(moving.root());
    static const QRegularExpression count(QStringLiteral("^[\\d¼½¾]+ glasses$"));
    QStringList counts;
    QString reader;
    ui::firstAccessible(tree, [&](const ui::AccessibleNode& n) {
        if (count.match(n.label).hasMatch()) {
            counts << n.label;
            reader = n.identity;
        }
        return false;
    });
    EXPECT_EQ(counts, QStringList{"0 glasses"});
    EXPECT_TRUE(ui::isWithin(reader, moving.find(CounterPart::drops)->identity))
        << reader.toStdString();
}

TEST_F(ViewsTest, DropShowsItsFillFromTheBottom) {
    // The filled drop is solid where the outline is hollow: its middle tells them apart.
    const ui::Environment env = keyed();
    const double side = ui::Layout(RozivDrop{0}, env, {}).size().height();
    const auto ink = [&](double fill, double fromTop) {
        const QImage image = ui::render(RozivDrop{fill}, env, side, 2);
        return strongest(image, QRectF(side / 2 - 1, side * fromTop - 1, 2, 2)).alpha();
    };
    EXPECT_LT(ink(0, 0.7), 40);
    EXPECT_GT(ink(1, 0.7), 120);
    EXPECT_LT(ink(1, 0.7) - ink(0.5, 0.8), 20); // below the half line: filled
    EXPECT_LT(ink(0.5, 0.4), 40);               // above it: hollow
    EXPECT_GT(ink(0.25, 0.88), 120);
    EXPECT_LT(ink(0.25, 0.65), 40);
}

TEST_F(ViewsTest, ContextLineShowsTheMomentFirstThenWhyCountingRestsThenTheRange) {
    const RozivPanelStatus outside = RozivPanelStatus::outside(at(9, 0, 26));
    struct Case {
        const char* what;
        RozivPanelStatus status;
        std::optional<RozivMoment> moment;
        std::int64_t lower, upper;
        QString shown;
    };
    const Case cases[] = {
        {"the range", plainState().status, std::nullopt, 3, 5, "A range, not a goal: 3–5 glasses."},
        {"a range of one glass", RozivPanelStatus::off(), std::nullopt, 1, 1,
         "A range, not a goal: 1 glass."},
        {"digits without grouping", RozivPanelStatus::preparing(), std::nullopt, 11, 1600,
         "A range, not a goal: 11–1600 glasses."},
        {"outside the working day", outside, std::nullopt, 3, 5,
         "Counting starts over at Mon 9:00" + nnbsp + "AM"},
        {"enough", RozivPanelStatus::enough(), std::nullopt, 3, 5,
         "Let thirst guide you now. Reminders stop until the next workday."},
        {"four sips", plainState().status, RozivMoment::fourSips, 3, 5, "4 sips = 1 glass"},
        {"a moment wins over enough", RozivPanelStatus::enough(), RozivMoment::aboveRange, 3, 5,
         "That is enough for today. Let thirst guide you now."},
        {"a moment wins over outside", outside, RozivMoment::threeGlassesInHour, 3, 5,
         "Three glasses in an hour. Take your time."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = plainState();
        state.status = c.status;
        state.moment = c.moment;
        state.lowerRange = c.lower;
        state.upperRange = c.upper;
        const ui::Layout layout = layCounter(state);
        const auto lines = texts(*layout.find(CounterPart::context));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]->text, c.shown);
        // A moment stands out in the semibold role and the default colour; the rest is muted.
        EXPECT_EQ(lines[0]->font.weight(), c.moment ? QFont::DemiBold : QFont::Normal);
        EXPECT_EQ(lines[0]->env().foreground == KestraUI::BrandPalette::muted, !c.moment);
    }
}

TEST_F(ViewsTest, OnlyTheRowOfTheUndoGroupsKindCarriesTheBadge) {
    struct Case {
        const char* what;
        std::optional<RozivUndoState> undo;
        std::int64_t grouped;
        std::optional<QString> glassBadge, sipBadge;
        QString undoTitle;
    };
    const Case cases[] = {
        {"three sips", RozivUndoState{RozivUndoState::Drink::sip, 3, at(14, 0)}, 3, std::nullopt,
         "+3", "Undo 3 sips from 2:00" + nnbsp + "PM"},
        {"two glasses", RozivUndoState{RozivUndoState::Drink::glass, 2, at(9, 41)}, 2, "+2",
         std::nullopt, "Undo 2 glasses from 9:41" + nnbsp + "AM"},
        {"a group without fresh feedback",
         RozivUndoState{RozivUndoState::Drink::glass, 1, at(8, 5)}, 0, std::nullopt, std::nullopt,
         "Undo 1 glasses from 8:05" + nnbsp + "AM"},
        {"no group", std::nullopt, 0, std::nullopt, std::nullopt, "No entry to undo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = plainState();
        state.undo = c.undo;
        state.groupedAddition = c.grouped;
        const ui::Layout layout = layCounter(state);
        const auto tree = ui::accessibilityTree(layout.root());
        const auto check = [&](const QString& id, const QString& title,
                               const std::optional<QString>& badge) {
            SCOPED_TRACE(title.toStdString());
            QStringList expected{title};
            if (badge)
                expected << *badge;
            const QStringList shown = shownTexts(*layout.find(id));
            EXPECT_EQ(shown.mid(0, expected.size()), expected);
            const ui::AccessibleNode* row = accessible(tree, badge ? title + ", " + *badge : title);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->value, badge ? QString("%1 grouped entries").arg(badge->mid(1)) : "");
        };
        check(CounterPart::glass, "A glass", c.glassBadge);
        check(CounterPart::sip, "A sip", c.sipBadge);
        EXPECT_EQ(shownTexts(*layout.find(CounterPart::undo)).first(), c.undoTitle);
        EXPECT_EQ(accessible(tree, c.undoTitle)->disabled, !c.undo);
    }
}

TEST_F(ViewsTest, GlassRowIsSuggestedWithItsHintOnlyWhenTheModelSaysSo) {
    for (const bool highlighted : {false, true}) {
        SCOPED_TRACE(highlighted);
        auto state = plainState();
        state.highlightsGlass = highlighted;
        const auto tree = ui::accessibilityTree(layCounter(state).root());
        EXPECT_EQ(accessible(tree, "A glass")->hint, highlighted ? "A good time for a glass" : "");
        EXPECT_EQ(accessible(tree, "A sip")->hint, "");
    }
}

// The keys work in the panel's window, through MenuView over a model, and only while their rows
// are enabled; so do clicks on the rows.
TEST_F(ViewsTest, CounterKeysAndClicksSendTheirActionsOnlyWhileEnabled) {
    struct Case {
        const char* what;
        bool canRecord;
        bool withUndo;
        std::vector<Kind> sent;
    };
    const Case cases[] = {
        {"everything enabled", true, true, {Kind::drinkGlass, Kind::drinkSip, Kind::undo}},
        {"nothing to undo", true, false, {Kind::drinkGlass, Kind::drinkSip}},
        {"recording refused", false, true, {Kind::undo}},
        {"nothing enabled", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = plainState();
        state.canRecord = c.canRecord;
        if (c.withUndo)
            state.undo = RozivUndoState{RozivUndoState::Drink::glass, 1, at(13, 0)};
        RecordingViewModel model(state);
        auto host = window([&] { return MenuView(model); }, keyed());

        key(*host, Qt::Key_G);
        key(*host, Qt::Key_S);
        key(*host, Qt::Key_Z, Qt::ControlModifier);
        key(*host, Qt::Key_Z); // the undo key needs Ctrl
        key(*host, Qt::Key_G, Qt::ControlModifier);
        settle();
        EXPECT_EQ(model.kinds(), c.sent);

        model.sent.clear();
        for (const QString& id : {CounterPart::glass, CounterPart::sip, CounterPart::undo})
            click(*host, host->layout()->frame(id).topLeft() + QPointF(40, 12));
        settle();
        EXPECT_EQ(model.kinds(), c.sent);
    }
}

TEST_F(ViewsTest, KeyCapsFadeWithTheirRows) {
    // The caps' ink, with their rows enabled and disabled.
    const auto ink = [](bool enabled) {
        auto state = plainState();
        state.canRecord = enabled;
        if (enabled)
            state.undo = RozivUndoState{RozivUndoState::Drink::sip, 1, at(13, 0)};
        const RozivCounter counter{state, [](const RozivViewAction&) {}};
        const ui::Layout layout = ViewsTest::lay(counter, keyed(), contentWidth);
        const QImage image = ui::render(counter, keyed(), contentWidth, 1);
        std::vector<int> alphas;
        for (const QString cap : {"G", "S", "Ctrl", "Z"}) {
            const ui::Element* shown = findText(layout.root(), cap);
            alphas.push_back(shown ? strongest(image, shown->frame).alpha() : -1);
        }
        return alphas;
    };
    const auto enabled = ink(true), disabled = ink(false);
    for (std::size_t i = 0; i < enabled.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(enabled[i], 200);
        EXPECT_LT(disabled[i], enabled[i] * 0.6);
    }
}

// While the drops fill, a frame is drawn only where they show more: a step of the count that
// moves no drop's fill by a whole pixel would wake the process for a picture already shown.
// The last frame, at rest, may show what the one before did: the count came to its target there
// before the end of its curve, and the pass over the tree runs once it rests.
TEST_F(ViewsTest, EveryFrameOfTheDropsFillingShowsSomethingNew) {
    auto state = plainState();
    state.quarters = 6; // the drops fill from 1½ glasses to 2½
    RecordingViewModel model(state);
    ui::Host host([&] { return MenuView(model); }, shipped(), clock);
    host.resize(
        int(panelWidth),
        int(std::ceil(ui::Layout(MenuView(model), shipped(), {panelWidth, {}}).size().height())));
    host.show();
    settle();
    int paints = 0;
    const auto onScreen = [&] { return host.screen()->grabWindow(host.winId()).toImage(); };
    PaintCounter counter(paints);
    host.installEventFilter(&counter);
    state.quarters += 4;
    state.feedbackRevision += 1;
    model.publish(state);
    settle();
    QImage last = onScreen();
    int seen = paints;
    std::vector<bool> same; // for each frame drawn, whether it showed what the last one did
    // Steps shorter than a frame, so that every frame drawn is looked at.
    for (int step = 0; step < 300; ++step) {
        clock.advance(0.004);
        if (paints == seen)
            continue;
        seen = paints;
        const QImage shown = onScreen();
        same.push_back(shown == last);
        last = shown;
    }
    ASSERT_GT(same.size(), 10u);
    EXPECT_EQ(std::count(same.begin(), same.end() - 1, true), 0);
}

// The window's context holds the count's animation and what rounds it on the way: nothing the
// counter hands it may hold the context in turn, or a closed panel's state is never freed.
TEST_F(ViewsTest, AClosedPanelFreesItsStateAfterTheCountMoved) {
    auto state = plainState();
    RecordingViewModel model(state);
    std::weak_ptr<ui::HostContext> context;
    {
        ui::Host host(
            [&] {
                return ui::withEnvironment([&](const ui::Environment& env) {
                    context = env.host;
                    return ui::Node(MenuView(model));
                });
            },
            shipped(), clock);
        host.resize(int(panelWidth), 600);
        host.show();
        settle();
        state.quarters += 4;
        model.publish(state);
        settle();
        clock.advance(0.1);
    }
    EXPECT_TRUE(context.expired());
}

} // namespace
