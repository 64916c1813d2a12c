// The panel on screen, frame after frame, for every change a person can cause or see: after each
// frame of its animations and once at rest, the window's pixels must be a fresh paint of the
// state it shows. A window that paints only part of itself again must leave nothing of an
// earlier frame behind, whichever way a count goes and at every display scale.
//
// The binary runs on an offscreen desktop of three screens, at scales 1, 1.5 and 2
// (PanelFramesScreens.json), so that one table covers them all.
#include "ViewsFixture.h"
#include "kit/brand/BrandPalette.h"
#include "ui/Host.h"
#include "views/MenuView.h"

#include <QBackingStore>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace DewlightViews;
using DewlightTest::RecordingViewModel;
using Drink = RozivUndoState::Drink;

namespace {

// One change of what the panel shows, as the model publishes it (a drink, an undo, an erase,
// another computer's erase, new preferences) or as the desktop makes it (its colour scheme).
struct Change {
    std::function<void(RozivPanelState&)> state = {};
    std::optional<ui::ColorScheme> scheme = std::nullopt;
    // Frames of the change before it that run first; none: until everything rests.
    std::optional<int> after = std::nullopt;
};

// What the model publishes for a drink: the count, a new feedback with its bounce, the undo
// group grown by one click when it is of the same kind.
Change drink(Drink kind, std::optional<int> after = std::nullopt) {
    return {.state =
                [kind](RozivPanelState& s) {
                    s.quarters += kind == Drink::glass ? 4 : 1;
                    s.feedbackRevision += 1;
                    const std::int64_t clicks =
                        s.undo && s.undo->drink == kind ? s.undo->count + 1 : 1;
                    s.undo = RozivUndoState{kind, clicks, ViewsTest::at(14, 0)};
                    s.groupedAddition = clicks;
                },
            .after = after};
}

// The feedback of a drink ends a few seconds later.
Change feedbackEnds() {
    return {.state = [](RozivPanelState& s) { s.groupedAddition = 0; }};
}

// Undo takes the group's quarters off; the feedback goes, its revision stays.
Change undo(std::optional<RozivUndoState> previous = std::nullopt,
            std::optional<int> after = std::nullopt) {
    return {.state =
                [previous](RozivPanelState& s) {
                    const std::int64_t clicks = s.undo ? s.undo->count : 0;
                    const bool glass = s.undo && s.undo->drink == Drink::glass;
                    s.quarters -= clicks * (glass ? 4 : 1);
                    s.undo = previous;
                    s.groupedAddition = 0;
                },
            .after = after};
}

// An erase here starts the feedback over from nothing.
Change erase() {
    return {.state = [](RozivPanelState& s) {
        s.quarters = 0;
        s.undo.reset();
        s.groupedAddition = 0;
        s.feedbackRevision = 0;
    }};
}

// Another computer's erase, adopted from the synced copy: the feedback here stays as it was.
Change adoptedErase() {
    return {.state = [](RozivPanelState& s) {
        s.quarters = 0;
        s.undo.reset();
        s.groupedAddition = 0;
    }};
}

// The day's range changed (a new glass size or new working hours) under the count.
Change range(std::int64_t lower, std::int64_t upper) {
    return {.state = [lower, upper](RozivPanelState& s) {
        s.lowerRange = lower;
        s.upperRange = upper;
    }};
}

Change scheme(ui::ColorScheme to, int after) {
    return {.scheme = to, .after = after};
}

struct Case {
    const char* what;
    std::int64_t quarters; // before the first change; the range is 3–5 glasses
    std::vector<Change> changes;
};

// The panel as the application's window shows it: filling the window over its ground.
ui::Node panelWindow(DewlightViewModel& model) {
    constexpr double unlimited = std::numeric_limits<double>::infinity();
    return MenuView(model)
        .frame(ui::FrameLimits{.maxWidth = unlimited, .maxHeight = unlimited})
        .background(ui::fill(ui::Shape::rectangle(), ui::Color::windowBackground()));
}

class PanelFramesTest : public ViewsTest {
protected:
    // Frames of 16 ms: far more than a glass's count and bounce need to come to rest.
    static constexpr int mostFrames = 200;

    struct Shown {
        QImage pixels;
        QString where; // for a failure: the change and the frame
    };

    // The window's pixels, as its last paints left them for the screen.
    static QImage onScreen(ui::Host& host) {
        return static_cast<const QImage*>(host.backingStore()->paintDevice())
            ->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // A paint of the whole window, now.
    static QImage painted(ui::Host& host) {
        return host.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // Whether two pictures are the same within the rounding of a gradient, whose pixels may round
    // one step apart where a paint's span begins elsewhere: anything left of an earlier frame
    // differs by far more.
    static bool same(const QImage& a, const QImage& b) {
        if (a.size() != b.size())
            return false;
        const auto near = [](QRgb p, QRgb q) {
            return std::abs(qRed(p) - qRed(q)) <= 2 && std::abs(qGreen(p) - qGreen(q)) <= 2 &&
                   std::abs(qBlue(p) - qBlue(q)) <= 2 && std::abs(qAlpha(p) - qAlpha(q)) <= 2;
        };
        for (int y = 0; y < a.height(); ++y) {
            const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            if (std::memcmp(p, q, std::size_t(a.width()) * sizeof(QRgb)) == 0)
                continue;
            for (int x = 0; x < a.width(); ++x)
                if (!near(p[x], q[x]))
                    return false;
        }
        return true;
    }

    // Writes the two pictures of a failure beside the test binary, for a look.
    static void keep(const QString& name, const QImage& shown, const QImage& fresh) {
        const QString folder = QDir::current().filePath(QStringLiteral("panel-frames"));
        QDir().mkpath(folder);
        shown.save(folder + QStringLiteral("/%1-shown.png").arg(name));
        fresh.save(folder + QStringLiteral("/%1-fresh.png").arg(name));
    }

    // The window's height for what it shows, as the application's panel follows its content.
    static void fitHeight(ui::Host& host) {
        const int height = int(std::ceil(host.idealSize(panelWidth).height()));
        if (height != host.height())
            host.resize(int(panelWidth), height);
    }

    // Runs one case on `screen`; answers where the window first differed from a fresh paint,
    // or nothing.
    std::optional<QString> run(const Case& c, QScreen* screen) {
        RozivPanelState state = plainState();
        state.quarters = c.quarters;
        state.feedbackRevision = 3;
        ui::Environment env = shipped();
        RecordingViewModel model(state);
        ui::Host host([&] { return panelWindow(model); }, env, clock);
        host.setScreen(screen);
        host.move(screen->geometry().topLeft() + QPoint(20, 20));
        host.resize(int(panelWidth), 100);
        fitHeight(host);
        host.show();
        settle();
        if (host.devicePixelRatioF() != screen->devicePixelRatio())
            return QStringLiteral("the window is not at its screen's scale");

        std::optional<QString> differs;
        const auto look = [&](const QString& where) {
            if (differs)
                return;
            const QImage shown = onScreen(host), fresh = painted(host);
            if (!same(shown, fresh)) {
                differs = where;
                keep(QStringLiteral("%1-%2").arg(c.what).arg(screen->devicePixelRatio()), shown,
                     fresh);
            }
        };
        look(QStringLiteral("before the first change"));
        for (std::size_t i = 0; i < c.changes.size(); ++i) {
            const Change& change = c.changes[i];
            if (change.state)
                change.state(state);
            if (change.scheme) {
                env = shipped(*change.scheme);
                host.setEnvironment(env);
            }
            model.publish(state);
            settle();
            fitHeight(host);
            settle();
            look(QStringLiteral("change %1 at once").arg(i + 1));
            // Until the next change comes, else until no frame is due: at rest.
            std::optional<int> frames;
            if (i + 1 < c.changes.size())
                frames = c.changes[i + 1].after;
            for (int frame = 1; frame <= frames.value_or(mostFrames); ++frame) {
                settle(); // a frame armed again by the last look starts waiting
                if (!frames && clock.pendingSleeps() == 0)
                    break;
                clock.advance(0.016);
                settle();
                look(QStringLiteral("change %1, frame %2").arg(i + 1).arg(frame));
            }
            if (!frames && clock.pendingSleeps() != 0)
                return QStringLiteral("change %1 never came to rest").arg(i + 1);
        }
        if (differs)
            return differs;

        // At rest, the same as a new window showing the last state from the start.
        RecordingViewModel restingModel(state);
        ui::Host resting([&] { return panelWindow(restingModel); }, env, clock);
        resting.setScreen(screen);
        resting.resize(host.size());
        const QImage shown = onScreen(host), fresh = painted(resting);
        if (!same(shown, fresh)) {
            keep(QStringLiteral("%1-%2-rest").arg(c.what).arg(screen->devicePixelRatio()), shown,
                 fresh);
            return QStringLiteral("at rest, against a new window");
        }
        return std::nullopt;
    }
};

TEST_F(PanelFramesTest, TheWindowIsAFreshPaintOnEveryFrameOfEveryChange) {
    const std::optional<RozivUndoState> aSip = RozivUndoState{Drink::sip, 1, at(13, 0)};
    const std::optional<RozivUndoState> aGlass = RozivUndoState{Drink::glass, 1, at(13, 0)};
    const Case cases[] = {
        {"a sip", 5, {drink(Drink::sip), feedbackEnds()}},
        {"a glass", 6, {drink(Drink::glass), feedbackEnds()}},
        {"a glass into the top of the range", 18, {drink(Drink::glass), feedbackEnds()}},
        {"a glass past the range", 20, {drink(Drink::glass), feedbackEnds()}},
        {"undo of a glass down to 0", 0, {drink(Drink::glass), feedbackEnds(), undo()}},
        {"undo of a sip down to 0", 0, {drink(Drink::sip), feedbackEnds(), undo()}},
        {"undo of a sip back to a partial drop", 1, {drink(Drink::sip), undo(aSip)}},
        {"undo of a glass back to a partial drop", 6, {drink(Drink::glass), undo(aGlass)}},
        {"undo of a glass from past the range", 20, {drink(Drink::glass), undo(aGlass)}},
        {"an erase from the top of the range", 20, {drink(Drink::glass), erase()}},
        {"an erase of a partial drop", 5, {erase()}},
        {"an adopted erase", 14, {adoptedErase()}},
        {"an adopted erase from past the range", 26, {adoptedErase()}},
        {"a larger glass size raises the range under the count", 10, {range(2, 8)}},
        {"longer working hours add a row of drops", 10, {range(6, 13)}},
        {"shorter working hours lower the range under the count", 14, {range(1, 3)}},
        {"a scheme switch while a glass moves",
         6,
         {drink(Drink::glass), scheme(ui::ColorScheme::dark, 10)}},
        {"a second glass while the first moves", 6, {drink(Drink::glass), drink(Drink::glass, 8)}},
        {"an undo while the glass moves", 6, {drink(Drink::glass), undo(aGlass, 8)}},
        {"a sip while an undo moves",
         9,
         {drink(Drink::glass), feedbackEnds(), undo(aGlass), drink(Drink::sip, 6)}},
    };
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 3);
    for (QScreen* screen : screens)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(screen->devicePixelRatio());
            const std::optional<QString> differs = run(c, screen);
            EXPECT_FALSE(differs) << c.what << " at scale " << screen->devicePixelRatio() << ": "
                                  << differs.value_or(QString()).toStdString();
        }
}

} // namespace
