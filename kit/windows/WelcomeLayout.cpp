/*
 * Builds the one-page welcome from a WelcomeLayout's fields, and each permission row for its card,
 * as declarative nodes. body stacks the icon and titles, the optional extra group, the permissions
 * card, the privacy lines and a bottom row with the login switch and the start button. The login
 * item is held through a guarded pointer, so each use first checks that it still exists. When an
 * item is set, the whole page is wrapped so that the item's enabledChanged signal rebuilds it.
 * numberedCircle draws ungranted badges for PermissionRow and falls back to drawn digits outside
 * the catalogue's range.
 */
#include "kit/windows/WelcomeLayout.h"

#include "kit/brand/KestraMetrics.h"
#include "kit/panel/Observe.h"
#include "kit/panel/PrivacyLine.h"
#include "kit/panel/Rows.h"
#include "platform/login/LoginItem.h"
#include "ui/Controls.h"

namespace KestraUI {

using DewlightPlatform::LoginItem;

namespace M = KestraMetrics;

namespace {

// Fixed width of the whole page, applied in body after the page's padding.
constexpr double pageWidth = 480;
// The catalogue's numbered circles.
constexpr int largestCataloguedNumber = 999;
// Digits drawn in an empty circle shrink this far at most, so long numbers stay inside.
constexpr double smallestDigitScale = 0.2;

} // namespace

// The children are collected top to bottom in one vector and stacked with a gap of 24, so the
// order of the push_back calls is the order on screen.
ui::Node WelcomeLayout::body() const {
    std::vector<ui::Node> page;
    page.push_back(AppIcon(M::welcomeIconSize));
    page.push_back(ui::vstack({title.node()
                                   .font(ui::Font{ui::TextStyle::title2}.bold())
                                   .multilineTextAlignment(ui::TextAlignment::center),
                               subtitle.node()
                                   .multilineTextAlignment(ui::TextAlignment::center)
                                   .foreground(ui::Color::secondary())
                                   .fixedSize(false, true)},
                              ui::HorizontalAlignment::center, M::space8));
    // The extra content is one child of the page, as a group: its parts keep no gap between.
    if (!extra.empty())
        page.push_back(ui::vstack(extra, ui::HorizontalAlignment::center, 0));
    page.push_back(GlassCard(M::space16, permissions));
    // Type size and colour are set on the stack so that both lines inherit them; the frame
    // stretches the block to full width at the leading edge, so it does not sit centred under the
    // centred stack.
    page.push_back(ui::vstack({PrivacyLine(brand), PrivacyLine(privacy, privacySymbol)},
                              ui::HorizontalAlignment::leading, M::space4)
                       .font(ui::Font{ui::TextStyle::callout})
                       .foreground(ui::Color::secondary())
                       .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()}));

    // The guarded pointer is copied once, so the switch, its action and the appear handler all
    // capture the same one; if the item is destroyed later, each check finds it null and does
    // nothing.
    const QPointer<LoginItem> item = login;
    // With no item the switch shows off.
    const bool enabled = item && item->enabled();
    // The visible leading text is hidden from accessibility, while the switch carries the same
    // words as its own label.
    const ui::Node loginSwitch =
        ui::hstack({ui::text(QStringLiteral("Open at Login")).accessibilityHidden(),
                    ui::toggleSwitch(ui::text(QStringLiteral("Open at Login")), enabled,
                                     [item](bool on) {
                                         if (item)
                                             item->setEnabled(on);
                                     })
                        .controlSize(ui::ControlSize::small)
                        .tint(ui::Color::fixed(brand.color))},
                   ui::VerticalAlignment::center, M::space8);
    // An empty start becomes a no-op, so the button always has something to call.
    const std::function<void()> run = start ? start : [] {};
    page.push_back(ui::hstack({loginSwitch, ui::spacer(),
                               ui::button(ui::text(QStringLiteral("Get Started")), run)
                                   .buttonStyle(ui::ButtonStyle::prominent)
                                   .tint(ui::Color::fixed(brand.color))
                                   .controlSize(ui::ControlSize::large)
                                   .keyboardShortcut(QKeyCombination(Qt::Key_Return))},
                              ui::VerticalAlignment::center, M::space16));

    // onAppear asks the item to refresh, so its state is read again each time the page comes on
    // screen.
    ui::Node body = ui::vstack(std::move(page), ui::HorizontalAlignment::center, M::space24)
                        .padding(M::space24)
                        .frame(pageWidth, std::nullopt)
                        .onAppear([item] {
                            if (item)
                                item->refresh();
                        });
    // Without an item there is nothing to observe, so the page is returned unwrapped.
    if (!item)
        return body;
    // The page is rebuilt when the item reports enabledChanged, so the switch follows each change
    // the item reports.
    return observing(item.data(), &LoginItem::enabledChanged, std::move(body));
}

// Numbers from 0 to 999 use the catalogue symbol. Anything else, for example -1 or 1000, is drawn
// as caption text on one line inside a plain circle, inset by 3, and may shrink to a fifth of its
// size.
ui::Node numberedCircle(int number) {
    if (number >= 0 && number <= largestCataloguedNumber)
        return ui::symbol(ui::SymbolName::numberedCircle(number));
    return ui::symbol("circle").overlay(ui::verbatim(QString::number(number))
                                            .font(ui::Font{ui::TextStyle::caption})
                                            .lineLimit(1)
                                            .minimumScaleFactor(smallestDigitScale)
                                            .padding(3));
}

// A granted row always shows the green check mark, whatever its number; otherwise the numbered
// circle appears in the row's colour. Both get title2 size and an accessibility label that states
// only whether the permission is granted.
ui::Node PermissionRow::body() const {
    ui::Node badge = isGranted ? ui::symbol("checkmark.circle.fill").foreground(ui::Color::green())
                               : numberedCircle(number).foreground(color);
    badge = badge.font(ui::Font{ui::TextStyle::title2})
                .accessibility({.label = isGranted ? QStringLiteral("Allowed")
                                                   : QStringLiteral("Not allowed yet")});

    // The Optional tag is aligned to the title's first baseline, so it lines up with the first
    // line even when the title wraps.
    std::vector<ui::Node> heading = {
        title.node().font(ui::Font{ui::TextStyle::headline}).fixedSize(false, true)};
    if (isOptional)
        heading.push_back(ui::text(QStringLiteral("Optional"))
                              .font(ui::Font{ui::TextStyle::callout})
                              .foreground(ui::Color::secondary()));
    std::vector<ui::Node> column = {
        ui::hstack(std::move(heading), ui::VerticalAlignment::firstTextBaseline, M::space8),
        message.node()
            .font(ui::Font{ui::TextStyle::callout})
            .foreground(ui::Color::secondary())
            .fixedSize(false, true)};
    // A granted row leaves out the button entirely; an empty perform becomes a no-op.
    if (!isGranted)
        column.push_back(ui::button(
                             action.node(), perform ? perform : [] {})
                             .buttonStyle(ui::ButtonStyle::glass)
                             .controlSize(ui::ControlSize::small)
                             .padding({.top = M::space4}));
    return ui::hstack(
        {badge, ui::vstack(std::move(column), ui::HorizontalAlignment::leading, M::space4)},
        ui::VerticalAlignment::top, M::space12);
}

} // namespace KestraUI
