// Renders the tray's glyph of a menu symbol into a square PNG of one of its sizes, for the
// hicolor theme's status icons the tray names (app/TrayIcons.h).
// Usage: dewlight-render-tray-icon <symbol> <size> <png>
#include "app/TrayIcons.h"
#include "ui/SymbolCatalogue.h"

#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <symbol> <size> <png>\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    const ui::SymbolCatalogue symbols;
    const QString symbol = QString::fromLocal8Bit(argv[1]);
    const int size = QByteArray(argv[2]).toInt();
    const QIcon glyph = DewlightApp::trayGlyphOf(symbols, symbol);
    if (!symbols.contains(symbol) || !glyph.availableSizes().contains(QSize(size, size))) {
        std::fprintf(stderr, "%s: no %s px glyph of the symbol %s\n", argv[0], argv[2], argv[1]);
        return 1;
    }
    const QPixmap pixmap = glyph.pixmap(QSize(size, size));
    if (pixmap.size() != QSize(size, size) ||
        !pixmap.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
