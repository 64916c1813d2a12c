/*
 * Builds the welcome-steps page as two measured parts, the step part and the footer, inside the
 * preferences chrome, and reports the height they need to the fixed window. The helpers stepMark,
 * progress, stepPart and footer turn the layout's fields into nodes. body keeps the two heights in
 * state, and onSizeChange handlers update them as the parts are laid out. welcomeStepsIdealHeight
 * turns those heights into the page's ideal height, and a change in it is reported through the
 * window's size report once both parts have been measured. firstThatFits stacks the parts plainly
 * when they fit and otherwise scrolls the step part above the footer.
 */
#include "kit/windows/WelcomeStepsLayout.h"

#include "kit/brand/BrandPalette.h"
#include "kit/brand/KestraFont.h"
#include "kit/brand/KestraMetrics.h"
#include "kit/brand/PrivacyGreen.h"
#include "kit/panel/KitStyle.h"
#include "kit/panel/PreferencesRows.h"
#include "kit/panel/PrivacyLine.h"
#include "kit/windows/FixedWindowContent.h"
#include "kit/windows/PreferencesChrome.h"

#include <algorithm>

namespace KestraUI {

namespace M = KestraMetrics;
namespace S = WelcomeStepsStyle;

namespace {

// The last measured heights of the two parts; zero means not yet measured, and the report in body
// waits until both are above zero.
struct Heights {
    double step = 0;
    double footer = 0;
    bool operator==(const Heights&) const = default;
};

// A done step shows the green check mark, otherwise the step number on a tinted circle. Both then
// get the same font and a markSize square, so the row keeps its layout when the step completes.
ui::Node stepMark(const WelcomeStepsLayout& page) {
    ui::Node mark;
    if (page.isStepDone)
        mark = ui::symbol("checkmark.circle.fill")
                   .foreground(ui::Color::forScheme(PrivacyGreen::color(ui::ColorScheme::light),
                                                    PrivacyGreen::color(ui::ColorScheme::dark)));
    else
        mark = ui::verbatim(QString::number(page.step))
                   .frame(S::markSize, S::markSize)
                   .background(ui::fill(ui::Shape::circle(),
                                        detail::accent(page.brand).opacity(S::markFillOpacity)));
    return mark.font(font(KestraFont::supportSemibold))
        .frame(S::markSize, S::markSize)
        .accessibilityHidden();
}

ui::Node progress(const WelcomeStepsLayout& page) {
    std::vector<ui::Node> dots;
    // At least one dot is drawn even when stepCount is zero or negative. The dot whose number
    // equals step gets the accent, so step 2 of 4 gives hover, accent, hover, hover, and a step
    // outside 1 to count lights none.
    const int count = std::max(page.stepCount, 1);
    for (int number = 1; number <= count; ++number)
        dots.push_back(ui::fill(ui::Shape::circle(), number == page.step
                                                         ? detail::accent(page.brand)
                                                         : BrandPalette::hover)
                           .frame(S::dotSize, S::dotSize));
    // Requires stepLabel to be set, which stepPart checks before calling. fixedSize keeps the
    // label and dots at their ideal width.
    return ui::hstack({page.stepLabel->node()
                           .font(font(KestraFont::support))
                           .foreground(BrandPalette::muted),
                       ui::hstack(std::move(dots), ui::VerticalAlignment::center, M::space8)
                           .accessibilityHidden()
                           .id(QString::fromLatin1(S::dotsId))},
                      ui::VerticalAlignment::center, M::space8)
        .fixedSize();
}

// Header, step and privacy lines, 32 apart, in a column of the content width aligned to the
// leading edge.
ui::Node stepPart(const WelcomeStepsLayout& page) {
    const ui::Node header = ui::vstack(
        {ui::hstack({AppIcon(M::size48), page.title.node()
                                             .font(font(KestraFont::title))
                                             .fixedSize(false, true)
                                             .accessibility({.traits = ui::Accessibility::header})},
                    ui::VerticalAlignment::center, M::space12)
             .frame({.minHeight = M::size48}),
         page.lead.node()
             .font(font(KestraFont::support))
             .foreground(BrandPalette::muted)
             .fixedSize(false, true)},
        ui::HorizontalAlignment::leading, M::space8);

    // The spacer, at least 8 wide, pushes the progress to the row's far end when it is present.
    std::vector<ui::Node> row = {stepMark(page),
                                 page.stepTitle.node()
                                     .font(font(KestraFont::textSemibold))
                                     .fixedSize(false, true)
                                     .accessibility({.traits = ui::Accessibility::header}),
                                 ui::spacer(M::space8)};
    if (page.stepLabel)
        row.push_back(progress(page));
    // The caller's card gets 8 of vertical and 16 of horizontal padding, is stretched to full
    // width and is drawn on a faint rounded fill.
    const ui::Node card =
        ui::vstack({page.card}, ui::HorizontalAlignment::leading, 0)
            .padding(ui::EdgeInsets::vertical(M::space8))
            .padding(ui::EdgeInsets::horizontal(M::space16))
            .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()})
            .background(
                ui::fill(ui::Shape::roundedRectangle(detail::cardRadius), BrandPalette::faint));
    const ui::Node step =
        ui::vstack({ui::hstack(std::move(row), ui::VerticalAlignment::center, M::space8), card},
                   ui::HorizontalAlignment::leading, M::space8);

    const ui::Node privacy =
        ui::vstack({PrivacyLine(page.brand), PrivacyLine(page.privacy, page.privacySymbol)},
                   ui::HorizontalAlignment::leading, M::space4)
            .font(font(KestraFont::support));

    return ui::vstack({header, step, privacy}, ui::HorizontalAlignment::leading, M::space32)
        .frame(M::contentWidth, std::nullopt, ui::Alignment::leading());
}

// Skip goes on the left, then a spacer, then back and the primary button. The spacer is added even
// without skip, so back and primary stay at the right. Only the primary button answers Return.
ui::Node footer(const WelcomeStepsLayout& page) {
    std::vector<ui::Node> buttons;
    if (page.skip)
        buttons.push_back(WelcomeButton{*page.skip, page.brand, false});
    buttons.push_back(ui::spacer(0));
    if (page.back)
        buttons.push_back(WelcomeButton{*page.back, page.brand, false});
    buttons.push_back(ui::Node(WelcomeButton{page.primary, page.brand, true})
                          .keyboardShortcut(QKeyCombination(Qt::Key_Return)));

    // The switch writes through opensAtLogin; the default binding is constant(false).
    std::vector<ui::Node> parts = {
        PreferencesToggleRow{Text("Open at Login"), std::nullopt, page.opensAtLogin},
        ui::hstack(std::move(buttons), ui::VerticalAlignment::center, M::space12)};
    if (page.note)
        parts.push_back(page.note->node()
                            .font(font(KestraFont::support))
                            .foreground(BrandPalette::muted)
                            .fixedSize(false, true));
    return ui::vstack(std::move(parts), ui::HorizontalAlignment::leading, M::space16);
}

} // namespace

// page = *this copies the whole layout into the closure, so the node does not depend on this
// object's lifetime.
ui::Node WelcomeStepsLayout::body() const {
    return ui::withState<Heights>(
        [] { return Heights{}; },
        [page = *this](const ui::Binding<Heights>& heights) {
            return ui::withEnvironment([page, heights](const ui::Environment& env) {
                // The heights stored at the time of this render give the ideal height passed to
                // onChange below.
                const Heights now = heights.get();
                const ui::Node step = stepPart(page)
                                          .onSizeChange([heights](QSizeF size) {
                                              // Each handler reads the current pair and writes
                                              // back only its own field, so a measurement of one
                                              // part never overwrites the other's.
                                              Heights next = heights.get();
                                              next.step = size.height();
                                              heights.set(next);
                                          })
                                          .id(QString::fromLatin1(S::stepPartId));
                const ui::Node bottom = footer(page)
                                            .onSizeChange([heights](QSizeF size) {
                                                Heights next = heights.get();
                                                next.footer = size.height();
                                                heights.set(next);
                                            })
                                            .id(QString::fromLatin1(S::footerId));
                // The plain stack is tried first. When it does not fit, the second arrangement
                // puts the step part in a scroll view widened by the gutter, so the bar runs
                // outside the column, and the footer stays below it.
                const ui::Node fitted =
                    ui::firstThatFits(
                        {ui::vstack({step, bottom}, ui::HorizontalAlignment::leading, S::partGap),
                         ui::vstack({ui::scrollView(step.padding({.trailing = S::scrollGutter}))
                                         .frame(M::contentWidth + S::scrollGutter, std::nullopt,
                                                ui::Alignment::topLeading()),
                                     bottom},
                                    ui::HorizontalAlignment::leading, S::partGap)})
                        .frame(M::contentWidth, std::nullopt, ui::Alignment::topLeading());

                // The fixed window's size report, if the environment carries one.
                const std::optional<FixedWindowSizeReport> window = fixedWindowIdealSize(env);
                const ui::Node chrome = PreferencesChrome{page.brand, M::windowWidth, fitted};
                // A report goes out when the ideal height changes, for example step 300 and footer
                // 120 give 300 + 80 + 32 + 120 = 532. The check reads the bindings at that moment
                // and skips until both heights are above zero, so a half-measured page never asks
                // for a height.
                return chrome.onChange<double>(
                    welcomeStepsIdealHeight(now.step, now.footer),
                    [heights, window](const double&, const double& ideal) {
                        const Heights measured = heights.get();
                        if (measured.step > 0 && measured.footer > 0 && window && window->report)
                            window->report(QSizeF(M::windowWidth, ideal));
                    },
                    true);
            });
        });
}

} // namespace KestraUI
