/*
 * Builds a symbol's tray icon: the icon theme's entry under a name derived from the symbol,
 * falling back to the symbol's glyph drawn from the catalogue.
 */
#include "app/TrayIcons.h"

#include "platform/tray/TrayGlyph.h"
#include "ui/SymbolCatalogue.h"

namespace DewlightApp {

QString trayIconName(const QString& symbol) {
    return QStringLiteral("dewlight-") +
           QString(symbol).replace(QLatin1Char('.'), QLatin1Char('-'));
}

QIcon trayGlyphOf(const ui::SymbolCatalogue& symbols, const QString& symbol) {
    return DewlightPlatform::trayGlyph([&](QPainter& painter, const QRectF& rect) {
        // The glyph is drawn in black whatever the colour scheme.
        symbols.draw(painter, symbol, rect, Qt::black);
    });
}

QIcon trayIconOf(const ui::SymbolCatalogue& symbols, const QString& symbol) {
    return QIcon::fromTheme(trayIconName(symbol), trayGlyphOf(symbols, symbol));
}

} // namespace DewlightApp
