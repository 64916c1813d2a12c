/*
 * Builds the action row's view. `label` lays out the fixed-width icon and the title with its
 * optional badge, and `body` wraps that label in a flat button only when `perform` is set. The
 * button's background comes from `highlight`, which reads a hover flag that `body` keeps in its
 * own state unless `hovered` overrides it. The trailing view is then placed beside the label. When
 * `onLayout` is set, `measured` hooks each part to report its frame in the row's named coordinate
 * space, which `body` declares on the outer stack.
 */
#include "kit/panel/PanelActionRow.h"

#include "kit/brand/KestraFont.h"
#include "kit/brand/KestraMetrics.h"
#include "kit/panel/KitStyle.h"
#include "ui/Controls.h"
#include "ui/NodeImpl.h"

namespace KestraUI {

namespace {

constexpr double highlightRadius = 8;

// The checks go in priority order: disabled beats hover, and hover beats suggestion. For example,
// a suggested row under the pointer gets the 0.08 primary wash, not the 0.16 brand tint.
// `hovered`, when set, decides instead of the tracked state.
ui::Color highlight(const PanelActionRow& row, bool isHovered) {
    if (row.isDisabled)
        return ui::Color::clear();
    if (row.hovered.value_or(isHovered))
        return ui::Color::primary().opacity(0.08);
    if (row.isSuggested)
        return ui::Color::fixed(row.brand.color).opacity(0.16);
    return ui::Color::clear();
}

// Reports where `node` lies in the row when the row carries a report; unchanged otherwise.
ui::Node measured(ui::Node node, PanelActionRowPart part, const PanelActionRow& row) {
    if (!row.onLayout)
        return node;
    // The callback keeps its own copy of `onLayout` and the part. Frames are measured in
    // `coordinateSpace`, which only the outer stack in `body` names, so every part reports
    // relative to the whole row.
    return node.onGeometryChange(
        PanelActionRow::coordinateSpace,
        [report = row.onLayout, part](const QRectF& frame) { report(part, frame); });
}

ui::Node label(const PanelActionRow& row) {
    ui::Node badge;
    if (row.badge)
        badge = row.badge->node().font(font(KestraFont::detail).withMonospacedDigits());
    // The badge uses monospaced digits so a changing count keeps its width. The text block takes
    // all spare width, aligned leading, so the badge stays right after the title.
    ui::Node texts =
        ui::hstack(
            {row.title.node().lineLimit(2).multilineTextAlignment(ui::TextAlignment::leading),
             badge},
            ui::VerticalAlignment::center, KestraMetrics::space4)
            .font(font(KestraFont::detail))
            .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()});
    texts = measured(std::move(texts), PanelActionRowPart::text, row);
    // The symbol column is fixed at 20 wide, so titles start at the same place whatever the
    // symbol. It is hidden from accessibility because the title already names the row.
    ui::Node icon = ui::symbol(row.symbol)
                        .foreground(detail::accent(row.brand))
                        .frame(20, std::nullopt)
                        .accessibilityHidden();
    icon = measured(std::move(icon), PanelActionRowPart::icon, row);
    return ui::hstack({icon, texts}, ui::VerticalAlignment::center, KestraMetrics::space12)
        .padding(KestraMetrics::space8)
        .frame({.maxWidth = ui::infinity, .minHeight = KestraMetrics::actionRowMinHeight});
}

} // namespace

ui::Node PanelActionRow::body() const {
    // Each row keeps its own hover flag, starting false.
    return ui::withState<bool>(
        [] { return false; },
        [row = *this](const ui::Binding<bool>& isHovered) {
            ui::Node action = label(row);
            // Without `perform`, the label stays a plain view: it gets no highlight, no hover
            // tracking and no accessibility value or hint.
            if (row.perform) {
                action = ui::button(
                             action
                                 .background(ui::fill(ui::Shape::roundedRectangle(highlightRadius),
                                                      highlight(row, isHovered.get())))
                                 .contentShape(ui::Shape::rectangle())
                                 .focusOutline(ui::Shape::roundedRectangle(highlightRadius)),
                             row.perform)
                             .buttonStyle(ui::ButtonStyle::plain)
                             .onHover([isHovered](bool inside) { isHovered.set(inside); })
                             .disabled(row.isDisabled);
                // `value` and `hint` are resolved against the environment when drawn, and an
                // absent one becomes an empty string.
                action = ui::withEnvironment([action, value = row.value,
                                              hint = row.hint](const ui::Environment& env) {
                    return action.accessibility({.value = value ? value->resolve(env) : QString(),
                                                 .hint = hint ? hint->resolve(env) : QString()});
                });
            }
            action = measured(std::move(action), PanelActionRowPart::action, row);
            // An empty trailing view takes no place, not even the row's spacing.
            ui::Node trailing;
            // Priority 1 lets the trailing view keep its width while the label gives up space and
            // wraps.
            if (!row.trailing.impl().isEmpty())
                trailing =
                    measured(row.trailing.layoutPriority(1), PanelActionRowPart::shortcut, row);
            return ui::hstack({action, trailing}, ui::VerticalAlignment::center,
                              KestraMetrics::space12)
                .coordinateSpace(PanelActionRow::coordinateSpace);
        });
}

} // namespace KestraUI
