/*
 * Lays out an inline notice. look() maps each kind to a symbol and colour, and InlineNotice places
 * them with the text and an optional trailing control in a padded, full-width row.
 */
#include "kit/panel/InlineNotice.h"

#include "kit/brand/BrandPalette.h"
#include "kit/panel/KitStyle.h"

namespace KestraUI {

namespace {

struct KindLook {
    ui::SymbolName symbol;
    ui::Color color;
};

// info, and any value the switch does not list, ends at the info circle after the switch.
KindLook look(NoticeKind kind) {
    switch (kind) {
    case NoticeKind::warning:
        return {"exclamationmark.triangle", detail::perScheme(BrandPalette::warning)};
    case NoticeKind::waiting:
        return {"clock", BrandPalette::muted};
    case NoticeKind::info:
        break;
    }
    return {"info.circle", BrandPalette::muted};
}

} // namespace

ui::Node InlineNotice(NoticeKind kind, const Text& text, std::optional<ui::Node> trailing) {
    const KindLook kindLook = look(kind);
    // This is read before the trailing view is moved into the stack, so the accessibility choice
    // below still knows whether a control was given.
    const bool hasTrailing = trailing.has_value();
    // The row aligns on the first text baseline, so the symbol sits beside the first line when the
    // text wraps. The zero-minimum spacer pushes the trailing control to the far edge.
    ui::Node notice =
        ui::hstack({ui::symbol(kindLook.symbol)
                        .foreground(kindLook.color)
                        .frame(20, std::nullopt)
                        .accessibilityHidden(),
                    text.node().fixedSize(false, true), ui::spacer(0),
                    hasTrailing ? std::move(*trailing) : ui::Node()},
                   ui::VerticalAlignment::firstTextBaseline, 12)
            .font(font(KestraFont::support))
            .padding(12)
            .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()})
            .background(ui::fill(ui::Shape::roundedRectangle(12), BrandPalette::faint));
    // Alone, the notice reads as its text; with a control, it holds the control, which stays
    // reachable by itself.
    return notice.accessibility(hasTrailing ? ui::Accessibility{.container = true}
                                            : ui::Accessibility{.combineChildren = true});
}

} // namespace KestraUI
