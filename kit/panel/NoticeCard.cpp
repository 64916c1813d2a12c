/*
 * Builds a warning card with a titled label in the warning colour, a muted message that wraps, and
 * an optional row of small bordered buttons. It is framed by the shared card frame and laid over a
 * 12% warning tint.
 */
#include "kit/panel/NoticeCard.h"

#include "kit/brand/BrandPalette.h"
#include "kit/panel/KitStyle.h"

namespace KestraUI {

ui::Node NoticeCard(ui::SymbolName symbol, const Text& title, const Text& message,
                    std::vector<ui::Node> actions) {
    // Resolved per colour scheme and used for both the title's label and the tint behind the card.
    const ui::Color warning = detail::perScheme(BrandPalette::warning);
    // A card without actions ends with its message: no empty row, no gap after it.
    ui::Node buttons;
    if (!actions.empty())
        buttons = ui::hstack(std::move(actions), ui::VerticalAlignment::center, 8)
                      .buttonStyle(ui::ButtonStyle::bordered)
                      .controlSize(ui::ControlSize::small);
    ui::Node stack = ui::vstack(
        {detail::label(title.node(), symbol, warning).font(font(KestraFont::detailSemibold)),
         message.node()
             .font(font(KestraFont::detail))
             .foreground(BrandPalette::muted)
             .fixedSize(false, true),
         std::move(buttons)},
        ui::HorizontalAlignment::leading, 8);
    const ui::Shape shape = ui::Shape::roundedRectangle(detail::cardRadius);
    // The warning tint is a background of the framed card, so it lies under the faint fill that
    // the frame draws.
    return detail::cardFrame(std::move(stack), BrandPalette::faint)
        .background(ui::fill(shape, warning.opacity(0.12)));
}

} // namespace KestraUI
