/*
 * Renders the pieces of a welcome-steps page: navigation buttons, the mark for each task state, a
 * task row and an indented detail block. WelcomeStepRow takes its mark from welcomeStepMark and,
 * depending on its state, adds either the celebration text or a non-prominent WelcomeButton built
 * from its action. Colours that differ between the light and dark schemes are built here as
 * per-scheme colours. The prominent button resolves its title colour from the environment as it
 * renders. Both kinds of button pass the same capsule shape to the focus ring.
 */
#include "kit/windows/WelcomeSteps.h"

#include "kit/brand/BrandPalette.h"
#include "kit/brand/KestraFont.h"
#include "kit/brand/KestraMetrics.h"
#include "kit/brand/PrivacyGreen.h"
#include "kit/panel/FocusRing.h"
#include "kit/panel/KitStyle.h"
#include "ui/Controls.h"

namespace KestraUI {

namespace M = KestraMetrics;

namespace {

// A button title is never shorter than this.
constexpr double buttonLabelMinHeight = 25;
// The fill of a disabled prominent button.
constexpr double disabledFillOpacity = 0.5;

// Pairs the light and dark greens, so the colour follows the scheme being painted instead of being
// fixed when the node is built.
ui::Color privacyGreen() {
    return ui::Color::forScheme(PrivacyGreen::color(ui::ColorScheme::light),
                                PrivacyGreen::color(ui::ColorScheme::dark));
}

ui::Color warning() {
    return detail::perScheme(BrandPalette::warning);
}

} // namespace

// An absent action becomes a no-op for both kinds of button.
ui::Node WelcomeButton::body() const {
    const ui::Shape capsule = ui::Shape::capsule();
    ui::Node label =
        button.title.node().lineLimit(1).fixedSize().frame({.minHeight = buttonLabelMinHeight});
    const std::function<void()> action = button.action ? button.action : [] {};
    // The bordered kind leaves its border and disabled look to the button style and only adds the
    // focus ring.
    if (!prominent) {
        ui::Node bordered =
            ui::button(label.font(font(KestraFont::support)).foreground(ui::Color::primary()),
                       action)
                .buttonStyle(ui::ButtonStyle::bordered)
                .controlSize(ui::ControlSize::extraLarge)
                .disabled(button.isDisabled);
        return preferencesFocusRing(bordered, capsule);
    }
    // One capsule of the brand colour, drawn here rather than by the button style, so that a
    // disabled button keeps its fill at exactly half strength.
    const ui::ControlMetrics metrics = ui::controlMetrics(ui::ControlSize::extraLarge);
    const WelcomeButtonLabel labelColour{brand};
    // The contrasting title colour depends on the environment, so it is resolved inside
    // withEnvironment each time the button renders, from the label and helper captured by value.
    ui::Node title = ui::withEnvironment([label, labelColour](const ui::Environment& env) {
        return label.font(font(KestraFont::supportSemibold))
            .foreground(ui::Color::fixed(labelColour.resolve(env)));
    });
    // contentShape makes the whole capsule, padding included, respond to clicks; the fill sits in
    // the background at 0.5 opacity while disabled and at 1 otherwise.
    ui::Node filled =
        ui::button(title.padding(ui::EdgeInsets::horizontal(metrics.horizontalPadding))
                       .frame({.minHeight = metrics.height})
                       .contentShape(capsule),
                   action)
            .buttonStyle(ui::ButtonStyle::plain)
            .controlSize(ui::ControlSize::extraLarge)
            .tint(ui::Color::fixed(brand.color))
            .disabled(button.isDisabled)
            .background(
                ui::fill(capsule, ui::Color::fixed(brand.color)
                                      .opacity(button.isDisabled ? disabledFillOpacity : 1.0)));
    return preferencesFocusRing(filled, capsule);
}

// After the switch, a value outside the three enumerators, such as one cast from an int, falls
// back to the muted empty circle.
ui::Node welcomeStepMark(WelcomeStepState state) {
    switch (state) {
    case WelcomeStepState::todo:
        return ui::symbol("circle").foreground(BrandPalette::muted);
    case WelcomeStepState::done:
        return ui::symbol("checkmark.circle.fill").foreground(privacyGreen());
    case WelcomeStepState::attention:
        return ui::symbol("exclamationmark.triangle").foreground(warning());
    }
    return ui::symbol("circle").foreground(BrandPalette::muted);
}

// The detail always comes first. A done row with a celebration adds it in green, and a row that is
// not done adds a bordered button if it has an action, so at most one of the two appears.
ui::Node WelcomeStepRow::body() const {
    std::vector<ui::Node> column;
    column.push_back(detail.font(font(KestraFont::support))
                         .foreground(BrandPalette::muted)
                         .fixedSize(false, true));
    if (state == WelcomeStepState::done && celebration)
        column.push_back(celebration->node()
                             .font(font(KestraFont::supportSemibold))
                             .foreground(privacyGreen())
                             .fixedSize(false, true));
    if (state != WelcomeStepState::done && action)
        column.push_back(
            ui::Node(WelcomeButton{*action, brand, false}).padding({.top = M::space4}));
    // The mark gets a fixed width of 20, so the text column starts at the same x whatever symbol
    // is drawn.
    return ui::hstack(
               {welcomeStepMark(state).frame(20, std::nullopt).accessibilityHidden(),
                ui::vstack(std::move(column), ui::HorizontalAlignment::leading, M::space8)
                    .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()})},
               ui::VerticalAlignment::top, M::space12)
        .font(font(KestraFont::support))
        .padding(ui::EdgeInsets::vertical(M::space12));
}

// The leading padding of 32 lies outside the full-width frame, so the block fills what is left of
// the row after the indent.
ui::Node WelcomeStepDetail::body() const {
    return ui::vstack(content, ui::HorizontalAlignment::leading, spacing)
        .font(font(KestraFont::support))
        .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()})
        .padding({.leading = M::space32})
        .padding({.bottom = M::space12});
}

} // namespace KestraUI
