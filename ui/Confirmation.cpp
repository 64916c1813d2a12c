// The confirmation before a destructive action, drawn with the layer's own controls so that it
// follows the window's colour scheme and fonts.
#include "ui/Controls.h"

namespace ui {

namespace {

constexpr double margin = 24;
constexpr double titleGap = 8;
constexpr double buttonsGap = 24;
constexpr double buttonSpacing = 12;

} // namespace

Color destructiveLabelColor() {
    return Color::forScheme(QColor(152, 34, 27), QColor(255, 170, 160));
}

Node confirmation(const ConfirmationDialog& dialog, const std::function<void(bool)>& answer) {
    // The safe answer holds the focus when the dialog opens; the user moves it on with Tab.
    return withState<bool>(
        [] { return true; },
        [dialog, answer](const Binding<bool>& cancelFocused) {
            const Node cancel = button(text(dialog.cancel), [answer] { answer(false); })
                                    .focused(FocusBinding::of(cancelFocused))
                                    .id(QString::fromLatin1(confirmationCancelId));
            const Node confirm =
                button(text(dialog.confirm).foreground(destructiveLabelColor()), [answer] {
                    answer(true);
                }).id(QString::fromLatin1(confirmationConfirmId));
            const Node buttons =
                hstack({spacer(0), cancel, confirm}, VerticalAlignment::center, buttonSpacing)
                    .controlSize(ControlSize::large);
            return vstack(
                       {text(dialog.title)
                            .font(Font{TextStyle::title3}.bold())
                            .accessibility({.traits = Accessibility::header})
                            .fixedSize(false, true)
                            .padding({.bottom = titleGap}),
                        text(dialog.message).foreground(Color::secondary()).fixedSize(false, true),
                        buttons.padding({.top = buttonsGap})},
                       HorizontalAlignment::leading, 0)
                .padding(margin)
                .frame(confirmationWidth, std::nullopt, Alignment::topLeading())
                .background(fill(Shape::rectangle(), Color::windowBackground()));
        });
}

} // namespace ui
