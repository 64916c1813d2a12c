/*
 * Assembles the menu-bar panel from three parts. A header holds the brand, a status dot and an
 * on/off switch; a scrolling middle holds the caller's content and, while an update is offered, an
 * update card; a footer holds privacy lines, the version and round buttons. KestraPanel::body uses
 * a sample notifier when the snapshot argument asks for it, else the environment's. It builds the
 * column, refreshes the login item and checks for updates each time the column appears, and wraps
 * it so the window rebuilds when the notifier's offer changes.
 */
#include "kit/panel/Panel.h"

#include "kit/brand/BrandBackground.h"
#include "kit/brand/BrandPalette.h"
#include "kit/brand/KestraMetrics.h"
#include "kit/brand/KestraSnapshot.h"
#include "kit/brand/PrivacyGreen.h"
#include "kit/panel/KitStyle.h"
#include "kit/panel/Observe.h"
#include "kit/panel/PrivacyLine.h"
#include "kit/panel/UpdateCard.h"
#include "platform/buildinfo/BuildInfo.h"
#include "platform/runtime/EventLoop.h"
#include "ui/Controls.h"

#include <memory>

namespace KestraUI {

using DewlightPlatform::LoginItem;

namespace {

// Side of the status dot, used in the header and as the badge on a footer button.
constexpr double dotSide = 8;
constexpr double headerIconSize = 40;
// Diameter of each round footer button, which is also its hit area through the circular content
// shape.
constexpr double footerButtonSide = 32;

// A dot given as a colour is used as it is. A dot given as a status gets a colour that follows the
// scheme through dotColor.
ui::Color colourOf(const KestraPanel::Dot& dot) {
    if (const auto* colour = std::get_if<ui::Color>(&dot))
        return *colour;
    const PanelStatus status = std::get<PanelStatus>(dot);
    return detail::perScheme([status](ui::ColorScheme scheme) { return dotColor(status, scheme); });
}

ui::Node dot(ui::Color colour) {
    return ui::fill(ui::Shape::circle(), colour).frame(dotSide, dotSide).accessibilityHidden();
}

} // namespace

// recording, and any value the switch does not list, ends in system red resolved for the given
// scheme and then fixed, so it no longer changes with the environment it is drawn in.
ui::Color dotColor(PanelStatus status, ui::ColorScheme scheme) {
    switch (status) {
    case PanelStatus::working:
        return ui::Color::fixed(PrivacyGreen::color(scheme));
    case PanelStatus::off:
        return BrandPalette::muted;
    case PanelStatus::attention:
        return BrandPalette::warning(scheme);
    case PanelStatus::recording:
        break;
    }
    // A fresh environment that carries only the scheme is enough to resolve the red for that
    // scheme.
    ui::Environment env;
    env.scheme = scheme;
    return ui::Color::fixed(ui::Color::red().resolve(env));
}

// A null or empty version shows as "?", so such a build's line ends in "(?)".
QString footerVersionLine(const char* version) {
    const QString shown = version && *version ? QString::fromUtf8(version) : QStringLiteral("?");
    // verbatim: the version line is never looked up.
    return QStringLiteral("Norvane (") + shown + u')';
}

// Copies the form into a panel with the switch always enabled, and keeps the address of the form's
// login item so that the panel can refresh it on appear.
KestraPanel KestraPanel::withDotColor(DotColorForm form) {
    return KestraPanel{.brand = std::move(form.brand),
                       .status = std::move(form.status),
                       .dot = form.dotColor,
                       .isOn = std::move(form.isOn),
                       .privacy = std::move(form.privacy),
                       .privacySymbol = form.privacySymbol,
                       .showGuide = std::move(form.showGuide),
                       .footerAction = std::move(form.footerAction),
                       .refreshLoginItemOnAppear = &form.loginItem,
                       .isSwitchEnabled = true,
                       .content = std::move(form.content)};
}

ui::Node KestraPanel::body() const {
    using Sample = std::shared_ptr<SampleUpdateNotifier>;
    // The sample lives in view state, so one object is kept across rebuilds. Without the snapshot
    // argument the state holds null, and the environment's notifier is used instead.
    return ui::withState<Sample>(
        [] {
            // Made once per panel, on first use.
            return KestraSnapshot::contains(QStringLiteral("--snapshot-update"))
                       ? std::make_shared<SampleUpdateNotifier>()
                       : nullptr;
        },
        [panel = *this](const ui::Binding<Sample>& sample) {
            return ui::withEnvironment([panel, sample = sample.get()](const ui::Environment& env) {
                // A sample notifier wins over the environment's. Either may be null, and then no
                // card is built and nothing is checked on appear.
                const QPointer<UpdateNotifier> notifier =
                    sample ? QPointer<UpdateNotifier>(sample.get()) : env.value(UpdateNotifierKey);
                const bool statusForm = std::holds_alternative<PanelStatus>(panel.dot);

                ui::Node card;
                // The card is present only while the notifier reports an offer. Its action reaches
                // the notifier through a QPointer, so a notifier destroyed in the meantime is
                // skipped. Capturing sample keeps a sample notifier alive as long as the action
                // exists.
                if (notifier)
                    if (const auto offer = notifier->available())
                        // The action keeps the notifier it was made with.
                        card = UpdateCard(panel.brand, *offer, [notifier, sample] {
                                   if (notifier)
                                       notifier->setAside();
                               }).id(PanelPart::updateCard);

                // The middle scrolls where the screen is too short for the whole panel: the
                // header and the footer's buttons stay in reach. Its padding lies inside the
                // scrolled part, so that nothing drawn around a card is cut at its edges.
                constexpr double space = KestraMetrics::space16;
                ui::Node middle = ui::vstack({panel.content.id(PanelPart::content), card},
                                             ui::HorizontalAlignment::leading, space)
                                      .padding(space);
                // The header has no bottom padding and the footer no top padding, so the scrolled
                // middle's own padding supplies the gaps between the three parts. The width is
                // fixed to the panel width, and the height follows the content.
                ui::Node column =
                    ui::vstack({ui::Node(PanelHeader{.brand = panel.brand,
                                                     .status = panel.status,
                                                     .dotColor = colourOf(panel.dot),
                                                     .isOn = panel.isOn,
                                                     .isSwitchEnabled = panel.isSwitchEnabled})
                                    .id(PanelPart::header)
                                    .padding({space, space, 0, space}),
                                ui::scrollView(std::move(middle)).id(PanelPart::middle),
                                ui::Node(PanelFooter{.brand = panel.brand,
                                                     .privacy = panel.privacy,
                                                     .privacySymbol = panel.privacySymbol,
                                                     .showGuide = panel.showGuide,
                                                     .showPreferences = panel.showPreferences,
                                                     .preferencesFocusChanged =
                                                         panel.preferencesFocusChanged,
                                                     .footerAction = panel.footerAction})
                                    .id(PanelPart::footer)
                                    .padding({0, space, space, space})},
                               ui::HorizontalAlignment::leading, 0)
                        .frame(KestraMetrics::panelWidth, std::nullopt);
                // Only the status form draws the brand background and tints with the brand accent.
                // The colour form clears the tint and draws no background here.
                if (statusForm)
                    column = column.background(BrandBackground(panel.brand.color))
                                 .tint(detail::accent(panel.brand));
                else
                    column = column.tint(std::nullopt);

                // Held through a QPointer, so a login item deleted before the panel appears is
                // skipped instead of called.
                const QPointer<LoginItem> loginItem(panel.refreshLoginItemOnAppear);
                // Runs each time the column appears: the login item is refreshed and an update
                // check is asked for if one is due. Each step is skipped when its object is
                // absent.
                column = column.onAppear([loginItem, notifier, sample] {
                    if (loginItem)
                        loginItem->refresh();
                    if (notifier)
                        notifier->checkIfDue();
                });
                // Wrapped with or without a notifier, so that the tree keeps its shape (and
                // its view state) when one is installed later.
                return observing(notifier.data(), &UpdateNotifier::availableChanged,
                                 std::move(column));
            });
        });
}

ui::Node PanelHeader::body() const {
    // The binding is read once per build. The tap handler sets the opposite of this value, and the
    // tooltip names the action a tap would take, e.g. "Turn off" while on.
    const bool on = isOn.get();
    const ui::Binding<bool> binding = isOn;
    // The toggle and the tap both write the same binding. The tap covers the whole frame, which is
    // at least preferenceRowMinHeight on each side.
    ui::Node onOff = ui::toggleSwitch(ui::verbatim(brand.name), on,
                                      [binding](bool value) { binding.set(value); })
                         .tint(detail::accent(brand))
                         .frame({.minWidth = KestraMetrics::preferenceRowMinHeight,
                                 .minHeight = KestraMetrics::preferenceRowMinHeight})
                         // Clicks anywhere in the 44 × 44 square turn the switch.
                         .contentShape(ui::Shape::rectangle())
                         .onTap([binding, on] { binding.set(!on); })
                         .disabled(!isSwitchEnabled)
                         .help(on ? QStringLiteral("Turn off") : QStringLiteral("Turn on"))
                         .id(PanelPart::onOff);
    // The brand name sits over a row holding the status dot and a status text limited to two
    // lines.
    ui::Node titles = ui::vstack({ui::verbatim(brand.name).font(font(KestraFont::heading)),
                                  ui::hstack({dot(dotColor), status.node()
                                                                 .font(font(KestraFont::detail))
                                                                 .foreground(BrandPalette::muted)
                                                                 .lineLimit(2)},
                                             ui::VerticalAlignment::center, KestraMetrics::space4)},
                                 ui::HorizontalAlignment::leading, KestraMetrics::space4);
    // The spacer keeps at least 8 points between the titles and the switch and pushes the switch
    // to the trailing edge.
    return ui::hstack({AppIcon(headerIconSize), titles, ui::spacer(8), onOff},
                      ui::VerticalAlignment::center, KestraMetrics::space12);
}

ui::Node PanelFooter::body() const {
    // Static, so the version line is built once per process from the build's version.
    static const QString version = footerVersionLine(DewlightPlatform::BuildInfo::version);
    ui::Node separator, badge;
    // The separator dot and the badge are set only together, so the version never ends in a stray
    // dot.
    if (footerAction && footerAction->badge) {
        separator = ui::verbatim(QStringLiteral("·")).accessibilityHidden();
        badge = footerAction->badge->node();
    }
    ui::Node versionLine =
        ui::hstack({ui::verbatim(version), separator, badge},
                   ui::VerticalAlignment::firstTextBaseline, KestraMetrics::space4)
            .font(font(KestraFont::versionLine))
            .foreground(BrandPalette::muted)
            .fixedSize(false, true)
            .id(PanelPart::versionLine);

    ui::Node preferences, extra;
    // A panel without a preferences action gets no preferences button and no Ctrl+, shortcut.
    if (showPreferences)
        preferences = ui::Node(PanelFooterButton{.title = "Preferences",
                                                 .symbol = "gearshape",
                                                 .action = showPreferences,
                                                 .focusChanged = preferencesFocusChanged})
                          .keyboardShortcut(QKeyCombination(Qt::ControlModifier, Qt::Key_Comma))
                          .id(PanelPart::preferences);
    // The extra action's dot, when it is shown, takes the brand accent.
    if (footerAction)
        extra = ui::Node(PanelFooterButton{.title = footerAction->title,
                                           .symbol = footerAction->symbol,
                                           .showsDot = footerAction->showsDot,
                                           .dotColor = detail::accent(brand),
                                           .action = footerAction->perform})
                    .id(PanelPart::footerAction);
    // The guide and quit buttons are always present. Quit ends the run through the platform and
    // answers Ctrl+Q.
    ui::Node guide = ui::Node(PanelFooterButton{.title = "Getting Started",
                                                .symbol = "questionmark.circle",
                                                .action = showGuide})
                         .id(PanelPart::guide);
    ui::Node quit = ui::Node(PanelFooterButton{.title = "Quit",
                                               .symbol = "power",
                                               .action = [] { DewlightPlatform::endRun(); }})
                        .keyboardShortcut(QKeyCombination(Qt::ControlModifier, Qt::Key_Q))
                        .id(PanelPart::quit);

    // A divider comes first, then the brand's own privacy line over the caller's, then one row
    // whose spacer pushes the buttons to the trailing edge.
    return ui::vstack({ui::divider(),
                       ui::vstack({PrivacyLine(brand), PrivacyLine(privacy, privacySymbol)},
                                  ui::HorizontalAlignment::leading, KestraMetrics::space4)
                           .font(font(KestraFont::detail)),
                       ui::hstack({versionLine, ui::spacer(), preferences, extra, guide, quit},
                                  ui::VerticalAlignment::center, KestraMetrics::space8)},
                      ui::HorizontalAlignment::leading, KestraMetrics::space12);
}

// Hover and focus are two nested pieces of view state, both starting false, so each button keeps
// them across rebuilds.
ui::Node PanelFooterButton::body() const {
    return ui::withState<bool>(
        [] { return false; },
        [button = *this](const ui::Binding<bool>& hovered) {
            return ui::withState<bool>(
                [] { return false; },
                [button, hovered](const ui::Binding<bool>& focused) {
                    return ui::withEnvironment(
                        [button, hovered, focused](const ui::Environment& env) {
                            ui::Node face =
                                ui::symbol(button.symbol)
                                    .font(font(KestraFont::footerSymbol))
                                    .frame(footerButtonSide, footerButtonSide)
                                    .background(ui::fill(ui::Shape::circle(),
                                                         hovered.get() ? BrandPalette::hover
                                                                       : BrandPalette::faint))
                                    .overlay(button.showsDot ? dot(button.dotColor) : ui::Node(),
                                             ui::Alignment::topTrailing())
                                    .contentShape(ui::Shape::circle());
                            // Copied out so the handlers below hold only the callback, not the
                            // whole button.
                            const auto focusChanged = button.focusChanged;
                            // Focus changes are reported to focusChanged, and a button that
                            // disappears reports false, so a listener is not left believing a
                            // removed button still has focus.
                            return ui::button(face, button.action)
                                .buttonStyle(ui::ButtonStyle::plain)
                                .onHover([hovered](bool inside) { hovered.set(inside); })
                                .help(button.title.tooltip(env))
                                .accessibility({.label = button.title.resolve(env)})
                                .focused(ui::FocusBinding::of(focused))
                                .onChange<bool>(focused.get(),
                                                [focusChanged](const bool&, const bool& now) {
                                                    if (focusChanged)
                                                        focusChanged(now);
                                                })
                                .onDisappear([focusChanged] {
                                    if (focusChanged)
                                        focusChanged(false);
                                });
                        });
                });
        });
}

ui::Color popupEdgeColor() {
    // Where the compositor gives the popup no shadow (sway, GNOME), the edge alone parts it from
    // a light window behind: in the light scheme it stands 3:1 against white, as controls' edges
    // must. A dark popup stands out by its ground; its edge stays the separator's.
    return ui::Color::forScheme(QColor::fromRgbF(0, 0, 0, 0.45f),
                                QColor::fromRgbF(1, 1, 1, 0.085f));
}

ui::Node withPopupEdge(ui::Node panel) {
    // The window is a plain rectangle: the edge follows it.
    return panel.overlay(ui::strokeBorder(ui::Shape::rectangle(), popupEdgeColor()));
}

} // namespace KestraUI
