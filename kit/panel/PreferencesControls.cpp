/*
 * Styles the preference controls. Buttons and menus share a bordered, large, primary-tinted look
 * and then get a capsule focus ring. Text fields are drawn as a capsule that owns its focus in
 * local state: a tap anywhere on the capsule focuses it, and the ring reflects that focus and
 * whether the keyboard is in use. Status rows pair a symbol and colour chosen per status with a
 * title, an optional muted detail and an optional action button.
 */
#include "kit/panel/PreferencesControls.h"

#include "kit/brand/BrandPalette.h"
#include "kit/brand/KestraFont.h"
#include "kit/brand/KestraMetrics.h"
#include "kit/panel/FocusRing.h"

namespace KestraUI {

namespace {

namespace M = KestraMetrics;
using ui::HorizontalAlignment;

constexpr double fieldHeight = 28;
constexpr double statusSymbolWidth = 20;

// The field look, for a text field whose focus it owns.
struct PreferencesField {
    ui::Binding<bool> focused;
    bool isEnabled = true;
    KestraFont role = KestraFont::support;

    // `keyboardUsed` is read from the environment by the caller and handed to the ring together
    // with the shape and the current focus.
    ui::Node body(ui::Node field, bool keyboardUsed) const {
        const ui::Shape capsule = ui::Shape::capsule();
        const ui::Node look =
            field.font(font(role))
                .focused(ui::FocusBinding::of(focused))
                .padding(ui::EdgeInsets::horizontal(M::space12))
                .frame(std::nullopt, fieldHeight)
                .background(ui::fill(capsule, BrandPalette::hover))
                .contentShape(capsule) // the margins take clicks as well as the text
                .onTap([focused = focused, enabled = isEnabled] {
                    if (enabled)
                        focused.set(true);
                });
        return PreferencesRing{keyboardUsed, capsule, focused.get()}.body(look);
    }
};

ui::Node field(ui::Node textField, KestraFont role) {
    // Focus starts false for each field. The environment is read inside the state so that both the
    // enabled flag and keyboard use come from where the field sits.
    return ui::withState<bool>(
        [] { return false; },
        [textField = std::move(textField), role](const ui::Binding<bool>& focused) {
            return ui::withEnvironment([=](const ui::Environment& env) {
                return PreferencesField{focused, env.enabled, role}.body(textField,
                                                                         keyboardUsed(env));
            });
        });
}

// The label colour of a destructive action, for each scheme.
struct PreferencesDestructiveLabel {
    static ui::Color color() {
        return ui::Color::forScheme(QColor(152, 34, 27), QColor(255, 170, 160));
    }
};

// The shared look of preference buttons and menus, before the ring.
ui::Node preferenceControl(ui::Node control) {
    return control.buttonStyle(ui::ButtonStyle::bordered)
        .controlSize(ui::ControlSize::large)
        .font(font(KestraFont::support))
        .foreground(ui::Color::primary())
        .tint(ui::Color::primary());
}

} // namespace

ui::Node preferencesButtonStyle(ui::Node button) {
    return preferencesFocusRing(preferenceControl(std::move(button)), ui::Shape::capsule());
}

ui::Node preferencesMenuStyle(ui::Node menu) {
    // A menu keeps its ideal size and never stretches with its row.
    return preferencesFocusRing(preferenceControl(std::move(menu)).fixedSize(),
                                ui::Shape::capsule());
}

ui::Node preferencesDestructive(ui::Node label) {
    return label.foreground(PreferencesDestructiveLabel::color());
}

ui::Node preferencesField(ui::Node textField) {
    return field(std::move(textField), KestraFont::support);
}

ui::Node preferencesDetailField(ui::Node textField) {
    return field(std::move(textField), KestraFont::detail);
}

PreferencesStatusSymbol preferencesStatusSymbol(PreferencesStatus status, ui::ColorScheme scheme) {
    // Only the warning colour depends on the scheme; the other statuses use fixed palette colours
    // or the tint.
    switch (status) {
    case PreferencesStatus::good:
        return {"checkmark.circle", ui::Color::tint()};
    case PreferencesStatus::info:
        return {"info.circle", BrandPalette::muted};
    case PreferencesStatus::warning:
        return {"exclamationmark.triangle", BrandPalette::warning(scheme)};
    case PreferencesStatus::waiting:
        return {"clock", BrandPalette::muted};
    }
    // A value outside the listed cases falls back to the info look.
    return {"info.circle", BrandPalette::muted};
}

ui::Node PreferencesStatusRow::body() const {
    return ui::withEnvironment([row = *this](const ui::Environment& env) {
        const PreferencesStatusSymbol mark = preferencesStatusSymbol(row.status, env.scheme);
        const ui::Node symbol = ui::symbol(mark.symbol)
                                    .foreground(mark.color)
                                    .frame(statusSymbolWidth, std::nullopt)
                                    .accessibilityHidden();

        // The title turns semibold only when a detail follows, setting it apart from the muted
        // detail below. Both texts take their ideal height so they wrap instead of being cut.
        std::vector<ui::Node> texts{
            row.title.node()
                .font(font(row.detail ? KestraFont::supportSemibold : KestraFont::support))
                .fixedSize(false, true)};
        if (row.detail)
            texts.push_back(row.detail->node()
                                .font({ui::TextStyle::title3})
                                .foreground(BrandPalette::muted)
                                .fixedSize(false, true));
        // Title and detail are read as one accessibility element, while the action button stays
        // separately reachable.
        std::vector<ui::Node> column{
            ui::vstack(std::move(texts), HorizontalAlignment::leading, M::space4)
                .accessibility({.combineChildren = true})};
        // The button sits 8 below the texts, on top of the column's spacing of 4.
        if (row.hasAction)
            column.push_back(preferencesButtonStyle(row.action).padding({.top = M::space8}));

        // The trailing zero-width spacer pushes the symbol and column to the leading edge. The
        // container trait groups the row for assistive technology.
        return ui::hstack({symbol,
                           ui::vstack(std::move(column), HorizontalAlignment::leading, M::space4),
                           ui::spacer(0)},
                          ui::VerticalAlignment::top, M::space12)
            .padding(ui::EdgeInsets::vertical(M::space12))
            .accessibility({.container = true});
    });
}

} // namespace KestraUI
