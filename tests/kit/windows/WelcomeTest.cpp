// The welcome pieces: step buttons and rows, the welcome steps page with its size report and
// its scrolling arrangement (its bar beside the column), the single-page welcome with its
// permission rows, and pictures of both pages in either scheme compared with their references.
#include "kit/brand/KestraMetrics.h"
#include "kit/windows/FixedWindowContent.h"
#include "kit/windows/WelcomeLayout.h"
#include "kit/windows/WelcomeSteps.h"
#include "kit/windows/WelcomeStepsLayout.h"
#include "platform/login/LocalLoginService.h"
#include "platform/login/LoginItem.h"
#include "tests/kit/panel/PreferencesFixture.h"
#include "tests/support/PictureReference.h"
#include "ui/AccessibilityTree.h"
#include "ui/Localization.h"
#include "ui/NodeImpl.h"
#include "ui/Render.h"
#include "ui/TreeQuery.h"

#include <cmath>
#include <functional>

using namespace DewlightPlatform;
using namespace KestraUI;
using Role = ui::AccessibleNode::Role;

namespace {

// Builds the brand every test here uses; only the first colour varies between callers, and the
// other fields stay fixed so pictures and contrast checks differ only where a test asks.
KestraBrand brand(QColor color = QColor(10, 158, 194)) {
    return {QStringLiteral("Dewlight"), color, KestraBrand::Connection::offline,
            QColor(90, 200, 250), QColor(0, 110, 150)};
}

// The fixture adds reading helpers on top of PreferencesTest, whose layout, makeHost, click, key,
// frame and textElement the tests below call directly.
class WelcomeTest : public PreferencesTest {
protected:
    // This hides the base fixture's environment() and changes only the colour scheme. Every render
    // and layout call below that takes no scheme therefore draws in light.
    static ui::Environment environment(ui::ColorScheme scheme = ui::ColorScheme::light) {
        ui::Environment env = PreferencesTest::environment();
        env.scheme = scheme;
        return env;
    }
    // Lays the view out at `width`, 496 unless given, and reads its accessibility tree from the
    // root. Tests can check roles and labels this way without building a host.
    static std::vector<ui::AccessibleNode> read(const ui::Node& view, double width = 496) {
        return ui::accessibilityTree(layout(view, width).root());
    }
    // Matches the label exactly and requires the button role, so a badge or text that reads
    // "Allow" is not counted as the button.
    static bool hasButton(const std::vector<ui::AccessibleNode>& nodes, const QString& label) {
        return std::any_of(nodes.begin(), nodes.end(), [&](const ui::AccessibleNode& n) {
            return n.role == Role::button && n.label == label;
        });
    }
    // Whether the placed element carrying `id` lies inside a scroll view.
    static bool insideScrollView(const ui::Element& root, QStringView id) {
        // Stays false when no placed element carries `id`. When several do, the last one visited
        // in depth-first order decides.
        bool inside = false;
        // A std::function holds the walk because a lambda cannot call itself by name. `scrolling`
        // passes the ancestors' answer down to each child.
        std::function<void(const ui::Element&, bool)> walk = [&](const ui::Element& e,
                                                                 bool scrolling) {
            // An element that was not placed is skipped together with its whole subtree, so an id
            // found only there counts as not inside.
            if (!e.placed)
                return;
            // An element that is itself the scroll view counts as inside it, as does everything
            // below it.
            const bool now = scrolling || e.node->get<ui::Scrolling>() != nullptr;
            if (e.explicitId == id)
                inside = now;
            for (const ui::Element& child : e.children)
                walk(child, now);
        };
        walk(root, false);
        return inside;
    }
};

// A page with a card of `cardHeight`, its buttons writing what they did into `log`.
WelcomeStepsLayout page(std::vector<QString>& log, double cardHeight = 60) {
    // The buttons capture `log` by reference, so the vector must outlive the layout and any host
    // built from it.
    WelcomeStepsLayout layout;
    layout.brand = brand();
    layout.title = Text::verbatim("Welcome to Dewlight");
    layout.lead = Text::verbatim("A few steps, and it reminds you to drink.");
    // The step label below is fixed text, not derived from these two numbers. A test that changes
    // stepCount still finds "Step 2 of 3".
    layout.step = 2;
    layout.stepCount = 3;
    layout.stepLabel = Text::verbatim("Step 2 of 3");
    layout.stepTitle = Text::verbatim("Working hours");
    layout.privacy = Text::verbatim("Your drinks stay on this computer.");
    // The false in each button is its disabled flag, as ADisabledPrimaryIgnoresReturn shows by
    // setting isDisabled on the primary. All three buttons start enabled.
    layout.skip =
        WelcomeStepsButton{Text::verbatim("Skip"), false, [&log] { log.push_back("skip"); }};
    layout.back =
        WelcomeStepsButton{Text::verbatim("Back"), false, [&log] { log.push_back("back"); }};
    layout.primary = WelcomeStepsButton{Text::verbatim("Continue"), false,
                                        [&log] { log.push_back("continue"); }};
    layout.note = Text::verbatim("You can change all of this later.");
    // The done row is pinned to `cardHeight` and aligned to the top leading corner. A cardHeight
    // of 900 is what makes the step too tall for the 600 px hosts in the scrolling tests.
    layout.card =
        ui::Node(WelcomeStepRow{WelcomeStepState::done, Text::verbatim("Notifications are on."),
                                std::nullopt, brand(), ui::verbatim("Allow notifications.")})
            .frame(std::nullopt, cardHeight, ui::Alignment::topLeading());
    return layout;
}

// One pale yellow and one dark blue brand colour: the title must turn black on the first and white
// on the second.
TEST_F(WelcomeTest, AProminentButtonTitleContrastsWithTheBrandColour) {
    const struct {
        QColor color;
        QColor title;
    } cases[] = {{QColor(255, 240, 140), Qt::black}, {QColor(20, 40, 120), Qt::white}};
    for (const auto& c : cases) {
        // The trailing true asks for the prominent style, which is the one that fills with the
        // brand colour.
        const ui::Layout laid = layout(
            WelcomeButton{{Text::verbatim("Continue"), false, [] {}}, brand(c.color), true}, 300);
        const ui::Element* title = textElement(laid.root(), "Continue");
        ASSERT_NE(title, nullptr);
        // The foreground is resolved in the title's own environment, so a colour that depends on
        // that environment becomes a concrete QColor before the comparison.
        EXPECT_EQ(title->env().foreground.resolve(title->env()), c.title)
            << c.color.name().toStdString();
    }
}

// Checks two things about a disabled button: no input path fires it, and its fill is drawn at half
// alpha.
TEST_F(WelcomeTest, ADisabledProminentButtonKeepsHalfItsFillAndDoesNotAct) {
    int pressed = 0;
    const QColor dark(20, 40, 120);
    // The host is 300 by 100. A click at the button's centre, then Tab and Space, cover both the
    // pointer path and the keyboard path.
    auto host = makeHost(
        [&] {
            return ui::Node(WelcomeButton{{Text::verbatim("Continue"), true, [&] { ++pressed; }},
                                          brand(dark),
                                          true})
                .id("button");
        },
        {300, 100});
    click(*host, centre(*host, u"button"));
    key(*host, Qt::Key_Tab);
    key(*host, Qt::Key_Space);
    settle();
    EXPECT_EQ(pressed, 0);
    // The capsule at half strength over the (transparent) host: the brand colour's own hue
    // at half its alpha, sampled beside the title.
    const QImage image =
        ui::render(WelcomeButton{{Text::verbatim("Continue"), true, [] {}}, brand(dark), true},
                   environment(), 300, 1);
    // The sample sits at the horizontal middle, three pixels from the top: inside the capsule but
    // above the title's glyphs. Half of 255 is about 128, and the tolerance of 3 absorbs rounding.
    const QColor side = image.pixelColor(image.width() / 2, 3).toRgb();
    EXPECT_NEAR(side.alpha(), 128, 3);
}

// At a width of only 120 the title must neither wrap nor end in an ellipsis (U+2026). Its frame
// grows wider than 120 instead, for both styles.
TEST_F(WelcomeTest, ALongButtonTitleStaysOnOneLineAtItsFullWidth) {
    const QString title = "Allow notifications from this application, please";
    for (const bool prominent : {true, false}) {
        const ui::Layout laid =
            layout(ui::hstack({ui::Node(
                       WelcomeButton{{Text::verbatim(title), false, [] {}}, brand(), prominent})}),
                   120);
        const ui::Element* text = textElement(laid.root(), title);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->lines.size(), 1u);
        EXPECT_FALSE(text->lines.front().text.endsWith(QChar(0x2026)));
        EXPECT_GT(text->frame.width(), 120);
    }
}

TEST_F(WelcomeTest, AStepRowShowsTheCelebrationOnlyWhenDoneAndTheActionOnlyWhenNot) {
    const struct {
        WelcomeStepState state;
        bool celebration;
        bool action;
        bool showsCelebration;
        bool showsAction;
    } cases[] = {
        {WelcomeStepState::done, true, true, true, false},
        {WelcomeStepState::done, false, false, false, false},
        {WelcomeStepState::attention, true, true, false, true},
        {WelcomeStepState::todo, false, false, false, false},
        {WelcomeStepState::todo, true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.state));
        // The detail text is always supplied, and the test checks it is shown in every state. Only
        // the two optional parts vary.
        const WelcomeStepRow row{
            c.state, c.celebration ? std::optional(Text::verbatim("All set.")) : std::nullopt,
            c.action ? std::optional(WelcomeStepsButton{Text::verbatim("Allow"), false, [] {}})
                     : std::nullopt,
            brand(), ui::verbatim("Allow notifications.")};
        const ui::Layout laid = layout(row, 496);
        EXPECT_NE(textElement(laid.root(), "Allow notifications."), nullptr);
        EXPECT_EQ(textElement(laid.root(), "All set.") != nullptr, c.showsCelebration);
        EXPECT_EQ(hasButton(ui::accessibilityTree(laid.root()), "Allow"), c.showsAction);
        // The mark is decoration: only the detail, celebration and button are read.
        for (const ui::AccessibleNode& node : ui::accessibilityTree(laid.root()))
            EXPECT_NE(node.role, Role::image);
    }
}

// A count of 0 or -2 still draws one dot. Removing the step label removes the dots and the label
// together, which the case with 0 expected dots checks.
TEST_F(WelcomeTest, TheProgressShowsOneDotPerStepAndAtLeastOne) {
    std::vector<QString> log;
    const struct {
        int count;
        bool label;
        std::size_t dots; // 0: no dots at all
    } cases[] = {{3, true, 3}, {0, true, 1}, {-2, true, 1}, {3, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        WelcomeStepsLayout layout = page(log);
        layout.stepCount = c.count;
        if (!c.label)
            layout.stepLabel.reset();
        // The qualification is needed because the local `layout` shadows the fixture's static
        // layout method.
        const ui::Layout laid = PreferencesTest::layout(layout, 560);
        const ui::Element* dots = laid.find(QString::fromLatin1(WelcomeStepsStyle::dotsId));
        if (c.dots == 0) {
            EXPECT_EQ(dots, nullptr);
            EXPECT_EQ(textElement(laid.root(), "Step 2 of 3"), nullptr);
            continue;
        }
        ASSERT_NE(dots, nullptr);
        std::size_t circles = 0;
        // Counts leaf elements exactly 8 by 8 as dots. Leaves of any other size inside the dots
        // element are ignored.
        ui::visit(*dots, [&](const ui::Element& e) {
            if (e.children.empty() && e.frame.size() == QSizeF(8, 8))
                ++circles;
        });
        EXPECT_EQ(circles, c.dots);
    }
}

// The environment key hands the page a report callback, the same route a fixed window's content
// uses. Every size reported is collected.
TEST_F(WelcomeTest, ThePageReportsItsIdealHeightOnceBothPartsAreMeasured) {
    std::vector<QString> log;
    std::vector<QSizeF> reports;
    auto host = makeHost(
        [&] {
            return ui::Node(page(log)).environment(
                fixedWindowIdealSizeKey,
                FixedWindowSizeReport{[&](QSizeF size) { reports.push_back(size); }});
        },
        {560, 900});
    settle();
    const QRectF step = frame(*host, QString::fromLatin1(WelcomeStepsStyle::stepPartId));
    const QRectF footer = frame(*host, QString::fromLatin1(WelcomeStepsStyle::footerId));
    ASSERT_FALSE(reports.empty());
    // The last report must be 560 wide, with the height welcomeStepsIdealHeight derives from the
    // measured heights of the step part and the footer.
    EXPECT_EQ(reports.back(), QSizeF(560, welcomeStepsIdealHeight(step.height(), footer.height())));
    // Nothing with a height still unknown.
    for (const QSizeF& size : reports)
        EXPECT_GT(size.height(), 80 + 32);

    // Outside a fixed window nobody is asked.
    auto bare = makeHost([&] { return ui::Node(page(log)); }, {560, 900});
    settle();
    EXPECT_EQ(bare->layout()->size().width(), 560);
}

TEST_F(WelcomeTest, AStepTallerThanTheWindowScrollsWhileTheFooterStaysInView) {
    std::vector<QString> log;
    // Room enough: one column, nothing scrolls.
    auto tall = makeHost([&] { return ui::Node(page(log, 60)); }, {560, 1200});
    EXPECT_FALSE(insideScrollView(tall->layout()->root(),
                                  QString::fromLatin1(WelcomeStepsStyle::stepPartId)));

    // A card of 900 in a 600 px host forces the scrolling arrangement. Only the step part scrolls,
    // and the footer stays placed inside the 560 by 600 window.
    auto host = makeHost([&] { return ui::Node(page(log, 900)); }, {560, 600});
    settle();
    const ui::Element& root = host->layout()->root();
    EXPECT_TRUE(insideScrollView(root, QString::fromLatin1(WelcomeStepsStyle::stepPartId)));
    const QRectF footer = frame(*host, QString::fromLatin1(WelcomeStepsStyle::footerId));
    EXPECT_FALSE(footer.isEmpty());
    EXPECT_TRUE(QRectF(0, 0, 560, 600).contains(footer)) << footer.bottom();
    EXPECT_FALSE(insideScrollView(root, QString::fromLatin1(WelcomeStepsStyle::footerId)));

    // Return presses the primary button, also when it is the only one.
    key(*host, Qt::Key_Return);
    settle();
    EXPECT_EQ(log, std::vector<QString>{"continue"});
}

TEST_F(WelcomeTest, TheScrollBarOfATallStepRunsBesideTheColumnNotOverIt) {
    std::vector<QString> log;
    auto host = makeHost([&] { return ui::Node(page(log, 900)); }, {560, 600});
    settle();
    // Keeps the last placed scrolling element found in depth-first order. That is the scroll view
    // the bar position is measured from.
    const ui::Element* scroll = nullptr;
    std::function<void(const ui::Element&)> walk = [&](const ui::Element& e) {
        if (e.placed && e.node->get<ui::Scrolling>())
            scroll = &e;
        for (const ui::Element& child : e.children)
            walk(child);
    };
    walk(host->layout()->root());
    ASSERT_NE(scroll, nullptr);
    // The bar is drawn along the view's trailing edge, that far inside it.
    const double bar =
        scroll->frame.right() - ui::scrollIndicatorInset - ui::scrollIndicatorThickness;
    const QRectF step = frame(*host, QString::fromLatin1(WelcomeStepsStyle::stepPartId));
    const QRectF dots = frame(*host, QString::fromLatin1(WelcomeStepsStyle::dotsId));
    ASSERT_FALSE(dots.isEmpty());
    EXPECT_GE(bar, step.right()) << "the bar covers the step's edge";
    EXPECT_GE(bar, dots.right()) << "the bar covers the last progress dot";
    // The column keeps its width and the bar stays in the window.
    EXPECT_DOUBLE_EQ(step.width(), KestraMetrics::contentWidth);
    EXPECT_LE(scroll->frame.right(), 560);
}

TEST_F(WelcomeTest, ADisabledPrimaryIgnoresReturn) {
    std::vector<QString> log;
    auto host = makeHost(
        [&] {
            // Skip, back and note are removed and the primary is disabled, so Return has no
            // enabled button to reach.
            WelcomeStepsLayout layout = page(log);
            layout.skip.reset();
            layout.back.reset();
            layout.note.reset();
            layout.primary.isDisabled = true;
            return ui::Node(layout);
        },
        {560, 900});
    key(*host, Qt::Key_Return);
    settle();
    EXPECT_TRUE(log.empty());
    // The accessibility nodes confirm that a reset button is not merely hidden but gone from what
    // is read.
    const auto nodes = host->accessibleNodes();
    EXPECT_FALSE(hasButton(nodes, "Skip"));
    EXPECT_FALSE(hasButton(nodes, "Back"));
}

TEST_F(WelcomeTest, APermissionRowShowsItsBadgeTagAndButtonByState) {
    const struct {
        bool granted;
        bool optional;
        const char* badge;
        bool button;
    } cases[] = {{true, false, "Allowed", false},
                 {false, false, "Not allowed yet", true},
                 {false, true, "Not allowed yet", true}};
    // Whether granted or not sets the badge text and whether the button appears. The optional flag
    // alone decides the "Optional" tag.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.badge);
        const PermissionRow row{2,
                                c.granted,
                                c.optional,
                                Text::verbatim("Notifications"),
                                Text::verbatim("So the reminders can reach you."),
                                Text::verbatim("Allow"),
                                ui::Color::fixed(QColor(10, 158, 194)),
                                [] {}};
        // Laid out at 432 wide. The badge is found by its label on any node, whatever that node's
        // role.
        const auto nodes = read(row, 432);
        EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(),
                                [&](const auto& n) { return n.label == c.badge; }));
        EXPECT_EQ(hasButton(nodes, "Allow"), c.button);
        EXPECT_EQ(textElement(layout(row, 432).root(), "Optional") != nullptr, c.optional);
    }
}

TEST_F(WelcomeTest, NumbersInACircleAreDrawnForAnyInteger) {
    // Covers zero, one to three digits, four and six digits, and a negative number.
    for (const int number : {0, 7, 42, 999, 1000, 123456, -3}) {
        SCOPED_TRACE(number);
        const QImage image = ui::render(
            numberedCircle(number).font(ui::Font{ui::TextStyle::title2}), environment(), 40, 2);
        // Counts pixels with any alpha in a render 40 wide at scale 2. More than 40 of them means
        // something was actually drawn for the number.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixelColor(x, y).alpha() > 0;
        EXPECT_GT(inked, 40);
        // Only 1000, 123456 and -3 reach this check. The numbers 0 to 999 are checked for ink
        // only.
        if (number > 999 || number < 0) {
            // Digits drawn by the kit stay inside the circle.
            const ui::Layout laid = layout(numberedCircle(number), 40);
            const ui::Element* digits = textElement(laid.root(), QString::number(number));
            ASSERT_NE(digits, nullptr);
            EXPECT_TRUE(laid.root().frame.contains(digits->frame));
        }
    }
}

TEST_F(WelcomeTest, TheSinglePageWelcomeStartsOnReturnAndReadsTheLoginItemOnAppear) {
    auto service = std::make_unique<LocalLoginService>();
    // The reference is taken before the move, so the test can still read the service's counters
    // while `item` holds the service.
    LocalLoginService& login = *service;
    LoginItem item(std::move(service));
    int started = 0;
    auto host = makeHost(
        [&] {
            // Designated initializers must follow the declaration order of WelcomeLayout's fields.
            return ui::Node(WelcomeLayout{
                .brand = brand(),
                .title = Text::verbatim("Welcome"),
                .subtitle = Text::verbatim("Drink water, gently."),
                .privacy = Text::verbatim("Nothing leaves this computer."),
                .privacySymbol = "hand.raised",
                .start = [&] { ++started; },
                .permissions = {},
                .login = &item,
            });
        },
        {480, 700});
    // Checked right after makeHost, before any settle: the status read happens when the page
    // appears, not on a later turn.
    EXPECT_GE(login.statusReads, 1) << "refreshed when it came on screen";
    key(*host, Qt::Key_Return);
    settle();
    EXPECT_EQ(started, 1);

    // The switch asks the item, and shows what the item then reports.
    const auto nodes = host->accessibleNodes();
    const auto toggle = std::find_if(nodes.begin(), nodes.end(),
                                     [](const auto& n) { return n.label == "Open at Login"; });
    ASSERT_NE(toggle, nodes.end());
    // The switch is activated through its accessibility identity. The test then expects one
    // register call, the item enabled, and the switch reading as checked.
    EXPECT_TRUE(host->activate(toggle->identity));
    settle();
    EXPECT_EQ(login.registerCalls, 1);
    EXPECT_TRUE(item.enabled());
    const auto after = host->accessibleNode(toggle->identity);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->checked, std::optional(true));
}

TEST_F(WelcomeTest, PicturesOfAWelcomeStepAndTheSinglePageWelcomeInBothSchemes) {
    std::vector<QString> log;
    LoginItem item(std::make_unique<LocalLoginService>());
    for (const auto scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
        ui::Environment env = environment(scheme);
        // The localizer is pinned to US English, so the rendered text matches the stored
        // references whatever the machine's locale is.
        env.localizer = ui::shippedLocalizer(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString suffix = scheme == ui::ColorScheme::dark ? "dark" : "light";

        WelcomeStepsLayout steps = page(log);
        steps.card = ui::vstack(
            {ui::Node(WelcomeStepRow{WelcomeStepState::done,
                                     Text::verbatim("Notifications are on."), std::nullopt, brand(),
                                     ui::verbatim("Allow notifications so reminders reach you.")}),
             ui::Node(WelcomeStepRow{
                 WelcomeStepState::attention, std::nullopt,
                 WelcomeStepsButton{Text::verbatim("Open Settings"), false, [] {}}, brand(),
                 ui::verbatim("Do Not Disturb is on: reminders stay silent.")}),
             ui::Node(WelcomeStepRow{WelcomeStepState::todo, std::nullopt, std::nullopt, brand(),
                                     ui::verbatim("Pick the hours you work.")})},
            ui::HorizontalAlignment::leading, 0);
        const QImage stepImage = ui::render(steps, env, 560, 2);
        // Rendered at width 560 and scale 2, so the picture is 1120 pixels wide.
        EXPECT_EQ(stepImage.width(), 1120);
        EXPECT_TRUE(DewlightTest::matchesReference(
            stepImage, QStringLiteral("kit/welcome-step-%1@2x").arg(suffix)));
        // A screen too short for the step: it scrolls, its bar beside the column.
        const QImage scrolling =
            ui::render(ui::Node(page(log, 900)).frame(std::nullopt, 600), env, 560, 2);
        EXPECT_TRUE(DewlightTest::matchesReference(
            scrolling, QStringLiteral("kit/welcome-step-scrolling-%1@2x").arg(suffix)));

        const WelcomeLayout welcome{
            .brand = brand(),
            .title = Text::verbatim("Welcome to Dewlight"),
            .subtitle =
                Text::verbatim("A gentle reminder to drink water during your working hours."),
            .privacy = Text::verbatim("Your drinks stay on this computer."),
            .privacySymbol = "hand.raised",
            .start = [] {},
            .permissions = {PermissionRow{1, true, false, Text::verbatim("Notifications"),
                                          Text::verbatim("So the reminders can reach you."),
                                          Text::verbatim("Allow"),
                                          ui::Color::fixed(QColor(10, 158, 194)), [] {}},
                            PermissionRow{2, false, true, Text::verbatim("Start with the session"),
                                          Text::verbatim("Dewlight opens when you log in."),
                                          Text::verbatim("Allow"),
                                          ui::Color::fixed(QColor(10, 158, 194)), [] {}}},
            .login = &item,
        };
        // The window background fill gives the page an opaque ground in the picture. Width 480 at
        // scale 2 gives the 960 checked below.
        const QImage welcomeImage =
            ui::render(ui::Node(welcome).background(
                           ui::fill(ui::Shape::rectangle(), ui::Color::windowBackground())),
                       env, 480, 2);
        EXPECT_EQ(welcomeImage.width(), 960);
        EXPECT_TRUE(DewlightTest::matchesReference(
            welcomeImage, QStringLiteral("kit/welcome-page-%1@2x").arg(suffix)));
    }
}

} // namespace
