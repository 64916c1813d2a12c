// Where windows go, over made-up screens: fitting a fixed window to its content, and choosing
// the screen to centre on.
#include "kit/windows/WindowGeometry.h"

#include <gtest/gtest.h>
#include <vector>

using namespace KestraUI::WindowGeometry;

namespace {

// With zero margins the frame and the client area are the same rectangle, so the expected frames
// below equal their client sizes.
const QMargins noDecorations;
// A title bar and thin borders, as a window manager draws them outside the client area.
const QMargins titled{1, 30, 1, 1};

// The screen is 1600 x 900. Content taller than it is capped at 836 of client height, and a title
// bar's 31 is added outside that: 836 + 31 = 867 still fits. Heights round up to a multiple of 4,
// so 301 becomes 304. When the edge is not anchored, the frame grows about its old centre: a 400
// high frame at 200 is centred on 400, so at 600 high it starts at 100. The horizontal centre
// likewise stays: 500 + 560 / 2 = 780, less 300 / 2 gives 630.
TEST(WindowGeometryTest, FittingRaisesCapsAndKeepsTheAnchoredEdge) {
    const QRect screen(0, 0, 1600, 900);
    const struct {
        const char* what;
        QSizeF content;
        QRect current;
        QMargins decorations;
        bool anchorsTop;
        Fit expected;
    } cases[] = {
        {"the height goes up to the next multiple of 4",
         {500, 301},
         {500, 100, 500, 200},
         noDecorations,
         true,
         {{500, 100, 500, 304}, {500, 304}}},
        {"a multiple of 4 stays",
         {500, 304},
         {500, 100, 500, 304},
         noDecorations,
         true,
         {{500, 100, 500, 304}, {500, 304}}},
        {"too tall: the screen less its margin",
         {560, 2000},
         {520, 30, 560, 480},
         noDecorations,
         true,
         {{520, 30, 560, 836}, {560, 836}}},
        // 836 of content and a 31-high frame still fit in 900.
        {"too tall with a title bar",
         {560, 2000},
         {520, 30, 562, 511},
         titled,
         true,
         {{520, 30, 562, 867}, {560, 836}}},
        {"top-anchored growth keeps the top edge",
         {560, 600},
         {520, 100, 560, 400},
         noDecorations,
         true,
         {{520, 100, 560, 600}, {560, 600}}},
        {"centred growth spreads up and down",
         {560, 600},
         {520, 200, 560, 400},
         noDecorations,
         false,
         {{520, 100, 560, 600}, {560, 600}}},
        {"a top edge low on the screen moves up to keep the frame inside",
         {560, 600},
         {520, 700, 560, 100},
         noDecorations,
         true,
         {{520, 300, 560, 600}, {560, 600}}},
        {"the horizontal centre stays",
         {300, 100},
         {500, 100, 560, 100},
         noDecorations,
         true,
         {{630, 100, 300, 100}, {300, 100}}},
        {"a frame off the left edge comes back",
         {560, 100},
         {-300, 100, 560, 100},
         noDecorations,
         true,
         {{0, 100, 560, 100}, {560, 100}}},
        {"wider than the screen: as wide as the screen",
         {2000, 100},
         {0, 0, 560, 100},
         noDecorations,
         true,
         {{0, 0, 1600, 100}, {1600, 100}}},
    };
    // Each case runs through the same single screen; only content, frame, decorations and
    // anchoring change.
    for (const auto& c : cases) {
        // Labels any failure with the case's description, since the loop shares one test name.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fit(c.content, c.current, c.decorations, screen, c.anchorsTop), c.expected);
    }
}

// Every combination is tried: 3 areas, 4 frames, both anchorings, 4 content sizes and 2
// decorations, which makes 192 fits. The expected placement is not checked here, only containment
// and a non-empty client.
TEST(WindowGeometryTest, TheFrameAlwaysLiesInsideTheAvailableArea) {
    // A second screen to the right, with a panel along its top; and one so short that the
    // margin would leave nothing.
    const std::vector<QRect> areas = {{0, 0, 1280, 800}, {1280, 32, 1920, 1048}, {0, 0, 800, 50}};
    const std::vector<QRect> frames = {
        {-500, -500, 560, 480}, {1000, 700, 560, 480}, {3000, 1200, 768, 300}, {100, 10, 560, 40}};
    for (const QRect& area : areas)
        for (const QRect& current : frames)
            for (const bool anchorsTop : {true, false})
                for (const QSizeF content :
                     {QSizeF(560, 10), QSizeF(560, 799), QSizeF(768, 5000), QSizeF(3000, 3000)})
                    for (const QMargins& decorations : {noDecorations, titled}) {
                        const Fit fitted = fit(content, current, decorations, area, anchorsTop);
                        // The trace is built per combination because there is no case table to
                        // name. It records the area, frame origin and content, but not the
                        // anchoring or the decorations.
                        SCOPED_TRACE(testing::Message()
                                     << "area " << area.x() << "," << area.y() << " "
                                     << area.width() << "x" << area.height() << ", frame "
                                     << current.x() << "," << current.y() << ", content "
                                     << content.width() << "x" << content.height());
                        EXPECT_TRUE(area.contains(fitted.frame));
                        // Holds even on the 50 high area, where the title bar and any margin would
                        // otherwise leave no client height.
                        EXPECT_GE(fitted.client.height(), 1);
                    }
}

// Without panel reports, a frame equal to its available area loses 32 above and 32 below: 900
// becomes 836 starting at 32. An area the platform already narrowed is kept as given. A screen of
// 60 cannot give up 64, so it keeps its whole height.
TEST(WindowGeometryTest, APlatformThatCannotTellThePanelsLeavesAMarginAboveAndBelow) {
    const QRect screen(1920, 0, 1600, 900);
    const QRect shortScreen(0, 0, 800, 60);
    const struct {
        const char* what;
        QRect frame;
        QRect available;
        bool reportsPanels;
        QRect expected;
    } cases[] = {
        {"the whole screen from a platform that cannot tell",
         screen,
         screen,
         false,
         {1920, 32, 1600, 836}},
        {"a platform that reports panels is believed", screen, screen, true, screen},
        {"an area the platform did narrow is kept",
         screen,
         {1920, 40, 1600, 860},
         false,
         {1920, 40, 1600, 860}},
        {"a screen too short for the margins keeps its whole height", shortScreen, shortScreen,
         false, shortScreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(usableArea(c.frame, c.available, c.reportsPanels), c.expected);
    }
    // The preferences' title bar then stays below a top bar the desktop does not report.
    const QRect usable = usableArea(screen, screen, false);
    // The frame starts at y 0, above the usable area, so the fit must push its top down to the
    // usable top of 32.
    const Fit fitted = fit({560, 2000}, {2440, 0, 562, 511}, titled, usable, true);
    EXPECT_EQ(fitted.frame.top(), 32);
    EXPECT_TRUE(usable.contains(fitted.frame));
}

// The welcome opened beside a panel that stays on top (1366 x 768 at 1.5: 911 x 512 logical,
// a bottom bar): it goes beside the panel where it would lie under it, never off the screen.
TEST(WindowGeometryTest, AWindowGoesBesideWhatItKeepsClearOf) {
    // The frame is moved only horizontally; every expected corner keeps y at 40.
    const QRect screen(0, 0, 911, 480);
    const struct {
        const char* what;
        QRect frame;
        QRect panel;
        QPoint expected;
    } cases[] = {
        {"apart already: it stays", {100, 40, 300, 400}, {540, 60, 368, 416}, {100, 40}},
        {"under the panel's left 40 px: to its left",
         {176, 40, 560, 400},
         {696, 60, 215, 416},
         {128, 40}},
        {"no room left of the panel: to its right",
         {20, 40, 300, 400},
         {10, 60, 200, 416},
         {218, 40}},
        {"both sides have room: the nearer one",
         {300, 40, 200, 400},
         {450, 60, 100, 416},
         {242, 40}},
        {"room on neither side: against the roomier edge",
         {176, 40, 560, 400},
         {440, 60, 368, 416},
         {0, 40}},
        {"room on neither side, more on the right",
         {176, 40, 560, 400},
         {100, 60, 400, 416},
         {351, 40}},
    };
    // Expected corners leave an 8 px gap beside the panel. To its left: 696 - 560 - 8 = 128. To
    // its right: 10 + 200 + 8 = 218. When neither side fits, the frame goes to the side with more
    // room. With 440 on the left against 103 on the right, it goes to x 0. With more room on the
    // right, it goes to 911 - 560 = 351.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint corner = clearOf(c.frame, c.panel, screen);
        EXPECT_EQ(corner, c.expected);
        const QRect moved(corner, c.frame.size());
        EXPECT_TRUE(screen.contains(moved));
        // Beside it wherever there is room; else overlapping it less than where it was put.
        const int before = c.frame.intersected(c.panel).width();
        const int after = moved.intersected(c.panel).width();
        EXPECT_TRUE(after == 0 || after < before);
    }
}

TEST(WindowGeometryTest, ScreensAreChosenByPointerAndBySharpness) {
    // The third value of each screen is what the sharpness choice compares; 1 is lower than 2.
    const std::vector<ScreenArea> screens = {{{0, 0, 1280, 800}, {0, 0, 1280, 770}, 1},
                                             {{1280, 0, 1920, 1080}, {1280, 0, 1920, 1080}, 2},
                                             {{3200, 0, 1920, 1080}, {3200, 0, 1920, 1080}, 2}};
    EXPECT_EQ(screenUnder({1500, 500}, screens, 0), 1u);
    EXPECT_EQ(screenUnder({10, 10}, screens, 1), 0u);
    // A point on no screen falls back to the given primary index, here the third screen.
    EXPECT_EQ(screenUnder({-50, -50}, screens, 2), 2u) << "on no screen: the primary";
    EXPECT_EQ(screenUnder({-50, -50}, {}, std::nullopt), std::nullopt);
    // A primary index past the end of the list gives no screen rather than an out-of-range index.
    EXPECT_EQ(screenUnder({-50, -50}, screens, 7), std::nullopt) << "a primary that is gone";

    EXPECT_EQ(sharpestScreen(screens), 1u) << "of two equally sharp, the first listed";
    EXPECT_EQ(sharpestScreen(std::span(screens).first(1)), 0u);
    EXPECT_EQ(sharpestScreen({}), std::nullopt);

    // Offsets are (1280 - 560) / 2 = 360 and (770 - 480) / 2 = 145.
    EXPECT_EQ(centredOrigin({0, 0, 1280, 770}, {560, 480}), QPoint(360, 145));
    // Halves round away from zero.
    EXPECT_EQ(centredOrigin({0, 0, 1281, 771}, {560, 480}), QPoint(361, 146));
    // Rounding applies to the whole coordinate, not the offset: -1281 + 359.5 = -921.5 rounds to
    // -922, where rounding the offset first would give -921.
    EXPECT_EQ(centredOrigin({-1281, 0, 1280, 771}, {561, 480}), QPoint(-922, 146));
}

// A snapshot's picture larger than the screen is shown whole, scaled down, not cut off.
TEST(WindowGeometryTest, APictureFitsTheScreenLessItsMarginInProportion) {
    // The room is the screen less 64 on each axis, 1216 x 736 on the laptop. One scale factor
    // applies to both sides, taken from the tighter axis: 2432 wide needs a factor of 0.5, so 400
    // high becomes 200. A 10 x 10 screen leaves no room, so the result is clamped to one pixel.
    const QRect laptop(0, 0, 1280, 800);
    const struct {
        const char* what;
        QSizeF picture;
        QRect available;
        QSizeF shown;
    } cases[] = {
        {"small enough: its own size", {736, 600}, laptop, {736, 600}},
        {"exactly the room", {1216, 736}, laptop, {1216, 736}},
        {"too tall: the height sets the scale", {1120, 1574}, laptop, {1120 * 736.0 / 1574, 736}},
        {"too wide: the width sets the scale", {2432, 400}, laptop, {1216, 200}},
        {"on a screen placed elsewhere, only its size counts",
         {1120, 1574},
         {1280, 200, 1280, 800},
         {1120 * 736.0 / 1574, 736}},
        {"no room at all: a pixel", {1000, 1000}, {0, 0, 10, 10}, {1, 1}},
        {"an empty picture stays empty", {0, 0}, laptop, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QSizeF shown = fitPicture(c.picture, c.available);
        // Scaled sizes are fractions such as 1120 * 736 / 1574, so they are compared within a
        // tolerance rather than exactly.
        EXPECT_NEAR(shown.width(), c.shown.width(), 1e-9);
        EXPECT_NEAR(shown.height(), c.shown.height(), 1e-9);
    }
}

} // namespace
