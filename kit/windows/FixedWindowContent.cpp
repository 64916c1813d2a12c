/*
 * Builds what a fixed window hosts around its content. Without scrolling, the content sits on the
 * window's ground at `initialWidth`, and the window's `resize` callback is passed down through the
 * environment so that the content can report its own ideal size. With scrolling, the content keeps
 * its fixed size inside a vertical scroll view and keeps a `Measured` state. Size changes store
 * the width and forward the size to `resize`; scroll changes store whether the view has left its
 * top. Each rebuild reads both values to set the frame width and the opacity of the top bar.
 */
#include "kit/windows/FixedWindowContent.h"

#include <cmath>

namespace KestraUI {

namespace S = FixedWindowStyle;

namespace {

// The scrolling form's view state: the content's last measured width, and whether the scroll
// view has moved off its top.
struct Measured {
    // This stays empty until the first finite, positive width arrives, and until then the frame
    // falls back to `initialWidth`.
    std::optional<double> width;
    bool isScrolled = false;
    bool operator==(const Measured&) const = default;
};

// The bar is always in the tree and only fades in or out. It ignores hits and is hidden from
// accessibility, so while it is clear it never gets in the way of the content below it.
ui::Node edgeBar(bool shown) {
    return ui::fill(ui::Shape::rectangle(), ui::Color::barMaterial())
        .frame({.maxWidth = ui::infinity})
        .frame(std::nullopt, S::edgeBarHeight)
        .overlay(ui::fill(ui::Shape::rectangle(), ui::Color::separator())
                     .frame({.maxWidth = ui::infinity})
                     .frame(std::nullopt, S::edgeSeparatorHeight),
                 ui::Alignment::bottom())
        .accessibilityHidden()
        .allowsHitTesting(false)
        .animatedOpacity(shown ? 1.0 : 0.0, ui::Animation::easeOut(S::edgeBarFadeSeconds))
        .id(QString::fromLatin1(S::edgeBarId));
}

} // namespace

ui::Node FixedWindowContent::body() const {
    if (!scrolls)
        return onWindowGround(
            content.environment(fixedWindowIdealSizeKey, FixedWindowSizeReport{resize})
                .frame(initialWidth, std::nullopt));

    return ui::withState<Measured>(
        [] { return Measured{}; },
        [self = *this](const ui::Binding<Measured>& state) {
            const Measured now = state.get();
            ui::Node measured =
                self.content.fixedSize().onSizeChange([state, resize = self.resize](QSizeF size) {
                    // Widths that are zero, negative, infinite or NaN are ignored, so a layout
                    // pass with no real size neither stores a width nor calls `resize`.
                    if (!std::isfinite(size.width()) || size.width() <= 0)
                        return;
                    Measured next = state.get();
                    next.width = size.width();
                    // Setting the state rebuilds this closure, and the frame below then takes the
                    // measured width in place of `initialWidth`.
                    state.set(next);
                    if (resize)
                        resize(size);
                });
            return ui::scrollView(
                       std::move(measured), ui::Axis::vertical,
                       [state](bool scrolled) {
                           Measured next = state.get();
                           next.isScrolled = scrolled;
                           state.set(next);
                       },
                       S::edgeBarHeight)
                .overlay(edgeBar(now.isScrolled), ui::Alignment::top())
                .frame(now.width.value_or(self.initialWidth), std::nullopt);
        });
}

// The frame may grow to any height and aligns its content to the top, so the ground also fills the
// space below shorter content.
ui::Node onWindowGround(const ui::Node& content) {
    return content.frame({.maxHeight = ui::infinity, .alignment = ui::Alignment::top()})
        .background(ui::fill(ui::Shape::rectangle(), ui::Color::windowBackground()));
}

} // namespace KestraUI
