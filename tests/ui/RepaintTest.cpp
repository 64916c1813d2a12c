// What a window paints again between two layouts of its tree: only where the drawing changed.
#include "ui/Repaint.h"

#include "GuiTest.h"
#include "ui/Layout.h"

using namespace ui;

namespace {

// Two blocks side by side, far enough apart that their ink never meets, and a text below.
struct Scene {
    Color left = Color::black();
    double leftWidth = 40;
    QString words = QStringLiteral("words");
    bool third = false;
    ColorScheme scheme = ColorScheme::light;
    double opacity = 1;

    Node node() const {
        std::vector<Node> blocks{
            fill(Shape::rectangle(), left).frame(leftWidth, 40).id("left"),
            fill(Shape::rectangle(), Color::black()).frame(40, 40).id("right")};
        if (third)
            blocks.push_back(fill(Shape::rectangle(), Color::black()).frame(40, 40).id("third"));
        return vstack({hstack(blocks, VerticalAlignment::top, 100),
                       verbatim(words).id("text").opacity(opacity)},
                      HorizontalAlignment::leading, 40);
    }
};

class RepaintTest : public GuiTest {
protected:
    // One symbol catalogue for all: another one might draw otherwise.
    static Layout laid(const Scene& scene) {
        static const Environment base = environment();
        Environment env = base;
        env.scheme = scene.scheme;
        return Layout(scene.node(), env, {400.0, std::nullopt});
    }
};

TEST_F(RepaintTest, OnlyWhatDrawsDifferentlyIsPaintedAgain) {
    const Scene plain;
    const Layout before = laid(plain);
    const QRegion left = covering(inkBounds(*before.find(u"left")));
    const QRegion right = covering(inkBounds(*before.find(u"right")));
    const QRegion text = covering(inkBounds(*before.find(u"text")));
    const QRegion all = covering(inkBounds(before.root()));
    const QRegion leaves = left | right | text;

    struct Case {
        const char* name;
        Scene after;
        QRegion painted;   // at least
        QRegion untouched; // never
    };
    Scene recoloured, wider, rewritten, added, dark, faded;
    recoloured.left = Color::red();
    wider.leftWidth = 60;
    rewritten.words = QStringLiteral("other words");
    added.third = true;
    dark.scheme = ColorScheme::dark;
    faded.opacity = 0.5;
    const Layout widerLayout = laid(wider);
    const Layout rewrittenLayout = laid(rewritten);
    const Layout addedLayout = laid(added);
    const Case cases[] = {
        {"the same tree built again", plain, QRegion(), all},
        {"a block's colour", recoloured, left, right | text},
        // The right block moves along: both its places.
        {"a block's width", wider,
         left | right | covering(inkBounds(*widerLayout.find(u"left"))) |
             covering(inkBounds(*widerLayout.find(u"right"))),
         text},
        {"a text", rewritten, text | covering(inkBounds(*rewrittenLayout.find(u"text"))),
         left | right},
        // A child that comes repaints its parent, which now paints three.
        {"a block added", added,
         covering(inkBounds(before.root().children.front())) |
             covering(inkBounds(addedLayout.root().children.front())),
         text},
        {"the scheme", dark, leaves, QRegion()},
        // The opacity is set for the text and everything in it.
        {"a modifier's opacity", faded, text, left | right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRegion changed = changedInk(before.root(), laid(c.after).root());
        EXPECT_TRUE((c.painted - changed).isEmpty());
        EXPECT_TRUE((changed & c.untouched).isEmpty());
    }
}

TEST_F(RepaintTest, ContentThatAScaleMovesIsPaintedWhereTheScaleTakesIt) {
    const auto scene = [](const Color& colour) {
        return vstack({fill(Shape::rectangle(), colour).frame(40, 40).id("block")})
            .padding(40)
            .animatedScale(2, Animation::easeOut(0.2));
    };
    const Layout before(scene(Color::black()), environment(), {});
    const Layout after(scene(Color::red()), environment(), {});
    const QRectF block = inkBounds(*before.find(u"block"));
    const QRegion changed = changedInk(before.root(), after.root());
    // Without a window the scale is its target: twice the block's ink about the centre.
    EXPECT_TRUE(
        (covering(scaledAbout(block, before.root().frame.center(), 2)) - changed).isEmpty());
}

} // namespace
