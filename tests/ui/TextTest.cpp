/*
 * Lays text nodes out through `Layout` with the test environment and checks what the text elements
 * hold: their lines, frames, fonts and localised strings. The cases cover wrapping and line
 * limits, heights as whole multiples of line spacing, filling keys through the environment's
 * localizer or the shipped table, shrinking under a minimum scale, the pixel sizes of text styles,
 * painting in clipped bands, tabular digits, and drawing from a text cache. Most expected values
 * are computed from the same body font the layout uses by default, so they follow the resolved
 * font rather than fixed numbers.
 */
#include "GuiTest.h"
#include "ui/Layout.h"
#include "ui/Localization.h"
#include "ui/Render.h"
#include "ui/TextCache.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

using namespace ui;

namespace {

// The text element inside the element carrying `id` (ids wrap their content).
const Element* textIn(const Layout& layout, QStringView id) {
    // Returns null when no element carries the id.
    const Element* element = layout.find(id);
    // Descends through first children until it reaches an element that has lines or one with no
    // children.
    while (element && element->lines.empty() && !element->children.empty())
        element = &element->children.front();
    return element;
}

class TextTest : public GuiTest {
protected:
    // The body font at the large type size, assumed to be what an unstyled text uses, so widths
    // and line spacing measured here match the layout.
    static QFont bodyFont() { return Font{}.qfont(TypeSize::large); }
    // A width that holds the widest of the three words but no two of them.
    static double oneWordWidth() {
        const QFontMetricsF metrics(bodyFont());
        // With 2 of slack, "hydration" fits on a line, but any two of the three words plus a space
        // do not. This forces one word per line.
        return metrics.horizontalAdvance(QStringLiteral("hydration")) + 2;
    }
    static Layout lay(const Node& node, std::optional<double> width,
                      std::optional<double> height = std::nullopt) {
        // Gives every node the id "text" so that `textIn` can find it. The height is offered only
        // when a case passes one.
        return Layout(node.id("text"), environment(), {width, height});
    }
    static const inline QString threeWords = QStringLiteral("water hydration glass");
};

TEST_F(TextTest, LineLimitCutsTheRestIntoAnEllipsis) {
    const double lineHeight = QFontMetricsF(bodyFont()).lineSpacing();
    const struct {
        std::optional<int> limit;
        std::size_t lines;
        bool ellipsis;
    } cases[] = {{std::nullopt, 3, false}, {3, 3, false}, {2, 2, true}, {1, 1, true}};
    for (const auto& c : cases) {
        const Layout layout = lay(verbatim(threeWords).lineLimit(c.limit), oneWordWidth());
        const Element* text = textIn(layout, u"text");
        ASSERT_EQ(text->lines.size(), c.lines) << c.limit.value_or(0);
        EXPECT_EQ(text->lines.back().text.endsWith(QChar(0x2026)), c.ellipsis)
            << text->lines.back().text.toStdString();
        // The height is an exact multiple of the line spacing. Two lines give 2 × lineSpacing.
        EXPECT_DOUBLE_EQ(text->frame.height(), lineHeight * double(c.lines));
        EXPECT_LE(text->frame.width(), oneWordWidth());
    }
    const Layout cut = lay(verbatim(threeWords).lineLimit(2), oneWordWidth());
    // Cutting leaves the first line whole: only the last kept line carries the ellipsis.
    EXPECT_EQ(textIn(cut, u"text")->lines.front().text, QStringLiteral("water"));
}

TEST_F(TextTest, WrappedTextReportsTheHeightOfItsLines) {
    const QFontMetricsF metrics(bodyFont());
    const double full = metrics.horizontalAdvance(threeWords);
    // At exactly the full width the text still fits on one line, so a fit includes equality. One
    // unit beyond "water hydration" gives two lines, and `oneWordWidth` gives three.
    const struct {
        double width;
        std::size_t lines;
    } cases[] = {{full + 50, 1},
                 {full, 1},
                 {metrics.horizontalAdvance(QStringLiteral("water hydration")) + 1, 2},
                 {oneWordWidth(), 3}};
    for (const auto& c : cases) {
        const Layout layout = lay(verbatim(threeWords), c.width);
        const Element* text = textIn(layout, u"text");
        EXPECT_EQ(text->lines.size(), c.lines) << c.width;
        EXPECT_DOUBLE_EQ(text->frame.height(), metrics.lineSpacing() * double(c.lines)) << c.width;
        EXPECT_LE(text->frame.width(), c.width);
    }
}

TEST_F(TextTest, TextIsNeverCutByTheOfferedHeight) {
    // An offered height of 4 is below one line, yet all three lines are kept and the layout grows
    // past it.
    const Layout layout = lay(verbatim(threeWords), oneWordWidth(), 4.0);
    EXPECT_EQ(textIn(layout, u"text")->lines.size(), 3u);
    EXPECT_GT(layout.size().height(), 4.0);
}

TEST_F(TextTest, LineBreaksInTheTextStartNewLines) {
    // At 1000 wide nothing wraps, so only the newline can split the text.
    const Layout layout = lay(verbatim(QStringLiteral("one\ntwo")), 1000);
    const Element* text = textIn(layout, u"text");
    ASSERT_EQ(text->lines.size(), 2u);
    EXPECT_EQ(text->lines[1].text, QStringLiteral("two"));
}

TEST_F(TextTest, KeysAreLocalisedWithTheirArguments) {
    Environment env = environment();
    // With no localizer set, the key is still filled: `%lld` takes the argument 3.
    const Layout plain(text(QStringLiteral("%lld glasses"), {3LL}).id("t"), env, {});
    EXPECT_EQ(textIn(plain, u"t")->text, QStringLiteral("3 glasses"));

    // Rewrites only this key and hands every other key back unchanged.
    env.localizer = [](const QString& key, const std::vector<TextArgument>& arguments) {
        return key == QStringLiteral("Counting starts over at %@")
                   ? QStringLiteral("Restart: ") + std::get<QString>(arguments[0])
                   : key;
    };
    const Layout table(
        text(QStringLiteral("Counting starts over at %@"), {QStringLiteral("Mon 9:00")}).id("t"),
        env, {});
    EXPECT_EQ(textIn(table, u"t")->text, QStringLiteral("Restart: Mon 9:00"));
    // Verbatim text never goes through the localizer, so `%@` stays literal.
    const Layout literal(verbatim(QStringLiteral("Counting starts over at %@")).id("t"), env, {});
    EXPECT_EQ(textIn(literal, u"t")->text, QStringLiteral("Counting starts over at %@"));
}

// Keys the table does not hold read the same with the table as without one.
TEST_F(TextTest, WithoutATableKeysAreFilledAsTheTableFillsThem) {
    Environment bare = environment();
    Environment shipped = environment();
    // The shipped table for English (United Kingdom), checked against the bare environment for the
    // same results.
    shipped.localizer = shippedLocalizer(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // `%%` becomes a single `%`. A `%@` with no argument left stays as written. A `%` before a
    // space stays as it is.
    const struct {
        QString key;
        std::vector<TextArgument> arguments;
        QString shown;
    } cases[] = {
        {"%lld%% done", {5LL}, "5% done"},
        {"%@ and %@", {QStringLiteral("tea")}, "tea and %@"},
        {"100% sure", {}, "100% sure"},
    };
    for (const auto& c : cases) {
        for (const Environment* env : {&bare, &shipped}) {
            const Layout layout(text(c.key, c.arguments).id("t"), *env, {});
            EXPECT_EQ(textIn(layout, u"t")->text, c.shown) << c.key.toStdString();
        }
    }
}

TEST_F(TextTest, TheShippedTableGivesPluralFormsAndKeepsUnknownKeys) {
    Environment env = environment();
    env.localizer = shippedLocalizer(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The argument picks the plural form: 1 gives "glass", 2 gives "glasses", and 0 takes the
    // plural "sips".
    const struct {
        QString key;
        std::vector<TextArgument> arguments;
        QString shown;
    } cases[] = {
        {"%lld glasses", {1LL}, "1 glass"},
        {"%lld glasses", {2LL}, "2 glasses"},
        {"%lld sips", {0LL}, "0 sips"},
        // Not in the table: the key itself, placeholders filled in order.
        {"%@ ml", {QStringLiteral("250")}, "250 ml"},
        {"Version %@ is here", {}, "Version %@ is here"},
    };
    for (const auto& c : cases) {
        const Layout layout(text(c.key, c.arguments).id("t"), env, {});
        EXPECT_EQ(textIn(layout, u"t")->text, c.shown) << c.key.toStdString();
    }
}

TEST_F(TextTest, MinimumScaleShrinksBeforeCutting) {
    const QString title = QStringLiteral("Notifications");
    const double full = QFontMetricsF(bodyFont()).horizontalAdvance(title);
    // Offered 90% of the full width with a floor of 0.8, shrinking to 0.9 fits the word. The title
    // therefore stays whole on one line at a smaller pixel size instead of being cut.
    const Layout layout = lay(verbatim(title).lineLimit(1).minimumScaleFactor(0.8), full * 0.9);
    const Element* text = textIn(layout, u"text");
    ASSERT_EQ(text->lines.size(), 1u);
    EXPECT_EQ(text->lines.front().text, title);
    EXPECT_LT(text->font.pixelSize(), bodyFont().pixelSize());
}

TEST_F(TextTest, TextRolesUseInterAtPixelSizes) {
    const struct {
        Font font;
        int pixels;
        QFont::Weight weight;
    } cases[] = {{{TextStyle::largeTitle, FontWeight::bold}, 26, QFont::Bold},
                 {{TextStyle::title2, FontWeight::semibold}, 17, QFont::DemiBold},
                 {{TextStyle::title3}, 15, QFont::Normal},
                 {{TextStyle::headline}, 13, QFont::Bold},
                 {{TextStyle::callout}, 12, QFont::Normal},
                 {{TextStyle::caption}, 10, QFont::Normal}};
    for (const auto& c : cases) {
        const QFont font = c.font.qfont(TypeSize::large);
        EXPECT_EQ(font.pixelSize(), c.pixels);
        // -1 means the size was set in pixels, not points.
        EXPECT_EQ(font.pointSize(), -1); // never a point size
        EXPECT_EQ(font.weight(), c.weight);
        // `QFontInfo` reports the family that was actually resolved, so this fails when the face
        // is not available, not only when it is not asked for.
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Inter"));
    }
    // At the accessibility3 size, body text is larger than the 13 pixels the headline and body
    // styles use at the large size.
    EXPECT_GT(Font{TextStyle::body}.qfont(TypeSize::accessibility3).pixelSize(), 13);
}

// A window paints in bands: a text cut by a band's edge shows every glyph whole, the accents
// that rise above its capitals too.
TEST_F(TextTest, ATextPaintedInTwoBandsShowsWhatOnePaintShows) {
    for (const QString& words : {QStringLiteral("Ǻ Ḯ Ấp Ỗ"), QStringLiteral("Hello, glass")}) {
        SCOPED_TRACE(words.toStdString());
        const Layout layout(verbatim(words).font({TextStyle::largeTitle, FontWeight::bold}),
                            environment(), {});
        // 16 extra rows: 8 above the text, through the translate, and 8 below.
        const QSize size = layout.size().toSize() + QSize(0, 16);
        const auto paint = [&](std::optional<int> split) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.translate(0, 8); // room for what rises above the line
            if (!split) {
                layout.paint(painter);
                return image;
            }
            for (const QRect& band :
                 {QRect(0, -8, size.width(), *split + 8), QRect(0, *split, size.width(), 64)}) {
                painter.setClipRect(band);
                layout.paint(painter);
            }
            return image;
        };
        const QImage whole = paint(std::nullopt);
        // Tries every row from the image's top (-8) down to its last row as the seam.
        for (int split = -8; split < size.height() - 8; ++split)
            EXPECT_EQ(paint(split), whole) << "split at row " << split;
    }
}

} // namespace

namespace {

TEST_F(TextTest, MonospacedDigitsGiveEveryDigitTheSameAdvance) {
    auto width = [](const char* digits, bool tabular) {
        Font font{TextStyle::title, FontWeight::semibold};
        font.monospacedDigits = tabular;
        return Layout(verbatim(QString::fromLatin1(digits)).font(font), environment(), {})
            .size()
            .width();
    };
    // Without tabular digits "111" and "000" differ in width; this shows the equal widths below
    // come from the setting.
    EXPECT_NE(width("111", false), width("000", false)); // the face's own figures are proportional
    EXPECT_DOUBLE_EQ(width("111", true), width("000", true));
    // Separators between digits keep the equality: "1:11" and "0:00" lay out to the same width.
    EXPECT_DOUBLE_EQ(width("1:11", true), width("0:00", true));
}

// A window keeps the lines it drew, shaped, for drawing them again: the same words in another
// weight, with tabular digits or wrapped otherwise are never drawn from another's glyphs.
TEST_F(TextTest, TextsDrawTheSameFromTheWindowsShapedLines) {
    const QString words = QStringLiteral("Next at 11:05 and 12:47, 1¾ glasses");
    // The last text repeats the first, so a cache can hand it the first one's lines. The others
    // share its words but differ in weight, digits or wrapping width.
    const Node view = vstack({verbatim(words), verbatim(words).font(Font{}.bold()),
                              verbatim(words).font(Font{}.withMonospacedDigits()),
                              verbatim(words).frame(120, std::nullopt), verbatim(words)},
                             HorizontalAlignment::leading, 4);
    // Drawn without a cache, as the image every cached render must match.
    const QImage fresh = render(view, environment(), 320, 1);
    Environment kept = environment();
    // One cache shared across both rounds. The second round draws only from lines kept in the
    // first.
    kept.textCache = std::make_shared<TextCache>();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(render(view, kept, 320, 1), fresh);
    }
}

} // namespace
