#pragma once

#include "ui/LruCache.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class QPainter;
class QSvgRenderer;

namespace ui {

// Draws symbols by name: the Bootstrap Icons files bundled in the build's resources, and a few
// drawn here where the set has no match. Every symbol is a one-colour mask tinted when drawn.
class SymbolCatalogue {
public:
    SymbolCatalogue();
    ~SymbolCatalogue();
    SymbolCatalogue(const SymbolCatalogue&) = delete;
    SymbolCatalogue& operator=(const SymbolCatalogue&) = delete;

    // Every name of the table, without the run-time numbered circles.
    static std::vector<QString> names();
    bool contains(const QString& name) const;
    // Draws the symbol fitted into `rect` in `color`; returns false for an unknown name or a
    // resource that does not load.
    bool draw(QPainter& painter, const QString& name, const QRectF& rect,
              const QColor& color) const;

private:
    QSvgRenderer* renderer(const QString& file) const;
    // The tinted mask of a symbol at a size in device pixels: made once, then drawn again on
    // every frame that shows the symbol.
    const QImage& mask(const QString& name, QSvgRenderer* svg, int number, QSize size,
                       const QColor& color) const;

    struct MaskKey {
        QString name;
        QSize size;
        QRgba64 color;
        bool operator==(const MaskKey&) const = default;
    };
    friend size_t qHash(const MaskKey& key, size_t seed) {
        return qHashMulti(seed, key.name, key.size.width(), key.size.height(), quint64(key.color));
    }

    mutable std::map<QString, std::unique_ptr<QSvgRenderer>> renderers_;
    mutable LruCache<MaskKey, QImage> masks_;
};

} // namespace ui
