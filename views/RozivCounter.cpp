#include "views/RozivCounter.h"

#include "kit/brand/BrandPalette.h"
#include "kit/brand/KestraFont.h"
#include "kit/panel/Keys.h"
#include "kit/panel/PanelActionRow.h"
#include "kit/panel/Rows.h"
#include "ui/NodeImpl.h"
#include "ui/SymbolCatalogue.h"
#include "views/RozivBrand.h"
#include "views/RozivFormat.h"
#include "views/RozivPanelTexts.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace DewlightViews {

using KestraUI::KestraFont;
using KestraUI::Text;

namespace {

constexpr std::size_t dropsPerRow = 6;
constexpr double dropSpacing = 8;
// A drop is a symbol at the large image scale: a third bigger than a symbol set beside text of
// its font, which is 1.2 times the font's size.
constexpr double dropScale = 1.2 * 1.3;

double dropSide(const QFont& font) {
    return std::round(font.pixelSize() * dropScale);
}

// Draws the outline symbol over the empty upper part and the filled one over the lower part,
// each cut to its share of the drop's height.
class DropNode final : public ui::NodeImpl {
public:
    explicit DropNode(double fill) : fill_(std::clamp(fill, 0.0, 1.0)) {}

    void build(ui::Element& self) const override {
        self.font = self.env().font.qfont(self.env().typeSize);
        const double side = dropSide(self.font);
        self.intrinsic = ui::Dimensions{QSizeF(side, side), std::nullopt};
    }
    ui::Dimensions measure(const ui::Element& self, const ui::ProposedSize&) const override {
        return *self.intrinsic;
    }
    void paint(QPainter& painter, const ui::Element& self) const override {
        const ui::Environment& env = self.env();
        if (!env.symbols)
            return;
        const QColor colour = env.foreground.resolve(env);
        const QRectF frame = self.frame;
        const double split = frame.top() + frame.height() * (1 - fill_);
        // Each part is cut within the clip already set (IntersectClip), never beyond it. An
        // empty or a full drop is one symbol, which lands on the pixels its frame would cut it
        // to.
        if (fill_ <= 0 || fill_ >= 1) {
            env.symbols->draw(painter,
                              fill_ >= 1 ? QStringLiteral("drop.fill") : QStringLiteral("drop"),
                              frame, colour);
            return;
        }
        const auto part = [&](const QRectF& rect, const QString& symbol) {
            painter.save();
            painter.setClipRect(rect, Qt::IntersectClip);
            env.symbols->draw(painter, symbol, frame, colour);
            painter.restore();
        };
        part(QRectF(frame.left(), frame.top(), frame.width(), split - frame.top()),
             QStringLiteral("drop"));
        part(QRectF(frame.left(), split, frame.width(), frame.bottom() - split),
             QStringLiteral("drop.fill"));
    }

    // The symbols land on the device pixels within half a pixel of the frame.
    double inkMargin() const override { return 1; }

private:
    double fill_;
};

ui::Animation quartersAnimation() {
    return ui::Animation::spring(0.5, 1.0);
}

// The count on its way, rounded to steps that move a drop's fill by one of the `dropPixels`
// pixels of its height, so that a frame draws a fill the last one did not. Past the last drop
// every count draws the same full grid.
double dropsOnTheWay(double quarters, std::int64_t upperRange, double dropPixels) {
    const double full = 4.0 * double(std::max<std::int64_t>(upperRange, 1));
    if (quarters >= full)
        return full;
    const double pixelsPerQuarter = std::max(1.0, dropPixels / 4);
    return std::min(full, std::round(quarters * pixelsPerQuarter) / pixelsPerQuarter);
}

// What one row adds for the undo group: its click count when the group is of the row's kind.
std::int64_t groupAddition(const RozivPanelState& state, RozivUndoState::Drink drink) {
    return state.undo && state.undo->drink == drink ? state.groupedAddition : 0;
}

struct DrinkRow {
    Text title;
    ui::SymbolName symbol;
    bool isSuggested = false;
    std::optional<Text> hint = std::nullopt;
    RozivViewAction action;
    QString key; // the key cap, shown verbatim
    Qt::Key shortcut;
    std::int64_t addition = 0;
};

ui::Node drinkRow(const RozivPanelState& state, const RozivSend& send, DrinkRow row) {
    const bool disabled = !state.canRecord;
    std::optional<Text> badge, value;
    if (row.addition >= 1) {
        // verbatim: a count, never looked up
        badge = Text::verbatim(QStringLiteral("+") + QString::number(row.addition));
        value =
            Text(QStringLiteral("%lld grouped entries"), {static_cast<long long>(row.addition)});
    }
    return ui::Node(KestraUI::PanelActionRow{
                        .title = std::move(row.title),
                        .symbol = row.symbol,
                        .brand = rozivBrand(),
                        .isDisabled = disabled,
                        .isSuggested = row.isSuggested,
                        .badge = std::move(badge),
                        .value = std::move(value),
                        .hint = std::move(row.hint),
                        .perform = [send, action = row.action] { send(action); },
                        .trailing = KestraUI::PanelShortcutKeys{.keys = {row.key},
                                                                .brand = rozivBrand(),
                                                                .isDisabled = disabled}})
        .keyboardShortcut(QKeyCombination(row.shortcut));
}

ui::Node undoRow(const RozivPanelState& state, const RozivSend& send, const RozivFormat& format,
                 const ui::Environment& env) {
    const bool disabled = !state.undo;
    // verbatim: key caps are shown as they are; Ctrl stands for the Command key.
    std::vector<QString> keys{QStringLiteral("Ctrl"), QStringLiteral("Z")};
    return ui::Node(KestraUI::PanelActionRow{
                        .title = KestraUI::Text(undoTitle(state.undo, format, env.localizing())),
                        .symbol = "arrow.uturn.backward",
                        .brand = rozivBrand(),
                        .isDisabled = disabled,
                        .perform = [send] { send(RozivViewAction::undo()); },
                        .trailing = KestraUI::PanelShortcutKeys{.keys = std::move(keys),
                                                                .brand = rozivBrand(),
                                                                .isDisabled = disabled}})
        .keyboardShortcut(QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
}

ui::Node dropGrid(double quarters, std::int64_t upperRange) {
    std::vector<ui::Node> rows;
    std::size_t index = 0;
    for (const auto& fills : dropRows(quarters, upperRange)) {
        std::vector<ui::Node> drops;
        drops.reserve(fills.size());
        for (const double fill : fills)
            drops.push_back(ui::Node(RozivDrop{fill}).id(CounterPart::drop(index++)));
        rows.push_back(ui::hstack(std::move(drops), ui::VerticalAlignment::center, dropSpacing));
    }
    return ui::vstack(std::move(rows), ui::HorizontalAlignment::leading, dropSpacing);
}

// What the header says whatever the count shows on its way: written once per build of the
// counter, not on each frame while the count moves. Assistive technology is told the count the
// state holds at once: the values passed on the way there were never drunk.
struct HeaderTexts {
    QString spoken;
    ui::LocalizedText context;
};

HeaderTexts headerTexts(const RozivPanelState& state, const RozivFormat& format,
                        const ui::Environment& env) {
    return {format.countText(state.quarters).localized(env.localizing()),
            contextLine(state, format)};
}

// The count in words, for the quarters it shows.
ui::Node countText(const RozivFormat& format, double shown) {
    return KestraUI::Text(format.countText(std::llround(shown)))
        .node()
        .font(font(KestraFont::heading).withMonospacedDigits())
        // The drop grid reads the count; the text would say it twice.
        .accessibilityHidden();
}

// The drops, filled for the quarters they show.
ui::Node drops(const RozivPanelState& state, const HeaderTexts& texts, bool reduceMotion,
               double shown) {
    ui::Node grid = dropGrid(shown, state.upperRange)
                        .padding(ui::EdgeInsets::vertical(4))
                        .accessibility({.label = texts.spoken, .ignoreChildren = true});
    return reduceMotion ? grid : grid.bounceEffect(state.feedbackRevision);
}

// The count, the drops and the context line.
ui::Node header(const RozivPanelState& state, const HeaderTexts& texts, ui::Node count,
                ui::Node drops) {
    ui::Node line = KestraUI::Text(texts.context).node().fixedSize(false, true);
    line = state.moment
               ? line.font(font(KestraFont::detailSemibold))
               : line.font(font(KestraFont::detail)).foreground(KestraUI::BrandPalette::muted);
    return ui::vstack({std::move(count).id(CounterPart::count),
                       std::move(drops).id(CounterPart::drops), line.id(CounterPart::context)},
                      ui::HorizontalAlignment::leading, 4)
        .padding(ui::EdgeInsets{0, 8, 8, 8});
}

} // namespace

std::vector<std::vector<double>> dropRows(double quarters, std::int64_t upperRange) {
    const std::size_t count = std::size_t(std::max<std::int64_t>(upperRange, 1));
    std::vector<std::vector<double>> rows;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % dropsPerRow == 0)
            rows.emplace_back();
        rows.back().push_back(std::clamp(quarters - 4.0 * double(i), 0.0, 4.0) * 0.25);
    }
    return rows;
}

ui::Node RozivDrop::body() const {
    return ui::Node(std::make_shared<DropNode>(fill))
        .foreground(KestraUI::BrandPalette::muted)
        .font(font(KestraFont::heading))
        .accessibilityHidden();
}

ui::Node RozivCounter::body() const {
    return ui::withEnvironment([state = state, send = send](const ui::Environment& env) {
        const auto calendar = calendarOf(env);
        // Shared by the count's text, which is built again while the count moves.
        const auto format = std::make_shared<const RozivFormat>(env.locale, *calendar);
        const auto texts = std::make_shared<const HeaderTexts>(headerTexts(state, *format, env));
        const double quarters = double(state.quarters);
        ui::Node top;
        if (env.reduceMotion) {
            top = header(state, *texts, countText(*format, quarters),
                         drops(state, *texts, true, quarters));
        } else {
            // The text and the drops move apart: each is built again only for a value it shows
            // differently, the text for whole quarters, the drops for a pixel of a fill.
            const double pixels = dropSide(font(KestraFont::heading).qfont(env.typeSize));
            ui::Node count = ui::animatedNumber(
                quarters, quartersAnimation(),
                [format](double shown) {
                    // As wide as the header whatever it says: a text built again in place
                    // keeps its frame.
                    return countText(*format, shown)
                        .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()});
                },
                [](double shown) { return std::round(shown); });
            ui::Node grid = ui::animatedNumber(
                quarters, quartersAnimation(),
                [state, texts](double shown) { return drops(state, *texts, false, shown); },
                [upper = state.upperRange, pixels](double shown) {
                    return dropsOnTheWay(shown, upper, pixels);
                });
            top = header(state, *texts, std::move(count), std::move(grid));
        }

        // The alignment feedback on each new drink has no counterpart on a Linux desktop: no
        // haptics, so nothing is sent for it.
        using Drink = RozivUndoState::Drink;
        return KestraUI::PanelCard(
            8,
            {top,
             drinkRow(state, send,
                      {.title = QStringLiteral("A glass"),
                       .symbol = "drop",
                       .isSuggested = state.highlightsGlass,
                       .hint = state.highlightsGlass
                                   ? std::optional<Text>(QStringLiteral("A good time for a glass"))
                                   : std::nullopt,
                       .action = RozivViewAction::drinkGlass(),
                       .key = QStringLiteral("G"), // verbatim: a key cap
                       .shortcut = Qt::Key_G,
                       .addition = groupAddition(state, Drink::glass)})
                 .id(CounterPart::glass),
             drinkRow(state, send,
                      {.title = QStringLiteral("A sip"),
                       .symbol = "drop.halffull",
                       .action = RozivViewAction::drinkSip(),
                       .key = QStringLiteral("S"), // verbatim: a key cap
                       .shortcut = Qt::Key_S,
                       .addition = groupAddition(state, Drink::sip)})
                 .id(CounterPart::sip),
             undoRow(state, send, *format, env).id(CounterPart::undo)});
    });
}

} // namespace DewlightViews
