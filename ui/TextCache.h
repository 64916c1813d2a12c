#pragma once

#include "ui/Element.h"
#include "ui/LruCache.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <memory>

namespace ui {

struct ShapedLine;

// Text sets kept across layout passes: a window lays out the same texts again on every change,
// and shaping is most of a pass. Bounded; cleared whole when full. It also keeps the lines it
// drew, shaped (ui/Text.cpp), by text, font and direction: a window draws the same lines in
// many frames and layouts.
class TextCache {
public:
    explicit TextCache(qsizetype capacity = 4096, qsizetype lineCapacity = 256)
        : capacity_(capacity), lines_(lineCapacity) {}

    struct LineKey {
        QString text;
        QFont font;
        bool tabular = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const LineKey&) const = default;
        friend size_t qHash(const LineKey& key, size_t seed) {
            return qHashMulti(seed, key.text, key.font, key.tabular, int(key.direction));
        }
    };
    std::shared_ptr<const ShapedLine> findLine(const LineKey& key) {
        const auto* found = lines_.find(key);
        return found ? *found : nullptr;
    }
    // The least recently drawn line goes first.
    void insertLine(const LineKey& key, std::shared_ptr<const ShapedLine> line) {
        lines_.insert(key, std::move(line));
    }

    // What a fit depends on besides the width offered.
    struct FitKey {
        QString text;
        int pixelSize = 0;
        int weight = 0;
        double width = 0;
        int lineLimit = 0; // 0: none
        double minimumScaleFactor = 1;
        bool tabular = false;
        bool operator==(const FitKey&) const = default;
        friend size_t qHash(const FitKey& key, size_t seed) {
            return qHashMulti(seed, key.text, key.pixelSize, key.weight, key.width, key.lineLimit,
                              key.minimumScaleFactor, key.tabular);
        }
    };
    const TextFit* find(const FitKey& key) const {
        const auto found = fits_.constFind(key);
        return found == fits_.constEnd() ? nullptr : &found.value();
    }
    void insert(const FitKey& key, const TextFit& fit) {
        if (fits_.size() >= capacity_)
            fits_.clear();
        fits_.insert(key, fit);
    }

private:
    qsizetype capacity_;
    QHash<FitKey, TextFit> fits_;
    LruCache<LineKey, std::shared_ptr<const ShapedLine>> lines_;
};

} // namespace ui
