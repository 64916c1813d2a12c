// Text: wraps at the offered width, is never cut unless a line limit says so, and then ends the
// last line it shows in an ellipsis.
#include "ui/Node.h"
#include "ui/NodeImpl.h"
#include "ui/TextCache.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace ui {

namespace {

// Qt 6.4 cannot switch on the font's tabular figures, so tabular digits are set by hand: every
// digit takes the advance of the widest one and is centred in it.
double widestDigit(const QFontMetricsF& metrics) {
    double widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

double advance(const QFontMetricsF& metrics, const QString& text, bool tabular) {
    if (!tabular)
        return metrics.horizontalAdvance(text);
    const double cell = widestDigit(metrics);
    double width = 0;
    QString run;
    for (const QChar c : text) {
        if (c.isDigit()) {
            width += metrics.horizontalAdvance(run) + cell;
            run.clear();
        } else {
            run += c;
        }
    }
    return width + metrics.horizontalAdvance(run);
}

} // namespace

// One line shaped for drawing: QPainter::drawText shapes its string again on every call, and a
// window paints a text again in many frames and layouts. Each piece is drawn by its
// QTextLayout where drawText would have drawn its string, which gives the same pixels.
struct ShapedLine {
    struct Piece {
        std::unique_ptr<QTextLayout> layout; // none for an empty run
        double ascent = 0;
        bool digit = false;
        double inset = 0;   // a digit's offset in its cell
        double advance = 0; // a run's advance
    };
    std::vector<Piece> pieces;
    bool tabular = false;
    double cell = 0; // the advance of every digit, with tabular digits
    // How far the glyphs' outlines reach above (negative) and below the baseline.
    double inkTop = 0, inkBottom = 0;
};

// A text element's lines as last drawn.
struct ShapedText {
    QFont font;
    bool tabular = false;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    std::vector<std::shared_ptr<const ShapedLine>> lines;
};

namespace {

ShapedLine::Piece shapedPiece(const QString& text, const QFont& font,
                              Qt::LayoutDirection direction) {
    ShapedLine::Piece piece;
    if (text.isEmpty())
        return piece;
    piece.layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    piece.layout->setTextOption(option);
    // Without it the layout drops its glyphs at endLayout() and shapes them again on each draw.
    piece.layout->setCacheEnabled(true);
    piece.layout->beginLayout();
    QTextLine line = piece.layout->createLine();
    line.setLineWidth(1e7);
    piece.layout->endLayout();
    piece.ascent = line.ascent();
    return piece;
}

// The outlines' reach of the line's glyphs about the baseline, from every piece. Glyph by
// glyph: a run's own bounds are its font's ascent and descent, which an accent over a capital
// can rise past.
void measureInk(ShapedLine& line) {
    QRectF ink;
    for (const ShapedLine::Piece& piece : line.pieces) {
        if (!piece.layout)
            continue;
        // The layout's first line has its baseline at the piece's ascent.
        const QPointF baseline(0, piece.ascent);
        for (const QGlyphRun& run : piece.layout->glyphRuns()) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
                ink |= font.boundingRect(glyphs[i]).translated(positions[i] - baseline);
        }
    }
    line.inkTop = ink.top();
    line.inkBottom = ink.bottom();
}

// Tabular digits are set by hand: every digit takes the advance of the widest one and is centred
// in it, the runs between them as they are.
std::shared_ptr<const ShapedLine> shapeLine(const TextCache::LineKey& key) {
    auto shaped = std::make_shared<ShapedLine>();
    shaped->tabular = key.tabular;
    if (!key.tabular) {
        shaped->pieces.push_back(shapedPiece(key.text, key.font, key.direction));
        measureInk(*shaped);
        return shaped;
    }
    const QFontMetricsF metrics(key.font);
    shaped->cell = widestDigit(metrics);
    QString run;
    const auto flush = [&] {
        ShapedLine::Piece piece = shapedPiece(run, key.font, key.direction);
        piece.advance = metrics.horizontalAdvance(run);
        shaped->pieces.push_back(std::move(piece));
        run.clear();
    };
    for (const QChar c : key.text) {
        if (!c.isDigit()) {
            run += c;
            continue;
        }
        flush();
        ShapedLine::Piece digit = shapedPiece(QString(c), key.font, key.direction);
        digit.digit = true;
        digit.inset = (shaped->cell - metrics.horizontalAdvance(c)) / 2;
        shaped->pieces.push_back(std::move(digit));
    }
    flush();
    measureInk(*shaped);
    return shaped;
}

// The element's lines shaped, from the window's cache when it has them.
std::shared_ptr<const ShapedText> shape(const Element& self, bool tabular,
                                        Qt::LayoutDirection direction) {
    auto shaped = std::make_shared<ShapedText>();
    shaped->font = self.font;
    shaped->tabular = tabular;
    shaped->direction = direction;
    TextCache* cache = self.env().textCache.get();
    for (const TextLine& line : self.lines) {
        const TextCache::LineKey key{line.text, self.font, tabular, direction};
        std::shared_ptr<const ShapedLine> known = cache ? cache->findLine(key) : nullptr;
        if (!known) {
            known = shapeLine(key);
            if (cache)
                cache->insertLine(key, known);
        }
        shaped->lines.push_back(std::move(known));
    }
    return shaped;
}

void drawPiece(QPainter& painter, QPointF origin, const ShapedLine::Piece& piece) {
    if (piece.layout)
        piece.layout->draw(&painter, origin - QPointF(0, piece.ascent));
}

// Draws a shaped line with its baseline starting at `origin`.
void drawLine(QPainter& painter, QPointF origin, const ShapedLine& line) {
    if (!line.tabular) {
        drawPiece(painter, origin, line.pieces.front());
        return;
    }
    double x = origin.x();
    for (const ShapedLine::Piece& piece : line.pieces) {
        if (piece.digit) {
            drawPiece(painter, QPointF(x + piece.inset, origin.y()), piece);
            x += line.cell;
        } else {
            drawPiece(painter, QPointF(x, origin.y()), piece);
            x += piece.advance;
        }
    }
}

using Wrapped = TextFit;

// `natural` is the text's advance on one line in `font`, when known.
Wrapped wrapAt(const QString& text, const QFont& font, double width, std::optional<int> lineLimit,
               bool tabular, std::optional<double> natural = std::nullopt) {
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.lineSpacing();
    const double firstBaseline = metrics.leading() / 2 + metrics.ascent();
    Wrapped result{{}, {}, font};
    auto add = [&](QString line, double advance) {
        const double baseline = firstBaseline + lineHeight * double(result.lines.size());
        result.lines.push_back({std::move(line), advance, baseline});
        result.size = QSizeF(std::max(result.size.width(), advance),
                             lineHeight * double(result.lines.size()));
    };

    QString shaped = text;
    shaped.replace(u'\n', QChar::LineSeparator);
    const bool multiParagraph = shaped.contains(QChar::LineSeparator);
    if (width <= 0 &&
        !text.isEmpty()) { // the minimum a text can take: nothing across, one line down
        add(QString(), 0);
        return result;
    }
    if (!multiParagraph) {
        const double single = natural ? *natural : advance(metrics, shaped, tabular);
        if (single <= width || text.isEmpty()) {
            add(text, single);
            return result;
        }
    }

    QTextLayout layout(shaped, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    struct Span {
        int start, length;
        double width;
    };
    std::vector<Span> spans;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::isfinite(width) ? width : 1e7);
        spans.push_back({line.textStart(), line.textLength(), line.naturalTextWidth()});
    }
    layout.endLayout();

    const std::size_t shown =
        lineLimit ? std::min<std::size_t>(spans.size(), std::size_t(std::max(1, *lineLimit)))
                  : spans.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const bool cut = i + 1 == shown && shown < spans.size();
        QString line =
            cut ? shaped.mid(spans[i].start) : shaped.mid(spans[i].start, spans[i].length);
        line.replace(QChar::LineSeparator, u' ');
        if (cut) {
            // The rest of the text is folded into the last line, which ends in "…" even when
            // the rest would fit (a cut after a line break).
            const QString elided = metrics.elidedText(line, Qt::ElideRight, width);
            line = elided.endsWith(QChar(0x2026))
                       ? elided
                       : metrics.elidedText(line + QChar(0x2026), Qt::ElideRight, width);
            add(line, advance(metrics, line, tabular));
            continue;
        }
        while (line.endsWith(u' ') || line.endsWith(QChar::LineSeparator))
            line.chop(1);
        add(line, tabular ? advance(metrics, line, tabular) : spans[i].width);
    }
    return result;
}

// Fits the text, shrinking the font down to the minimum scale before cutting it.
Wrapped fit(const Element& self, double width) {
    const Environment& env = self.env();
    const bool tabular = env.font.monospacedDigits;
    if (env.minimumScaleFactor >= 1.0 || !env.lineLimit)
        return wrapAt(self.text, self.font, width, env.lineLimit, tabular, self.naturalWidth);
    const std::size_t limit = std::size_t(std::max(1, *env.lineLimit));
    const double full = self.font.pixelSize();
    QFont font = self.font;
    for (double scale = 1.0; scale >= env.minimumScaleFactor - 1e-9; scale -= 0.05) {
        font.setPixelSize(std::max(1, int(std::round(full * scale))));
        if (wrapAt(self.text, font, width, std::nullopt, tabular).lines.size() <= limit)
            break;
    }
    return wrapAt(self.text, font, width, env.lineLimit, tabular);
}

class TextNode final : public NodeImpl {
public:
    TextNode(LocalizedText text, bool localized) : text_(std::move(text)), localized_(localized) {}

    void build(Element& self) const override {
        const Environment& env = self.env();
        self.text = localized_ ? env.localize(text_.key, text_.arguments) : text_.key;
        self.font = env.font.qfont(env.typeSize);
        const TextFit natural = cachedFit(self, infinity);
        self.naturalWidth = natural.size.width();
    }

    Dimensions measure(const Element& self, const ProposedSize& offered) const override {
        const TextFit& fitted = fitAt(self, offered.width.value_or(infinity));
        return {fitted.size, fitted.lines.front().baseline};
    }

    bool isHitItself(const Element& self, QPointF point) const override {
        return self.frame.contains(point);
    }

    void place(Element& self) const override {
        // The frame is the size measured for this proposal, so its fit is known.
        const TextFit& fitted = fitAt(self, self.proposal.width.value_or(infinity));
        self.lines = fitted.lines;
        self.font = fitted.font;
    }

    // Across the lines, only as far as their glyphs' outlines reach, and a margin where
    // antialiasing may still reach: a line box's own margin took in pixels beside it that the
    // text never draws (a count over the drops reached into what a bounce paints on every
    // frame). Across the width, the whole margin, for overhanging glyphs.
    QRectF ownInk(const Element& self) const override {
        const QRectF wide = NodeImpl::ownInk(self);
        if (self.lines.empty())
            return wide;
        // Shaped as a window paints it, unless painted already: mirrored glyphs reach as far.
        const ShapedText& shaped = shapedFor(
            self, self.shaped ? self.shaped->direction : QGuiApplication::layoutDirection());
        constexpr double antialiasing = 2;
        double top = std::numeric_limits<double>::infinity();
        double bottom = -top;
        for (std::size_t i = 0; i < self.lines.size(); ++i) {
            const double baseline = self.frame.top() + self.lines[i].baseline;
            top = std::min(top, baseline + shaped.lines[i]->inkTop - antialiasing);
            bottom = std::max(bottom, baseline + shaped.lines[i]->inkBottom + antialiasing);
        }
        return QRectF(wide.left(), top, wide.width(), bottom - top);
    }

    void paint(QPainter& painter, const Element& self) const override {
        const Environment& env = self.env();
        painter.setFont(self.font);
        painter.setPen(env.foreground.resolve(env));
        const double factor = env.multilineAlignment == TextAlignment::leading  ? 0.0
                              : env.multilineAlignment == TextAlignment::center ? 0.5
                                                                                : 1.0;
        shapedFor(self, painter.layoutDirection());
        // A line whose glyphs miss the clip painted is not drawn: its line box may meet the
        // clip where no glyph reaches, and the engine would lay out and clip every glyph.
        std::optional<QRectF> clip;
        if (painter.hasClipping())
            clip = painter.clipBoundingRect();
        for (std::size_t i = 0; i < self.lines.size(); ++i) {
            const TextLine& line = self.lines[i];
            const ShapedLine& shaped = *self.shaped->lines[i];
            const double baseline = self.frame.top() + line.baseline;
            // A pixel past the outlines, where antialiasing may still reach.
            if (clip && (baseline + shaped.inkBottom + 1 <= clip->top() ||
                         baseline + shaped.inkTop - 1 >= clip->bottom()))
                continue;
            const double x = self.frame.left() + (self.frame.width() - line.width) * factor;
            drawLine(painter, QPointF(x, baseline), shaped);
        }
    }

private:
    // The element's lines shaped in `direction`, kept with it.
    static const ShapedText& shapedFor(const Element& self, Qt::LayoutDirection direction) {
        const bool tabular = self.env().font.monospacedDigits;
        if (!self.shaped || self.shaped->font != self.font || self.shaped->tabular != tabular ||
            self.shaped->direction != direction)
            self.shaped = shape(self, tabular, direction);
        return *self.shaped;
    }

    static const TextFit& fitAt(const Element& self, double width) {
        for (const auto& [known, fitted] : self.textFits)
            if (known == width)
                return fitted;
        self.textFits.emplace_back(width, cachedFit(self, width));
        return self.textFits.back().second;
    }

    // The fit from the environment's cache, made and kept when missing.
    static TextFit cachedFit(const Element& self, double width) {
        const Environment& env = self.env();
        if (!env.textCache)
            return fit(self, width);
        const TextCache::FitKey key{self.text,
                                    self.font.pixelSize(),
                                    int(self.font.weight()),
                                    width,
                                    env.lineLimit.value_or(0),
                                    env.minimumScaleFactor,
                                    env.font.monospacedDigits};
        if (const TextFit* known = env.textCache->find(key))
            return *known;
        TextFit fitted = fit(self, width);
        env.textCache->insert(key, fitted);
        return fitted;
    }

    LocalizedText text_; // the text itself when not localised
    bool localized_;
};

} // namespace

Node text(QString key, std::vector<TextArgument> arguments) {
    return Node(
        std::make_shared<TextNode>(LocalizedText{std::move(key), std::move(arguments)}, true));
}

Node verbatim(QString content) {
    return Node(std::make_shared<TextNode>(LocalizedText{std::move(content)}, false));
}

} // namespace ui
