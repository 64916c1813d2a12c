// The panel frame: its column, header, footer, shortcuts, focus reports and the update card.
#include "kit/panel/Panel.h"

#include "KitFixture.h"
#include "PanelSample.h"
#include "kit/brand/BrandPalette.h"
#include "kit/brand/PrivacyGreen.h"
#include "kit/panel/UpdateCard.h"
#include "platform/login/LocalLoginService.h"
#include "platform/runtime/EventLoop.h"
#include "tests/support/FakeUpdateNotifier.h"
#include "tests/support/HidingWindow.h"
#include "ui/AccessibilityTree.h"
#include "ui/NodeImpl.h"
#include "ui/TreeQuery.h"

#include <QSignalSpy>
#include <QTimer>

using namespace DewlightPlatform;
using namespace KestraUI;
using ui::ColorScheme;
using namespace PanelSample;

namespace {

// Fixture for the panel tests. show() builds a host for a PanelModel, with an optional update
// notifier, and sends every URL the panel asks to open into `opened`. shortcuts() lists the
// keyboard shortcuts the current layout carries.
class PanelTest : public KitTest {
protected:
    // A host showing the panel under `notifier` (none: no notifier installed), sized to it.
    std::unique_ptr<ui::Host> show(PanelModel& model, UpdateNotifier* notifier = nullptr) {
        // The closure keeps the model by reference and reads it on each build, so a test can
        // change a model field, call host->rebuild() and see the change. The model and the fixture
        // must outlive the host.
        ui::Host::View view = [&model, notifier, this] {
            ui::Node panel = model.panel();
            // With no notifier, UpdateNotifierKey is left unset.
            // WithoutANotifierThereIsNoCardAndNothingToAsk depends on this.
            if (notifier)
                panel = panel.environment(UpdateNotifierKey, QPointer<UpdateNotifier>(notifier));
            // OpenURLKey is replaced by a recorder, so the update card's Download button can be
            // checked against `opened` in TheUpdateCardComesAndGoesBetweenContentAndFooter.
            return panel.environment(OpenURLKey,
                                     [this](const QUrl& url) { opened.push_back(url); });
        };
        // The host is 368 wide, the panel's fixed column width, and 640 tall, which leaves room
        // for the update card to appear.
        auto host = makeHost(view, {368, 640});
        return host;
    }
    // Walks every laid-out element with ui::visit and gathers the key of each ui::Shortcut it
    // finds. Duplicates are kept, in visit order. Callers only test whether a combination is
    // present.
    static std::vector<QKeyCombination> shortcuts(const ui::Host& host) {
        std::vector<QKeyCombination> found;
        ui::visit(host.layout()->root(), [&](const ui::Element& e) {
            if (const ui::Shortcut* shortcut = e.node->get<ui::Shortcut>())
                found.push_back(shortcut->key);
        });
        return found;
    }

    // The URLs the panel asked to open, in the order asked. Each test gets a new fixture, so the
    // list starts empty.
    std::vector<QUrl> opened;
};

// Ctrl+Comma, looked for in shortcuts() and pressed through key(); it should exist only while the
// preferences button does.
const QKeyCombination preferencesKey(Qt::ControlModifier, Qt::Key_Comma);
const QKeyCombination quitKey(Qt::ControlModifier, Qt::Key_Q);

// Proposing 500 still gives a width of 368, so the panel fixes its own width. With padding and
// spacing of 16, the header sits at (16, 16) and is 368 − 2×16 = 336 wide. Content, footer and the
// panel's bottom edge each follow 16 below the part above. With no notifier, the update card has
// an empty frame.
TEST_F(PanelTest, TheColumnIs368WideWithPaddingAndSpacingOf16) {
    PanelModel model;
    const ui::Layout panel = layout(model.panel(), 500);
    EXPECT_EQ(panel.size().width(), 368);
    const QRectF header = panel.frame(PanelPart::header);
    const QRectF content = panel.frame(PanelPart::content);
    const QRectF footer = panel.frame(PanelPart::footer);
    EXPECT_EQ(header.topLeft(), QPointF(16, 16));
    EXPECT_EQ(header.width(), 336);
    EXPECT_EQ(content, QRectF(16, header.bottom() + 16, 336, 120));
    EXPECT_EQ(footer.top(), content.bottom() + 16);
    EXPECT_EQ(panel.size().height(), footer.bottom() + 16);
    EXPECT_TRUE(panel.frame(PanelPart::updateCard).isEmpty());
}

// The long status is laid out at width 368. It has to wrap to more than two lines, so it is cut to
// two, and the second line ends in U+2026, the horizontal ellipsis.
TEST_F(PanelTest, AStatusOfThreeLinesShowsTwoEndingInAnEllipsis) {
    PanelModel model;
    model.status = Text::verbatim(QStringLiteral(
        "Reminders need attention because the notification service did not answer and the "
        "reminders of today could not be planned again after the last change"));
    const ui::Layout panel = layout(model.panel(), 368);
    const auto shown = texts(*panel.find(PanelPart::header));
    // Takes the first header text that starts with "Rem", which is the status. The other header
    // texts do not begin that way.
    const auto status = std::find_if(
        shown.begin(), shown.end(), [](const ui::Element* e) { return e->text.startsWith("Rem"); });
    ASSERT_NE(status, shown.end());
    ASSERT_EQ((*status)->lines.size(), 2u);
    EXPECT_TRUE((*status)->lines.back().text.endsWith(QChar(0x2026)));
}

TEST_F(PanelTest, DotColoursFollowTheScheme) {
    // Indexed by int(scheme) below, so this table assumes light is 0 and dark is 1: the first red
    // is for light, the second for dark.
    const QColor red[] = {QColor(255, 59, 48), QColor(255, 69, 58)};
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const int s = int(scheme);
        const std::pair<PanelStatus, QColor> expected[] = {
            {PanelStatus::working, PrivacyGreen::color(scheme)},
            {PanelStatus::off, painted(BrandPalette::muted, scheme)},
            {PanelStatus::attention,
             scheme == ColorScheme::dark ? QColor(255, 159, 10) : QColor(184, 80, 0)},
            {PanelStatus::recording, red[s]},
        };
        // Checks the table against allPanelStatuses for both length and order. A new status makes
        // this test fail until a row is added here in the same position.
        ASSERT_EQ(std::size(expected), allPanelStatuses.size());
        for (std::size_t i = 0; i < allPanelStatuses.size(); ++i) {
            EXPECT_EQ(expected[i].first, allPanelStatuses[i]);
            EXPECT_EQ(painted(dotColor(allPanelStatuses[i], scheme), scheme), expected[i].second)
                << i << " in scheme " << s;
        }
    }
    // Pins the light privacy green in float RGB, so the working dot's colour is checked against a
    // fixed value as well as through PrivacyGreen.
    EXPECT_EQ(PrivacyGreen::color(ColorScheme::light), QColor::fromRgbF(0.09f, 0.44f, 0.18f));
}

TEST_F(PanelTest, TheVersionLineCarriesTheBadgeOnOneBaseline) {
    // Both an empty version and a null version show "?" inside the parentheses.
    EXPECT_EQ(footerVersionLine("1.0.3"), "Norvane (1.0.3)");
    EXPECT_EQ(footerVersionLine(""), "Norvane (?)");
    EXPECT_EQ(footerVersionLine(nullptr), "Norvane (?)");

    PanelModel model;
    // Lays out the panel again on each call, so it reflects the model's current footer action.
    // Each text is paired with its absolute baseline: frame top plus first-line baseline. Equal
    // numbers mean the texts share one baseline.
    const auto versionTexts = [&] {
        const ui::Layout panel = layout(model.panel(), 368);
        std::vector<std::pair<QString, double>> found;
        for (const ui::Element* e : texts(*panel.find(PanelPart::versionLine)))
            found.emplace_back(e->text, e->frame.top() + e->lines.front().baseline);
        return found;
    };
    auto shown = versionTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].first.startsWith("Norvane (") && shown[0].first.endsWith(")"));

    model.action = PanelFooterAction{.symbol = "clock", .title = "History"};
    // An action with no badge adds no text to the version line.
    EXPECT_EQ(versionTexts().size(), 1u); // no badge, no separator

    model.action->badge = Text::verbatim("Beta");
    // With a badge the line has three texts in order: version, separator, badge. The two baseline
    // checks below confirm that all three share one baseline.
    shown = versionTexts();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].first, "·");
    EXPECT_EQ(shown[2].first, "Beta");
    EXPECT_DOUBLE_EQ(shown[1].second, shown[0].second);
    EXPECT_DOUBLE_EQ(shown[2].second, shown[0].second);
    // Read aloud without the separator; the button never shows the badge.
    const ui::Layout panel = layout(model.panel(), 368);
    // Collects the labels from the footer's accessibility tree. The separator must not be read
    // aloud, while the texts around it can be.
    QStringList read;
    for (const auto& node : ui::accessibilityTree(*panel.find(PanelPart::footer)))
        read << node.label;
    EXPECT_FALSE(read.contains("·"));
    // The footer action's button has no text elements, so its badge appears only on the version
    // line.
    EXPECT_TRUE(texts(*panel.find(PanelPart::footerAction)).empty());
}

// With preferences shown, Ctrl+Comma exists and raises model.preferences to 1. After
// withPreferences is turned off and the host rebuilt, the shortcut is gone and pressing it leaves
// the count at 1. Ctrl+Q remains, and the preferences frame is an empty QRectF.
TEST_F(PanelTest, CtrlCommaExistsOnlyWithThePreferencesButton) {
    PanelModel model;
    auto host = show(model);
    auto keys = shortcuts(*host);
    EXPECT_NE(std::find(keys.begin(), keys.end(), preferencesKey), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), quitKey), keys.end());
    key(*host, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(model.preferences, 1);

    model.withPreferences = false;
    host->rebuild();
    keys = shortcuts(*host);
    EXPECT_EQ(std::find(keys.begin(), keys.end(), preferencesKey), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), quitKey), keys.end());
    key(*host, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(model.preferences, 1);
    EXPECT_EQ(frame(*host, PanelPart::preferences), QRectF());
}

// Clicks the centres of the guide and preferences buttons and checks that each callback counted
// once. The footer buttons must read out in this order: Preferences, Getting Started, Quit.
TEST_F(PanelTest, FooterButtonsActAndSayTheirTitle) {
    PanelModel model;
    auto host = show(model);
    click(*host, centre(*host, PanelPart::guide));
    EXPECT_EQ(model.guides, 1);
    click(*host, centre(*host, PanelPart::preferences));
    EXPECT_EQ(model.preferences, 1);
    QStringList buttons;
    for (const auto& node : host->accessibleNodes())
        if (node.role == ui::AccessibleNode::Role::button)
            buttons << node.label;
    EXPECT_EQ(buttons, (QStringList{"Preferences", "Getting Started", "Quit"}));
}

// A Quit that asks each window to close first would do nothing while the panel, which only
// hides, stands before a shown window in Qt's order.
TEST_F(PanelTest, QuitEndsTheRunThoughAShownWindowRefusesToClose) {
    // Each trigger is tried in a fresh run, with a new model and host. The name labels a failure.
    const std::vector<std::pair<const char*, std::function<void(ui::Host&)>>> triggers = {
        {"the Quit button", [](ui::Host& host) { click(host, centre(host, PanelPart::quit)); }},
        {"Ctrl+Q", [](ui::Host& host) { key(host, Qt::Key_Q, Qt::ControlModifier); }},
    };
    for (const auto& [name, triggerOf] : triggers) {
        const auto& trigger = triggerOf; // a lambda below captures it, which a binding cannot be
        PanelModel model;
        auto host = show(model);
        // Sets up a window that refuses to close behind the panel in the application's window
        // order. Without it, the test would show nothing, so it stops here.
        std::vector<DewlightTest::HidingBeforeOthers> tries;
        const auto windows = DewlightTest::hidingBeforeOthers(tries);
        ASSERT_TRUE(windows.hiding) << "no window came after the panel";
        // The trigger is posted so that it runs inside exec() below, where a quit can end the
        // loop.
        DewlightPlatform::postToNextTurn([&] { trigger(*host); });
        // A safety timer: if nothing ends the loop within 3000 ms, it exits with code 2. The test
        // then fails instead of hanging.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        guard.start(3000);
        // A Quit that worked ends exec() with 0; the guard's 2 means the application was left
        // running.
        EXPECT_EQ(QCoreApplication::exec(), 0) << name << " left the application running";
    }
}

// Tabbing goes switch, then preferences, then getting started. Preferences reports true when it
// gains focus and false when it loses it. Backtab brings focus back (true). Removing the button
// while it has focus must still report false, which gives four entries.
TEST_F(PanelTest, ThePreferencesButtonReportsItsFocusAndFalseWhenItLeaves) {
    PanelModel model;
    auto host = show(model);
    key(*host, Qt::Key_Tab); // the switch
    key(*host, Qt::Key_Tab); // preferences
    settle();
    key(*host, Qt::Key_Tab); // getting started
    settle();
    EXPECT_EQ(model.focus, (std::vector<bool>{true, false}));

    key(*host, Qt::Key_Backtab);
    settle();
    model.withPreferences = false; // the button goes while focused
    host->rebuild();
    settle();
    EXPECT_EQ(model.focus, (std::vector<bool>{true, false, true, false}));
}

// The switch's hit area is at least 44 by 44. A click 1 point inside its top-left corner, outside
// the drawn switch, still sends false. model.on stays true because the switch shows only what is
// published.
TEST_F(PanelTest, TheSwitchWritesThroughItsBindingOverItsWholeSquare) {
    PanelModel model;
    auto host = show(model);
    const QRectF square = frame(*host, PanelPart::onOff);
    EXPECT_GE(square.width(), 44);
    EXPECT_GE(square.height(), 44);
    click(*host, square.topLeft() + QPointF(1, 1)); // outside the drawn switch
    EXPECT_EQ(model.sent, (std::vector<bool>{false}));
    EXPECT_TRUE(model.on); // shows only what is published

    model.switchEnabled = false;
    host->rebuild();
    click(*host, square.center());
    click(*host, square.topLeft() + QPointF(1, 1));
    // Once disabled, neither the click at the centre nor the one at the corner sends anything, so
    // only the first false remains.
    EXPECT_EQ(model.sent.size(), 1u);
    const auto read = host->accessibleNodes();
    // The single toggle in the accessibility tree is named after the switch's label. It is
    // reported as disabled and still checked, matching model.on.
    const auto toggle = std::find_if(read.begin(), read.end(), [](const auto& n) {
        return n.role == ui::AccessibleNode::Role::toggle;
    });
    ASSERT_NE(toggle, read.end());
    EXPECT_EQ(toggle->label, "Dewlight");
    EXPECT_TRUE(toggle->disabled);
    EXPECT_EQ(toggle->checked, true);
}

TEST_F(PanelTest, TheSwitchTooltipFollowsItsState) {
    for (const bool on : {true, false}) {
        PanelModel model;
        model.on = on;
        // Pairs on with enabled and off with disabled. Across the two passes, the tooltip is
        // checked in both states and both enabled states.
        model.switchEnabled = on; // disabled or not, the tooltip follows the state
        const ui::Layout panel = layout(model.panel(), 368);
        const ui::Element* tip = nullptr;
        // The first element in the header that carries a ui::Tooltip is the switch's tooltip.
        ui::visit(*panel.find(PanelPart::header), [&](const ui::Element& e) {
            if (!tip && e.node->get<ui::Tooltip>())
                tip = &e;
        });
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->node->get<ui::Tooltip>()->key, on ? "Turn off" : "Turn on");
    }
}

// Appearing once asks the notifier for one check. An offer published later brings in a card 336
// wide, 16 below the content, and pushes the footer down by the card plus 16. The header and
// content frames do not move.
TEST_F(PanelTest, TheUpdateCardComesAndGoesBetweenContentAndFooter) {
    PanelModel model;
    FakeUpdateNotifier notifier;
    auto host = show(model, &notifier);
    EXPECT_EQ(notifier.checks, 1); // on screen once
    EXPECT_TRUE(frame(*host, PanelPart::updateCard).isEmpty());
    const QRectF header = frame(*host, PanelPart::header);
    const QRectF content = frame(*host, PanelPart::content);
    const QRectF footerBefore = frame(*host, PanelPart::footer);

    notifier.publish(offer); // arrives while the panel is open
    settle();
    const QRectF card = frame(*host, PanelPart::updateCard);
    ASSERT_FALSE(card.isEmpty());
    EXPECT_EQ(frame(*host, PanelPart::header), header);
    EXPECT_EQ(frame(*host, PanelPart::content), content);
    EXPECT_EQ(card.top(), content.bottom() + 16);
    EXPECT_EQ(frame(*host, PanelPart::footer).top(), card.bottom() + 16);
    EXPECT_EQ(card.width(), 336);
    EXPECT_NE(findText(host->layout()->root(), "Version 1.4 is here"), nullptr);

    // Finds a control by accessible label and returns the centre of its frame. If the label is
    // missing, it records a failure and returns (0, 0), so the click that follows lands on the
    // corner instead of crashing.
    const auto button = [&](const QString& label) {
        for (const auto& node : host->accessibleNodes())
            if (node.label == label)
                return node.frame.center();
        ADD_FAILURE() << label.toStdString();
        return QPointF();
    };
    // Download opens the offer's URL through the recorder and leaves the card in place. Not now
    // sets the offer aside once, removes the card, returns the footer to its first frame and asks
    // for no new check.
    click(*host, button("Download"));
    settle();
    EXPECT_EQ(opened, std::vector<QUrl>{offer.download});
    EXPECT_FALSE(frame(*host, PanelPart::updateCard).isEmpty()); // the offer stays

    click(*host, button("Not now"));
    settle();
    EXPECT_EQ(notifier.setAsides, 1);
    EXPECT_TRUE(frame(*host, PanelPart::updateCard).isEmpty());
    EXPECT_EQ(frame(*host, PanelPart::footer), footerBefore);
    EXPECT_EQ(notifier.checks, 1);
}

// With no notifier installed, there is no card frame and no Download text anywhere in the layout.
TEST_F(PanelTest, WithoutANotifierThereIsNoCardAndNothingToAsk) {
    PanelModel model;
    auto host = show(model);
    EXPECT_TRUE(frame(*host, PanelPart::updateCard).isEmpty());
    EXPECT_EQ(findText(host->layout()->root(), "Download"), nullptr);
}

TEST_F(PanelTest, ComingOnScreenRefreshesTheLoginItemAndAsksForACheck) {
    // LoginItem takes ownership of the service. The raw pointer is kept so that the test can
    // change the status the service reports.
    auto owned = std::make_unique<LocalLoginService>();
    LocalLoginService* service = owned.get();
    LoginItem item(std::move(owned));
    QSignalSpy changes(&item, &LoginItem::enabledChanged);
    PanelModel model;
    model.loginItem = &item;
    FakeUpdateNotifier notifier;
    auto host = show(model, &notifier);
    EXPECT_EQ(notifier.checks, 1);
    // The first appearance asks for one check. A login status that has not changed emits no
    // enabledChanged.
    EXPECT_EQ(changes.count(), 0);

    service->current = LoginItemStatus::enabled; // changed in the desktop's settings
    // Hiding and showing again counts as coming on screen. It asks for a second check, and it
    // refreshes the login item, which picks up enabled and emits once.
    host->hide();
    host->show();
    settle();
    EXPECT_EQ(notifier.checks, 2);
    EXPECT_TRUE(item.enabled());
    EXPECT_EQ(changes.count(), 1);

    // With loginItem cleared, appearing does not refresh. The item stays enabled even though the
    // service now reports notRegistered.
    model.loginItem = nullptr; // the status form without a refresh
    service->current = LoginItemStatus::notRegistered;
    host->rebuild();
    host->hide();
    host->show();
    settle();
    EXPECT_TRUE(item.enabled());
}

TEST_F(PanelTest, TheDotColourFormDrawsNoBackgroundAndKeepsTheBrandSwitch) {
    auto owned = std::make_unique<LocalLoginService>();
    LoginItem item(std::move(owned));
    bool on = true;
    // Builds the dot-colour form directly. Its settings are checked below: no preferences button,
    // the login item refreshed on appear, and the switch enabled.
    const KestraPanel panel = KestraPanel::withDotColor({
        .brand = brand,
        .status = "Recording",
        .dotColor = ui::Color::fixed(Qt::magenta),
        .isOn = ui::Binding<bool>::constant(on),
        .privacy = "Stays here.",
        .privacySymbol = "internaldrive",
        .showGuide = [] {},
        .footerAction = std::nullopt,
        .loginItem = item,
        .content = sampleContent(),
    });
    EXPECT_FALSE(panel.showPreferences);
    EXPECT_EQ(panel.refreshLoginItemOnAppear, &item);
    EXPECT_TRUE(panel.isSwitchEnabled);

    // A corner of the column: the brand background in the status form, nothing in this one.
    EXPECT_EQ(pixel(panel, 368, {2, 2}).alpha(), 0);
    PanelModel model;
    EXPECT_EQ(pixel(model.panel(), 368, {2, 2}).alpha(), 255);
    // The switch is on in the brand colour in both forms.
    const ui::Layout laidOut = layout(panel, 368);
    const QRectF onOff = laidOut.frame(PanelPart::onOff);
    // Rendered at scale 1. The pixel 12 left of the switch's centre is compared with the brand
    // colour, allowing a difference of 6.
    const QImage image = ui::render(panel, environment(), 368, 1);
    EXPECT_TRUE(
        near(image.pixelColor(QPointF(onOff.center().x() - 12, onOff.center().y()).toPoint()),
             brand.color, 6));
    // The header dot is the colour given: its centre, 4 points before the status line, 8 across.
    const ui::Element* status = findText(laidOut.root(), "Recording");
    ASSERT_NE(status, nullptr);
    // The dot is 8 across and ends 4 before the status text, so its centre is 4 + 4 = 8 points
    // left of the text, on the text's vertical centre.
    const QPointF dotCentre(status->frame.left() - 4 - 4, status->frame.center().y());
    EXPECT_TRUE(near(pixel(panel, 368, dotCentre), QColor(Qt::magenta)));
    // The tint is cleared for the content, also under a tint set around the panel.
    const ui::Layout tinted =
        layout(ui::Node(panel).tint(ui::Color::fixed(QColor(200, 40, 0))), 368);
    ASSERT_NE(tinted.find(PanelPart::content), nullptr);
    EXPECT_FALSE(tinted.find(PanelPart::content)->env().tint.has_value());
    EXPECT_TRUE(layout(model.panel(), 368).find(PanelPart::content)->env().tint.has_value())
        << "the status form tints its content with the brand's accent";
}

// The sample notifier starts with a 1.1 offer on an https URL with the path /downloads/. A check
// and republishing the same offer emit nothing. The first setAside clears the offer and emits
// once. A second setAside, with nothing left to withdraw, emits nothing.
TEST_F(PanelTest, TheSampleNotifierWithdrawsOnlyOnARealChange) {
    SampleUpdateNotifier sample;
    QSignalSpy changes(&sample, &UpdateNotifier::availableChanged);
    ASSERT_TRUE(sample.available());
    EXPECT_EQ(sample.available()->version, "1.1");
    EXPECT_EQ(sample.available()->download.scheme(), "https");
    EXPECT_EQ(sample.available()->download.path(), "/downloads/");
    sample.checkIfDue();
    sample.setAvailable(SampleUpdateNotifier::sampleOffer()); // the same offer again
    EXPECT_EQ(changes.count(), 0);
    sample.setAside();
    EXPECT_FALSE(sample.available());
    sample.setAside();
    EXPECT_EQ(changes.count(), 1);
}

} // namespace
