// Rebuilds matched by identity: what survives, what appears and disappears, what changed.
#include "HostFixture.h"
#include "ui/Controls.h"
#include "ui/NodeImpl.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <cmath>

using namespace ui;

namespace {

TEST_F(HostTest, HoverAndFocusSurviveARebuildThatChangesUnrelatedText) {
    QString status = "Working";
    std::vector<bool> hovers;
    auto host = makeHost([&] {
        return vstack({verbatim(status), button(verbatim("Preferences"), [] {})
                                             .onHover([&](bool on) { hovers.push_back(on); })
                                             .id("prefs")},
                      HorizontalAlignment::leading);
    });
    move(*host, centre(*host, u"prefs"));
    key(*host, Qt::Key_Tab);
    const QString focused = host->focusedIdentity();
    ASSERT_FALSE(focused.isEmpty());

    status = "Paused";
    host->rebuild();
    host->rebuild();
    EXPECT_EQ(host->focusedIdentity(), focused);
    EXPECT_EQ(hovers, (std::vector<bool>{true}));
}

// A hovered element that leaves the tree is not told the hover ended, then or later: its handler
// belongs to a view that is gone. One that stays is told as the pointer leaves it.
TEST_F(HostTest, AHoveredElementThatLeavesTheTreeHearsNoMore) {
    bool shown = true;
    std::vector<bool> gone, stays;
    auto host = makeHost([&] {
        const auto row = [](std::vector<bool>& reports, const char* id) {
            return fill(Shape::rectangle(), Color::black())
                .frame(60, 40)
                .onHover([&reports](bool on) { reports.push_back(on); })
                .id(id);
        };
        // In its place, a plain element of its size: nothing else moves under the pointer.
        return vstack(
            {row(stays, "stays"),
             shown ? row(gone, "gone") : fill(Shape::rectangle(), Color::black()).frame(60, 40)});
    });
    const QPointF over = centre(*host, u"gone");
    move(*host, over);
    ASSERT_EQ(gone, (std::vector<bool>{true}));
    shown = false;
    host->rebuild();
    move(*host, over + QPointF(1, 0));
    move(*host, centre(*host, u"stays"));
    leave(*host);
    EXPECT_EQ(gone, (std::vector<bool>{true}));
    EXPECT_EQ(stays, (std::vector<bool>{true, false}));
}

TEST_F(HostTest, ANodeLeavingTheTreeGetsItsDisappearHandlerOnce) {
    bool shown = true;
    int appeared = 0, disappeared = 0, otherDisappeared = 0;
    auto host = makeHost([&] {
        std::vector<Node> children{
            verbatim("Stays").onDisappear([&] { ++otherDisappeared; }).id("stays")};
        if (shown)
            children.push_back(verbatim("Card")
                                   .onAppear([&] { ++appeared; })
                                   .onDisappear([&] { ++disappeared; })
                                   .id("card"));
        return vstack(children);
    });
    EXPECT_EQ(appeared, 1); // when the window came on screen
    shown = false;
    host->rebuild();
    host->rebuild();
    EXPECT_EQ(disappeared, 1);
    shown = true;
    host->rebuild();
    EXPECT_EQ(appeared, 2);
    EXPECT_EQ(otherDisappeared, 0);
    host->hide();
    EXPECT_EQ(disappeared, 2);
    EXPECT_EQ(otherDisappeared, 1);
}

TEST_F(HostTest, ViewStateIsMadeOnceAndLivesWhileItsNodeStays) {
    bool present = true;
    int made = 0;
    auto host = makeHost([&] {
        if (!present)
            return verbatim("Gone");
        return withState<int>([&] { return ++made * 10; },
                              [](const Binding<int>& count) {
                                  return button(verbatim(QString::number(count.get())),
                                                [count] { count.set(count.get() + 1); })
                                      .id("counter");
                              });
    });
    auto label = [&] { return host->accessibleNodes().front().label; };
    EXPECT_EQ(label(), "10");
    click(*host, centre(*host, u"counter"));
    settle(); // the state write rebuilt the window
    EXPECT_EQ(label(), "11");
    host->rebuild();
    EXPECT_EQ(label(), "11");
    EXPECT_EQ(made, 1);

    present = false;
    host->rebuild();
    present = true;
    host->rebuild();
    EXPECT_EQ(label(), "20"); // a new node: its state starts again
}

TEST_F(HostTest, ChangeHandlersSeeOldAndNewValues) {
    int value = 1;
    std::vector<std::pair<int, int>> plain, initial;
    auto host = makeHost([&] {
        return verbatim("Count")
            .onChange<int>(value, [&](const int& a, const int& b) { plain.emplace_back(a, b); })
            .onChange<int>(
                value, [&](const int& a, const int& b) { initial.emplace_back(a, b); }, true);
    });
    host->rebuild(); // same value: nothing
    value = 3;
    host->rebuild();
    EXPECT_EQ(plain, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(initial, (std::vector<std::pair<int, int>>{{1, 1}, {1, 3}}));
}

TEST_F(HostTest, FocusBindingsFollowTheFocusAndMoveIt) {
    std::optional<QString> focus;
    std::vector<bool> preferencesFocus;
    Host* raw = nullptr;
    Binding<std::optional<QString>> binding([&] { return focus; },
                                            [&](std::optional<QString> value) {
                                                focus = std::move(value);
                                                if (raw)
                                                    raw->invalidate();
                                            });
    auto host = makeHost([&] {
        return vstack({button(verbatim("General"), [] {})
                           .focused(FocusBinding::equals(binding, "general"))
                           .onChange<bool>(focus == QString("general"),
                                           [&](const bool&, const bool& now) {
                                               preferencesFocus.push_back(now);
                                           })
                           .id("general"),
                       button(verbatim("Reminders"), [] {})
                           .focused(FocusBinding::equals(binding, "reminders"))
                           .id("reminders")});
    });
    raw = host.get();
    key(*host, Qt::Key_Tab);
    settle();
    EXPECT_EQ(focus, QString("general"));
    key(*host, Qt::Key_Tab);
    settle();
    EXPECT_EQ(focus, QString("reminders"));
    EXPECT_EQ(preferencesFocus, (std::vector<bool>{true, false}));

    // The view asks for focus by writing the binding.
    binding.set(QString("general"));
    settle();
    EXPECT_TRUE(host->focusedIdentity().startsWith(host->layout()->find(u"general")->identity));
    binding.set(std::nullopt);
    settle();
    EXPECT_TRUE(host->focusedIdentity().isEmpty());
}

// The tree in place is measured for each offer; the window's own layout stays where it was, and
// a new build is measured anew.
TEST_F(HostTest, IdealSizeFollowsTheProposedWidthAndTheTree) {
    QString words = "A range, not a goal. Reminders come only during your working hours.";
    auto host = makeHost([&] { return verbatim(words).padding(16); });
    const QRectF placed = host->layout()->root().frame;
    const QSizeF wide = host->idealSize(std::nullopt);
    const QSizeF narrow = host->idealSize(160);
    EXPECT_GT(wide.width(), 160);
    EXPECT_LE(narrow.width(), 160);
    EXPECT_GT(narrow.height(), wide.height());
    EXPECT_EQ(host->layout()->root().frame, placed);

    words = "Short.";
    host->rebuild();
    EXPECT_LT(host->idealSize(std::nullopt).width(), wide.width());
}

TEST_F(HostTest, ARunningAnimationSurvivesARebuild) {
    double target = 0;
    auto env = environment();
    Host host(
        [&] { return verbatim("Bar").animatedOpacity(target, Animation::linear(1)).id("bar"); },
        env, clock);
    host.resize(100, 40);
    QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
    auto paint = [&] {
        image.fill(Qt::transparent);
        host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    };
    paint();
    target = 1;
    host.rebuild();
    paint(); // starts the transition at 0
    clock.advance(0.5);
    host.rebuild(); // an unrelated rebuild keeps it running
    paint();
    int half = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            half = std::max(half, qAlpha(image.pixel(x, y)));
    EXPECT_GT(half, 80);
    EXPECT_LT(half, 180);
}

// A moving number's part is laid out again on each frame, so what it shows follows it, in place
// when its size stays and with the whole tree when it changes; the pass over the tree (its
// handlers) waits until the number comes to rest and sees the value once.
TEST_F(HostTest, AMovingNumberIsLaidOutEachFrameAndHandledAtRest) {
    // Rounded on its way, it shows its target before it comes to rest.
    for (const int row : {0, 1, 2, 3}) {
        const bool fixedSize = row < 2;
        const bool rounded = row % 2 == 1;
        SCOPED_TRACE(fixedSize ? "its size stays" : "its size changes");
        SCOPED_TRACE(rounded ? "rounded" : "exact");
        double target = 0;
        std::vector<std::pair<long long, long long>> changes;
        auto host = makeHost([&] {
            return animatedNumber(
                target, Animation::linear(1),
                [&](double shown) {
                    const long long n = std::llround(shown);
                    Node text = verbatim(QString(qsizetype(n), u'x'))
                                    .id("count")
                                    .onChange<long long>(
                                        n, [&](const long long& old, const long long& value) {
                                            changes.emplace_back(old, value);
                                        });
                    return fixedSize ? text.frame(200, 20) : text;
                },
                rounded ? std::function<double(double)>([](double v) { return std::round(v); })
                        : std::function<double(double)>());
        });
        const auto shown = [&] {
            const Element* e = host->layout()->find(u"count");
            while (e && e->text.isEmpty() && !e->children.empty())
                e = &e->children.front();
            return e ? e->text : QString();
        };
        target = 10;
        host->rebuild();
        settle();
        clock.advance(0.5);
        EXPECT_EQ(shown(), QString(5, u'x'));
        clock.advance(0.6);
        EXPECT_EQ(shown(), QString(10, u'x'));
        EXPECT_EQ(changes, (std::vector<std::pair<long long, long long>>{{0, 10}}));
    }
}

// The regions a window is painted in.
class PaintLog final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
    std::vector<QRegion> regions;
};

// The host's frame period.
constexpr double frameSeconds = 0.016;

// The pixels a window's last paints left in it.
QImage shown(QWidget& window) {
    return static_cast<const QImage*>(window.backingStore()->paintDevice())
        ->convertToFormat(QImage::Format_RGB32);
}

// While a bounce moves, every frame shows what painting the whole window would, wherever the
// bounce lies: alone, under a badge, in a control, around, under or beside a count that moves
// meanwhile, or over a button pressed midway.
TEST_F(HostTest, EveryFrameOfABounceIsAFreshPaintOfTheWindow) {
    const auto block = [](long long trigger) {
        return fill(Shape::rectangle(), Color::black())
            .frame(40, 40)
            .bounceEffect(trigger)
            .id("bounce");
    };
    // A count that moves on while the bounce runs.
    const auto count = [](double target, std::function<Node(Node text, double value)> shown) {
        return animatedNumber(
            target, Animation::linear(0.3),
            [shown](double value) { return shown(verbatim(QString::number(value)), value); },
            [](double value) { return std::round(value); });
    };
    // A count `spacing` pixels above the bounce: with none, its ink reaches into the bounce's.
    const auto countAbove = [&](double spacing) {
        return [&, spacing](long long trigger, double target) {
            return vstack(
                {count(target, [](Node text, double) { return std::move(text).frame(60, 14); }),
                 block(trigger)},
                HorizontalAlignment::center, spacing);
        };
    };
    struct Case {
        const char* name;
        std::function<Node(long long trigger, double target)> part;
        bool pressMidway = false; // the part's centre is pressed while it bounces
    };
    const std::vector<Case> cases{
        {"alone", [&](long long trigger, double) { return block(trigger); }},
        {"under a badge",
         [&](long long trigger, double) {
             return block(trigger).overlay(fill(Shape::capsule(), Color::red()).frame(24, 12));
         }},
        {"in a button", [&](long long trigger, double) { return button(block(trigger), [] {}); }},
        {"holding a moving count",
         [&](long long trigger, double target) {
             return count(target, [trigger](Node text, double) {
                 return std::move(text).frame(60, 30).bounceEffect(trigger).id("bounce");
             });
         }},
        {"under a moving count", countAbove(0)},
        {"beside a moving count", countAbove(40)},
        {"holding a moving count that drops its mark",
         [&](long long trigger, double target) {
             return count(target, [&, trigger](Node, double value) {
                 const Node mark = fill(Shape::rectangle(), Color::red());
                 return hstack({(value < 5 ? mark : Node()).frame(30, 20), block(trigger)},
                               VerticalAlignment::center, 0);
             });
         }},
        {"over a button pressed meanwhile",
         [&](long long trigger, double) {
             return button(verbatim("Press"), [] {})
                 .buttonStyle(ButtonStyle::bordered)
                 .frame(120, 60)
                 .overlay(fill(Shape::capsule(), Color::red())
                              .frame(24, 12)
                              .bounceEffect(trigger)
                              .id("bounce"));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long long trigger = 0;
        double target = 0;
        auto host = makeHost([&] {
            return vstack({verbatim("count"), c.part(trigger, target), verbatim("below")},
                          HorizontalAlignment::center, 16)
                .frame(FrameLimits{.maxWidth = infinity, .maxHeight = infinity})
                .background(fill(Shape::rectangle(), Color::fixed(QColor(250, 250, 240))));
        });
        host->setAttribute(Qt::WA_OpaquePaintEvent);
        settle();
        PaintLog log;
        host->installEventFilter(&log);
        trigger = 1;
        target = 9;
        host->rebuild();
        settle();
        int framesPainting = 0;
        // On each frame's own instant, where the whole window is painted as the frame was.
        for (double t = 0; t < 0.5; t += frameSeconds) {
            const std::size_t paints = log.regions.size();
            if (c.pressMidway && framesPainting == 10)
                press(*host, centre(*host, u"bounce"));
            clock.advance(frameSeconds);
            settle();
            framesPainting += log.regions.size() > paints ? 1 : 0;
            const std::size_t painted = log.regions.size();
            const QImage whole = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(shown(*host), whole) << "at " << t << " s";
            log.regions.resize(painted); // the grab's own paint is no frame
        }
        EXPECT_GE(framesPainting, 20);
    }
}

const EnvironmentKey<int> levelKey{0};

TEST_F(HostTest, DeclaredKeysSetAtTheRootSurviveRebuilds) {
    std::vector<std::pair<int, int>> reads; // (root's, subtree's) per build
    auto host = makeHost([&] {
        auto root = std::make_shared<int>(-1);
        return vstack({withEnvironment([&, root](const Environment& env) {
                           *root = env.value(levelKey);
                           return verbatim("root");
                       }),
                       withEnvironment([&, root](const Environment& env) {
                           reads.emplace_back(*root, env.value(levelKey));
                           return verbatim("subtree");
                       }).environment(levelKey, 2)});
    });
    Environment env = environment();
    env.set(levelKey, 1);
    host->setEnvironment(env);
    host->rebuild();
    ASSERT_GE(reads.size(), 3u);
    EXPECT_EQ(reads.front(), std::make_pair(0, 2)); // nothing at the root yet: the fallback
    EXPECT_EQ(reads[reads.size() - 2], std::make_pair(1, 2));
    EXPECT_EQ(reads.back(), std::make_pair(1, 2));
}

Node block(double width, double height) {
    return fill(Shape::rectangle(), Color::black()).frame(width, height);
}

TEST_F(HostTest, GeometryReportsComeOncePerChangedFrameInTheNamedSpace) {
    double above = 20;
    std::vector<QRectF> inRow, inWindow;
    std::vector<QSizeF> sizes;
    auto host = makeHost([&] {
        const Node measured =
            block(40, 10)
                .onGeometryChange("row", [&](const QRectF& f) { inRow.push_back(f); })
                .onGeometryChange({}, [&](const QRectF& f) { inWindow.push_back(f); })
                .onSizeChange([&](const QSizeF& s) { sizes.push_back(s); });
        const Node row = hstack({block(30, 10), measured}, VerticalAlignment::top, 5)
                             .padding(7)
                             .coordinateSpace("row")
                             // The nearest ancestor of the name counts, not an outer one.
                             .padding(3)
                             .coordinateSpace("row");
        return vstack({block(10, above), row}, HorizontalAlignment::leading, 0)
            .frame({.maxWidth = infinity,
                    .maxHeight = infinity,
                    .alignment = Alignment::topLeading()});
    });
    ASSERT_EQ(inRow.size(), 1u);
    EXPECT_EQ(inRow.front(), QRectF(42, 7, 40, 10));
    EXPECT_EQ(inWindow.front(), QRectF(45, 30, 40, 10));
    EXPECT_EQ(sizes, (std::vector<QSizeF>{{40, 10}}));

    // The same layout again, by a rebuild or by a resize that moves nothing: no report.
    host->rebuild();
    host->rebuild();
    host->resize(300, 200);
    EXPECT_EQ(inRow.size(), 1u);
    EXPECT_EQ(inWindow.size(), 1u);

    // The row moves down: the frame in the window changes, the frame in the row and the size
    // do not.
    above = 50;
    host->rebuild();
    host->rebuild();
    EXPECT_EQ(inRow.size(), 1u);
    EXPECT_EQ(inWindow, (std::vector<QRectF>{{45, 30, 40, 10}, {45, 60, 40, 10}}));
    EXPECT_EQ(sizes.size(), 1u);
}

// A transition draws frames on the host's clock until it ends; at rest the host asks for none, so
// the application does not wake.
TEST_F(HostTest, AnimationFramesRunOnTheClockOnlyWhileATransitionMoves) {
    double target = 0;
    std::vector<double> shown;
    auto host = makeHost([&] {
        return animatedNumber(target, Animation::linear(1), [&](double value) {
            shown.push_back(value);
            return verbatim(QString::number(value));
        });
    });
    settle();
    EXPECT_EQ(clock.pendingSleeps(), 0u);

    target = 10;
    host->rebuild();
    settle();
    EXPECT_EQ(clock.pendingSleeps(), 1u) << "the next frame";
    shown.clear();
    clock.advance(0.5);
    ASSERT_FALSE(shown.empty()) << "frames were laid out as the clock moved";
    EXPECT_NEAR(shown.back(), 5, 0.2);
    EXPECT_GT(shown.size(), 20u) << "about one frame every 16 ms";

    clock.advance(0.6);
    EXPECT_EQ(shown.back(), 10) << "the frame after its end shows where it ended";
    EXPECT_EQ(clock.pendingSleeps(), 0u) << "no frame once it ended";
    const std::size_t frames = shown.size();
    clock.advance(5);
    EXPECT_EQ(shown.size(), frames);
}

// A number rounded on its way builds its part only for a value it has not shown, however many
// frames it moves through.
TEST_F(HostTest, ARoundedMovingNumberIsBuiltOnlyForValuesItHasNotShown) {
    double target = 0;
    std::vector<double> shown;
    auto host = makeHost([&] {
        return animatedNumber(
            target, Animation::linear(1),
            [&](double value) {
                shown.push_back(value);
                return verbatim(QString::number(value)).frame(100, 20);
            },
            [](double value) { return std::round(value); });
    });
    settle();
    target = 4;
    host->rebuild();
    settle();
    shown.clear();
    const std::size_t wakes = clock.wakes();
    clock.advance(1.1);
    // The last value is built once more at rest, where the pass over the tree runs on it.
    EXPECT_EQ(shown, (std::vector<double>{1, 2, 3, 4, 4}));
    // The frames in between would show nothing new: the process sleeps through them.
    EXPECT_EQ(clock.wakes() - wakes, shown.size());
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

// A bounce that starts while the next frame waits for a slow number is drawn from the next frame
// on, not once the number changes.
TEST_F(HostTest, ABounceDoesNotWaitForTheFrameOfASlowNumber) {
    double target = 0;
    long long trigger = 0;
    auto host = makeHost([&] {
        return vstack({animatedNumber(
                           target, Animation::linear(1),
                           [](double value) { return verbatim(QString::number(value)); },
                           [](double value) { return std::round(value); }),
                       verbatim("drops").bounceEffect(trigger).id("drops")});
    });
    settle();
    target = 0.4; // shows 0 until it rests
    host->rebuild();
    settle();
    clock.advance(0.1);
    const std::size_t beforeBounce = clock.wakes();
    trigger = 1;
    host->rebuild();
    settle();
    clock.advance(0.1);
    EXPECT_GE(clock.wakes() - beforeBounce, 5u);
}

} // namespace
