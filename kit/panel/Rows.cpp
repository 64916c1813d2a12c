/*
 * Builds the panel's cards and rows. Both cards hand a leading column to detail::cardFrame and
 * differ only in the fill: the glass card also gets a hairline edge. Every row is laid out by the
 * private `row` helper and differs only in the symbol's colour and the trailing view.
 * OpenAtLoginRow links a switch to a LoginItem both ways: turning the switch asks the item to
 * change, and the row is tied to the item's enabledChanged signal.
 */
#include "kit/panel/Rows.h"

#include "kit/brand/BrandPalette.h"
#include "kit/panel/KitStyle.h"
#include "kit/panel/Observe.h"

namespace KestraUI {

using DewlightPlatform::LoginItem;

namespace {

constexpr double rowMinHeight = 32;

// Lays out a symbol in a 20-wide slot hidden from assistive technology, a title cut to one line, a
// spacer and the trailing view, 8 apart and centred vertically; the spacer keeps the trailing view
// at least 8 past the title.
ui::Node row(const Text& title, ui::Node symbol, ui::Node trailing) {
    return ui::hstack({symbol.frame(20, std::nullopt).accessibilityHidden(),
                       title.node().lineLimit(1), ui::spacer(8), std::move(trailing)},
                      ui::VerticalAlignment::center, 8)
        .frame({.minHeight = rowMinHeight});
}

} // namespace

ui::Node PanelCard(double spacing, std::vector<ui::Node> content) {
    return detail::cardFrame(
        ui::vstack(std::move(content), ui::HorizontalAlignment::leading, spacing),
        BrandPalette::faint);
}

ui::Node GlassCard(double spacing, std::vector<ui::Node> content) {
    // The glass, edged with a hairline as glass buttons are, so it reads on a light ground.
    const ui::Shape shape = ui::Shape::roundedRectangle(detail::cardRadius);
    return detail::cardFrame(
               ui::vstack(std::move(content), ui::HorizontalAlignment::leading, spacing),
               ui::Color::glassMaterial())
        .overlay(ui::strokeBorder(shape, ui::Color::separator()));
}

ui::Node SettingRow(const Text& title, ui::SymbolName symbol, ui::Node control) {
    return row(title, ui::symbol(symbol).foreground(ui::Color::secondary()), std::move(control));
}

ui::Node ActionRow(const Text& title, ui::SymbolName symbol, ui::Color color, ui::Node trailing) {
    return row(title, ui::symbol(symbol).foreground(color), std::move(trailing));
}

ui::Node OpenAtLoginRow(QColor color, LoginItem& item) {
    // The switch's handler can outlive the item, so it holds a guarded pointer and does nothing
    // once the item is gone.
    QPointer<LoginItem> target(&item);
    ui::Node toggle = ui::toggleSwitch(ui::text(QStringLiteral("Open at Login")), item.enabled(),
                                       [target](bool on) {
                                           if (target)
                                               target->setEnabled(on);
                                       })
                          .tint(ui::Color::fixed(color))
                          .controlSize(ui::ControlSize::small);
    // The switch's initial state is read from item.enabled() when the node is built, so the row is
    // tied to enabledChanged to keep it in step with changes made elsewhere.
    return observing(&item, &LoginItem::enabledChanged,
                     SettingRow(Text("Open at Login"), "arrow.up.forward.app", std::move(toggle)));
}

} // namespace KestraUI
