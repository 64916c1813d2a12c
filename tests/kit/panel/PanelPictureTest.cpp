// Pictures of the panel frame around sample content, at scale 2 in both schemes, compared with
// their references.
#include "KitFixture.h"
#include "PanelSample.h"
#include "kit/brand/KestraFont.h"
#include "kit/panel/InlineNotice.h"
#include "kit/panel/Keys.h"
#include "kit/panel/NoticeCard.h"
#include "kit/panel/PanelActionRow.h"
#include "kit/panel/Rows.h"
#include "kit/panel/UpdateCard.h"
#include "tests/support/FakeUpdateNotifier.h"
#include "tests/support/PictureReference.h"
#include "ui/Controls.h"
#include "ui/Localization.h"

#include <algorithm>
#include <cmath>

using namespace KestraUI;
using namespace PanelSample;

namespace {

// The contrast of two opaque colours, as the web's accessibility guidelines measure it.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double first = luminance(a) + 0.05;
    const double second = luminance(b) + 0.05;
    return std::max(first, second) / std::min(first, second);
}

ui::Node pictureContent() {
    const auto row = [](Text title, ui::SymbolName symbol, std::vector<QString> keys,
                        bool suggested, std::optional<Text> badge) {
        return ui::Node(
            PanelActionRow{.title = std::move(title),
                           .symbol = symbol,
                           .brand = brand,
                           .isSuggested = suggested,
                           .badge = std::move(badge),
                           .perform = [] {},
                           .trailing = PanelShortcutKeys{.keys = std::move(keys), .brand = brand}});
    };
    return ui::vstack({InlineNotice(NoticeKind::info, "Reminders start at 9:00 AM tomorrow."),
                       NoticeCard("exclamationmark.triangle", "Notifications are off",
                                  "Turn them on in Settings so that reminders can reach you.",
                                  {ui::button(ui::text("Open Settings"), [] {})}),
                       PanelCard(4, {ui::verbatim("3 glasses").font(font(KestraFont::readout)),
                                     row("A glass", "drop.fill", {"G"}, true, std::nullopt),
                                     row("A sip", "drop.halffull", {"S"}, false, std::nullopt),
                                     row("Undo", "arrow.uturn.backward", {"Ctrl", "Z"}, false,
                                         Text::verbatim("×2"))})},
                      ui::HorizontalAlignment::leading, 12);
}

TEST_F(KitTest, PanelPicturesInBothSchemes) {
    FakeUpdateNotifier notifier;
    notifier.publish(offer);
    PanelModel model;
    model.action = PanelFooterAction{
        .symbol = "clock", .title = "History", .badge = Text::verbatim("Beta"), .showsDot = true};
    for (const auto scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
        for (const bool withCard : {false, true}) {
            KestraPanel panel = model.panel();
            panel.content = pictureContent();
            ui::Node view = ui::Node(panel).font(font(KestraFont::detail));
            if (withCard)
                view = view.environment(UpdateNotifierKey, QPointer<UpdateNotifier>(&notifier));
            // Pictures read as the application shows them, in the shipped English texts.
            ui::Environment env = environment(scheme);
            env.localizer = ui::shippedLocalizer(QLocale(QLocale::English, QLocale::UnitedStates));
            const QImage image = ui::render(view, env, 368, 2);
            const ui::Layout laidOut = layout(view, 368, scheme);
            EXPECT_EQ(image.size(), QSize(736, int(std::ceil(laidOut.size().height() * 2))));
            EXPECT_EQ(laidOut.frame(PanelPart::updateCard).isEmpty(), !withCard);
            EXPECT_TRUE(DewlightTest::matchesReference(
                image, QStringLiteral("kit/panel-%1%2@2x")
                           .arg(scheme == ui::ColorScheme::dark ? "dark" : "light",
                                withCard ? "-update" : "")));
        }
    }
}

// As a popup the panel has no window frame: its hairline edge must stand out from its own ground
// in both schemes, all round, and in the light scheme from a light window behind it (3:1 against
// white, as a control's edge needs) where no shadow does it.
TEST_F(KitTest, PopupEdgePicturesInBothSchemes) {
    PanelModel model;
    for (const auto scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
        KestraPanel panel = model.panel();
        panel.content = pictureContent();
        const ui::Node view = withPopupEdge(ui::Node(panel).font(font(KestraFont::detail)));
        ui::Environment env = environment(scheme);
        env.localizer = ui::shippedLocalizer(QLocale(QLocale::English, QLocale::UnitedStates));
        const QImage image = ui::render(view, env, 368, 2);
        const QColor ground = image.pixelColor(image.width() / 2, 6);
        for (const QPoint edge : {QPoint(image.width() / 2, 0), QPoint(0, image.height() / 2),
                                  QPoint(image.width() - 1, image.height() / 2),
                                  QPoint(image.width() / 2, image.height() - 1)}) {
            SCOPED_TRACE(testing::Message() << edge.x() << "," << edge.y());
            EXPECT_NE(image.pixelColor(edge), ground);
            // The picture's last row is the sample's fractional bottom, only partly covered; in
            // the window the edge lies on whole pixels all round.
            if (scheme == ui::ColorScheme::light && edge.y() != image.height() - 1) {
                EXPECT_GE(contrast(image.pixelColor(edge), Qt::white), 3.0);
            }
        }
        EXPECT_TRUE(DewlightTest::matchesReference(
            image, QStringLiteral("kit/panel-edge-%1@2x")
                       .arg(scheme == ui::ColorScheme::dark ? "dark" : "light")));
    }
}

} // namespace
