#pragma once

#include <QIcon>
#include <QString>

namespace ui {
class SymbolCatalogue;
}

namespace DewlightApp {

// The tray icon of each symbol the menu shows. The glyphs are also installed in the hicolor
// theme's status icons (data/CMakeLists.txt renders them with tools/render-tray-icon), so that
// the icon goes to the tray by its themed name as well as in pixels: a panel then draws it at
// its own size, and an icon theme may replace it.

// The themed name of a symbol's icon: "dewlight-" and the symbol with its dots as dashes
// ("drop.fill" is "dewlight-drop-fill").
QString trayIconName(const QString& symbol);

// The glyph of a symbol, in the sizes trays ask for.
QIcon trayGlyphOf(const ui::SymbolCatalogue& symbols, const QString& symbol);

// The installed themed icon of a symbol where the icon theme has it, else its glyph.
QIcon trayIconOf(const ui::SymbolCatalogue& symbols, const QString& symbol);

} // namespace DewlightApp
