/*
 * Builds the menu panel view from `DewlightViewModel`. `MenuView` wraps a builder that reads the
 * model's panel state and environment each time it is evaluated. `menuPanel` assembles the panel
 * from that state, and `panelDot` maps the status kind to the dot. User actions go back to the
 * model through a send closure that checks the model still exists.
 */
#include "views/MenuView.h"

#include "kit/brand/KestraFont.h"
#include "kit/brand/KestraMetrics.h"
#include "kit/panel/Observe.h"
#include "kit/panel/UpdateCard.h"
#include "views/RozivBrand.h"
#include "views/RozivCounter.h"
#include "views/RozivFormat.h"
#include "views/RozivPanelNotices.h"
#include "views/RozivPanelTexts.h"
#include "views/ViewEnvironment.h"

namespace DewlightViews {

using KestraUI::PanelStatus;

// The last three kinds break out of the switch to attention, as does any value the switch does not
// list.
PanelStatus panelDot(const RozivPanelStatus& status) {
    using Kind = RozivPanelStatus::Kind;
    switch (status.kind()) {
    case Kind::scheduled:
    case Kind::snoozed:
        return PanelStatus::working;
    case Kind::outside:
    case Kind::off:
    case Kind::enough:
        return PanelStatus::off;
    case Kind::preparing:
    case Kind::permission:
    case Kind::failed:
        break;
    }
    return PanelStatus::attention;
}

KestraUI::KestraPanel menuPanel(const RozivPanelState& state, const RozivSend& send,
                                const RozivFormat& format) {
    // The notice cards come first, with the counter always last.
    std::vector<ui::Node> content = RozivPanelNotices{state, send}.cards();
    content.push_back(RozivCounter{state, send});

    // Any cloud state other than available shows the local-drive symbol.
    const bool onCloud = state.cloud == RozivCloudState::available;
    return KestraUI::KestraPanel{
        .brand = rozivBrand(),
        .status = KestraUI::Text(statusLine(state.status, format)),
        .dot = panelDot(state.status),
        // The switch shows what the model published; turning it only asks.
        .isOn = ui::Binding<bool>([on = state.remindersEnabled] { return on; },
                                  [send](bool on) { send(RozivViewAction::reminders(on)); }),
        .privacy = KestraUI::Text(privacyText(state.cloud)),
        .privacySymbol = onCloud ? ui::SymbolName("icloud") : ui::SymbolName("internaldrive"),
        .showGuide = [send] { send(RozivViewAction::openWelcome()); },
        .showPreferences = [send] { send(RozivViewAction::openPreferences()); },
        .refreshLoginItemOnAppear = nullptr,
        .isSwitchEnabled = true,
        .content = ui::vstack(std::move(content), ui::HorizontalAlignment::leading,
                              KestraUI::KestraMetrics::space16)};
}

ui::Node MenuView(DewlightViewModel& model, QPointer<KestraUI::UpdateNotifier> updateNotifier) {
    // The QPointer becomes null once the model is destroyed; the builder then returns an empty
    // node and sends are dropped.
    const QPointer<DewlightViewModel> target(&model);
    ui::Node view = ui::withEnvironment([target](const ui::Environment& env) -> ui::Node {
        if (!target)
            return {};
        const RozivSend send = [target](const RozivViewAction& action) {
            if (target)
                target->send(action);
        };
        // Dates in the status line follow the environment's locale and calendar.
        const auto calendar = calendarOf(env);
        const RozivFormat format(env.locale, *calendar);
        return menuPanel(target->panel(), send, format);
    });
    // The view is wrapped with the model and its `panelChanged` signal. The update notifier is
    // placed in the environment and the detail font is applied to the whole panel.
    return KestraUI::observing(&model, &DewlightViewModel::panelChanged, std::move(view))
        .environment(KestraUI::UpdateNotifierKey, std::move(updateNotifier))
        .font(font(KestraUI::KestraFont::detail));
}

} // namespace DewlightViews
