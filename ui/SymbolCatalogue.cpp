#include "ui/SymbolCatalogue.h"

#include "ui/Font.h"
#include "ui/Render.h"
#include "ui/SymbolTable.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Tinted masks kept for drawing again. A window shows a few dozen symbols; a bounce passes
// through many sizes of a few. The least recently drawn goes first.
constexpr qsizetype maskCapacity = 96;

const detail::SymbolEntry* entry(const QString& name) {
    for (const auto& e : detail::symbolTable)
        if (name == QLatin1String(e.name))
            return &e;
    return nullptr;
}

// "12.circle": numbered circles beyond the bundled 0 to 9, 10 to 999 without a leading zero.
// Read by hand: a regular expression would load and compile a matcher for every symbol drawn.
int drawnNumber(const QString& name) {
    const QLatin1String suffix(".circle");
    if (!name.endsWith(suffix))
        return -1;
    const QStringView digits = QStringView(name).left(name.size() - suffix.size());
    if (digits.size() < 2 || digits.size() > 3 || digits.front() == u'0')
        return -1;
    int number = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

// The drawn symbols work in the 16 × 16 grid of the icon set, stroked 1 unit wide like it.
void drawRaisedHand(QPainter& painter) {
    QPainterPath hand;
    auto finger = [&](double x, double top) {
        QPainterPath f;
        f.addRoundedRect(QRectF(x, top, 2.2, 9.5 - top + 2), 1.1, 1.1);
        hand = hand.united(f);
    };
    finger(4.3, 2.6);
    finger(6.6, 1.2);
    finger(8.9, 1.8);
    finger(11.2, 3.4);
    QPainterPath palm;
    palm.addRoundedRect(QRectF(4.3, 7.0, 9.1, 8.0), 3.6, 3.6);
    hand = hand.united(palm);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-1.1, -1.1, 2.2, 6.0), 1.1, 1.1);
    thumb = QTransform().translate(2.6, 7.6).rotate(-38).map(thumb);
    hand = hand.united(thumb).simplified();
    painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(hand);
}

void drawNumberedCircle(QPainter& painter, int number) {
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    const QString digits = QString::number(number);
    QFont font(QString::fromLatin1(uiFontFamily));
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(digits.size() > 2 ? 6 : 8);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double width = metrics.horizontalAdvance(digits);
    painter.drawText(QPointF(8 - width / 2, 8 + metrics.capHeight() / 2), digits);
}

} // namespace

SymbolCatalogue::SymbolCatalogue() : masks_(maskCapacity) {}
SymbolCatalogue::~SymbolCatalogue() = default;

std::vector<QString> SymbolCatalogue::names() {
    std::vector<QString> result;
    for (const auto& e : detail::symbolTable)
        result.push_back(QString::fromLatin1(e.name));
    return result;
}

bool SymbolCatalogue::contains(const QString& name) const {
    return entry(name) != nullptr || drawnNumber(name) > 0;
}

QSvgRenderer* SymbolCatalogue::renderer(const QString& file) const {
    auto found = renderers_.find(file);
    if (found == renderers_.end()) {
        auto svg =
            std::make_unique<QSvgRenderer>(QStringLiteral(":/dewlight/symbols/%1.svg").arg(file));
        found = renderers_.emplace(file, svg->isValid() ? std::move(svg) : nullptr).first;
    }
    return found->second.get();
}

bool SymbolCatalogue::draw(QPainter& painter, const QString& name, const QRectF& rect,
                           const QColor& color) const {
    // A clip the symbol does not reach (a part of the window the caller clips away) draws none
    // of it: the device pixels it goes on lie within half a pixel of `rect`.
    const std::optional<QRectF> clip = rect.isEmpty() ? std::nullopt : clipWithMargin(painter);
    const bool shows = !rect.isEmpty() && (!clip || clip->intersects(rect));
    // The mask is drawn at device resolution, then tinted: the set draws in one colour only.
    const auto size = [&] {
        if (const std::optional<QRect> pixels = devicePixels(painter, rect))
            return pixels->size();
        const double scale = std::max(
            1.0, std::hypot(painter.deviceTransform().m11(), painter.deviceTransform().m12()));
        return QSize(int(std::ceil(rect.width() * scale)), int(std::ceil(rect.height() * scale)));
    };
    // Drawn before at this size and colour: the symbol is known, and looking it up again on
    // every frame of a bounce cost more than drawing its mask.
    if (shows)
        if (const QImage* kept = masks_.find(MaskKey{name, size(), color.rgba64()})) {
            drawOnDevicePixels(painter, rect, *kept);
            return true;
        }
    const detail::SymbolEntry* e = entry(name);
    const int number = drawnNumber(name);
    QSvgRenderer* svg = e && *e->file ? renderer(QString::fromLatin1(e->file)) : nullptr;
    if ((e && *e->file && !svg) || (!e && number < 0))
        return false;
    if (shows)
        drawOnDevicePixels(painter, rect, mask(name, svg, number, size(), color));
    return true;
}

const QImage& SymbolCatalogue::mask(const QString& name, QSvgRenderer* svg, int number, QSize size,
                                    const QColor& color) const {
    const MaskKey key{name, size, color.rgba64()};
    if (const QImage* found = masks_.find(key))
        return *found;
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        const double side = std::min(mask.width(), mask.height());
        const QRectF box((mask.width() - side) / 2, (mask.height() - side) / 2, side, side);
        if (svg) {
            svg->setAspectRatioMode(Qt::KeepAspectRatio);
            svg->render(&p, box);
        } else {
            p.translate(box.topLeft());
            p.scale(side / 16.0, side / 16.0);
            if (number >= 0)
                drawNumberedCircle(p, number);
            else
                drawRaisedHand(p);
        }
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(mask.rect(), color);
    }
    return masks_.insert(key, std::move(mask));
}

} // namespace ui
