/*
 * Draws keyboard shortcuts as rows of rounded key caps, and builds from them the trailing shortcut
 * view of an action row. KeyCaps turns each key into a cap and reads the row as the keys joined by
 * spaces. PanelShortcutKeys shows either those caps or a placeholder, adds a status symbol and
 * tint that mark editing or a conflict, and becomes a button only when it is given an editor.
 */
#include "kit/panel/Keys.h"

#include "kit/brand/BrandPalette.h"
#include "kit/brand/KestraFont.h"
#include "kit/panel/KitStyle.h"
#include "ui/Controls.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace KestraUI {

namespace {

// This is the smallest side of a cap, so a one-character key is at least a square of this size.
constexpr double capMinimum = 20;
constexpr double capPadding = 8; // each side of a key of several characters
constexpr double capRadius = 4;
constexpr double capSpacing = 4;
constexpr double keysMinHeight = 36;
constexpr double keysRadius = 8;

// Characters as a reader counts them ("Ctrl" is four, an accented letter one).
int characters(const QString& key) {
    // Counts grapheme boundaries after position 0 until the finder returns -1. Example: "Ctrl"
    // stops at 1, 2, 3 and 4, giving 4, and an empty string gives 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, key);
    int count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

ui::Node cap(const QString& key) {
    return ui::verbatim(key)
        .font(font(KestraFont::keyCap))
        .padding(ui::EdgeInsets::horizontal(characters(key) > 1 ? capPadding : 0))
        .frame({.minWidth = capMinimum, .minHeight = capMinimum})
        .background(ui::fill(ui::Shape::roundedRectangle(capRadius), ui::Color::quaternary()));
}

QString spoken(const std::vector<QString>& keys) {
    // Example: {"Ctrl", "Z"} gives "Ctrl Z", and an empty list gives an empty label.
    return QStringList(keys.begin(), keys.end()).join(u' ');
}

} // namespace

ui::Node KeyCaps(const std::vector<QString>& keys) {
    std::vector<ui::Node> caps;
    caps.reserve(keys.size());
    for (const QString& key : keys)
        caps.push_back(cap(key));
    return ui::hstack(std::move(caps), ui::VerticalAlignment::center, capSpacing)
        .accessibility({.label = spoken(keys), .ignoreChildren = true});
}

ui::Node PanelShortcutKeys::body() const {
    // Every field is copied into the closure, so the built node does not refer back to this
    // struct.
    return ui::withEnvironment([keys = keys, placeholder = placeholder, brand = brand,
                                isEditing = isEditing, hasConflict = hasConflict,
                                isDisabled = isDisabled,
                                editor = editor](const ui::Environment& env) {
        // A conflict wins over editing for both the colour and the symbol.
        const ui::Color mark = hasConflict ? BrandPalette::warning(env.scheme)
                                           : ui::Color::fixed(brand.accent(env.scheme));
        const bool marked = isEditing || hasConflict;

        ui::Node status;
        if (hasConflict)
            status = ui::symbol("exclamationmark.circle");
        else if (isEditing)
            status = ui::symbol("pencil");
        // With neither flag set, status stays an empty node and no styling is applied to it.
        if (marked)
            status = status.font(font(KestraFont::detail))
                         .foreground(mark)
                         .frame(12, std::nullopt)
                         .accessibilityHidden();
        ui::Node shown =
            placeholder
                ? placeholder->node().font(font(KestraFont::detail)).foreground(BrandPalette::muted)
                : KeyCaps(keys);
        const ui::Shape shape = ui::Shape::roundedRectangle(keysRadius);
        ui::Node area =
            ui::hstack({status, shown}, ui::VerticalAlignment::center, 4)
                .padding(ui::EdgeInsets::horizontal(8))
                .fixedSize(true, false)
                .frame({.minHeight = keysMinHeight})
                .background(ui::fill(shape, marked ? mark.opacity(0.12) : ui::Color::clear()))
                .overlay(marked ? ui::strokeBorder(shape, mark, 1) : ui::Node());

        // A placeholder replaces the keys in what is spoken as well as in what is shown.
        const QString heard = placeholder ? placeholder->resolve(env) : spoken(keys);
        // Without an editor the view is inert, and being disabled only dims it to half opacity.
        // With an editor, the button itself is disabled instead.
        if (!editor)
            return area.opacity(isDisabled ? 0.5 : 1)
                .accessibility({.label = heard, .ignoreChildren = true});
        // The rectangular content shape makes the whole padded area take clicks, not only the
        // drawn caps.
        return ui::button(area.contentShape(ui::Shape::rectangle()), editor->edit)
            .buttonStyle(ui::ButtonStyle::plain)
            .disabled(isDisabled)
            .accessibility({.label = editor->label.resolve(env),
                            .value = heard,
                            .hint = editor->hint.resolve(env)})
            .help(editor->help.tooltip(env));
    });
}

} // namespace KestraUI
