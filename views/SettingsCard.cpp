/*
 * Builds the preferences card for a view model that may be destroyed while the card is shown.
 * SettingsCard keeps one piece of view state, whether the erase confirmation is showing, and
 * rebuilds the card whenever the model emits preferencesChanged. card then reads the published
 * preferences and lays out four sections: general, workday, reminders and erase. Each control only
 * sends a RozivViewAction through a send that first checks the model still exists, so what a
 * control shows changes only when the model publishes again.
 */
#include "views/SettingsCard.h"

#include "kit/brand/BrandPalette.h"
#include "kit/brand/KestraFont.h"
#include "kit/brand/KestraMetrics.h"
#include "kit/panel/Observe.h"
#include "kit/panel/PreferencesControls.h"
#include "kit/panel/PreferencesRows.h"
#include "kit/windows/PreferencesChrome.h"
#include "ui/Controls.h"
#include "views/RozivBrand.h"
#include "views/RozivWorkdayFields.h"
#include "views/ViewEnvironment.h"

#include <QPointer>

namespace DewlightViews {

namespace {

namespace S = SettingsCardStyle;
namespace M = KestraUI::KestraMetrics;
using KestraUI::Text;

// A menu of fixed values whose selection reads the model each time it is read and whose writes
// only send: nothing is kept here.
ui::Node valueMenu(Text title, std::function<std::int64_t()> published,
                   std::function<void(std::int64_t)> send, std::vector<std::int64_t> options,
                   std::function<Text(const std::int64_t&)> label) {
    // The binding's getter is the model read and its setter is the send, so the menu's selection
    // follows whatever the model publishes next and never what was last picked.
    return KestraUI::PreferencesChoiceMenu<std::int64_t>{
        std::move(title), ui::Binding<std::int64_t>(std::move(published), std::move(send)),
        std::move(options), std::move(label)};
}

// Requires a live target: preferences are read through it directly, and SettingsCard returns an
// empty node before calling here if the model is gone.
ui::Node card(const QPointer<DewlightViewModel>& target, const ui::Binding<bool>& confirmsErase) {
    // Every action from this card goes through this guard, so a control used after the model is
    // destroyed sends nothing.
    const RozivSend send = [target](const RozivViewAction& action) {
        if (target)
            target->send(action);
    };
    // Read once per build; values captured by copy from here stay fixed until preferencesChanged
    // rebuilds the card.
    const RozivPreferencesState& preferences = target->preferences();

    // The toggle shows a copy of opensAtLogin taken at build time; flipping it sends a login
    // action, and the switch moves only once the model republishes.
    const ui::Node general = KestraUI::PreferencesGroup{
        "General",
        {KestraUI::PreferencesToggleRow{
            "Open at Login", std::nullopt,
            ui::Binding<bool>([on = preferences.opensAtLogin] { return on; },
                              [send](bool on) { send(RozivViewAction::login(on)); })}}};

    // The same workday rows as the first step of the welcome page, sending through the same
    // guarded send.
    const ui::Node workday =
        KestraUI::PreferencesGroup{"Your workday", RozivWorkdayFields{preferences, send}.rows()};

    // Unlike the toggle, the getter reads the model on each call and falls back to 0 once the
    // model is gone.
    const ui::Node glass = valueMenu(
        "Glass size", [target] { return target ? target->preferences().glassMilliliters : 0; },
        [send](std::int64_t ml) { send(RozivViewAction::glassMilliliters(ml)); },
        S::glassMilliliters,
        [](const std::int64_t& ml) {
            // Plain digits: a size is not a quantity to group.
            return Text(QStringLiteral("%@ ml"), {QString::number(ml)});
        });
    const ui::Node interval = valueMenu(
        "Remind every", [target] { return target ? target->preferences().intervalMinutes : 0; },
        [send](std::int64_t minutes) { send(RozivViewAction::intervalMinutes(minutes)); },
        S::intervalMinutes,
        [](const std::int64_t& minutes) {
            // The minutes are cast to long long to match %lld, so 45 shows as "45 minutes".
            return Text(QStringLiteral("%lld minutes"), {static_cast<long long>(minutes)});
        });
    // Each menu row carries an explicit id from SettingsCardStyle, so the rows can be found by id.
    const ui::Node reminders = KestraUI::PreferencesGroup{
        "Reminders",
        {KestraUI::PreferencesRow{"Glass size", std::nullopt, true, glass.id(S::glassId)},
         KestraUI::PreferencesRow{"Remind every", std::nullopt, true, interval.id(S::intervalId)},
         KestraUI::PreferencesNote{"At the lower end of the range, the interval doubles. Above "
                                   "the range, reminders stop."}}};

    // The button never erases; it only sets confirmsErase to true, which raises the dialog bound
    // to the same flag. It stays disabled while an erase is under way, so a second erase cannot be
    // started.
    std::vector<ui::Node> eraseStack{
        KestraUI::preferencesButtonStyle(
            ui::button(KestraUI::preferencesDestructive(ui::text(QStringLiteral("Erase…"))),
                       [confirmsErase] { confirmsErase.set(true); }))
            .disabled(preferences.isErasing)
            .id(S::eraseId)};
    // While erasing, a muted progress line is shown below the disabled button.
    if (preferences.isErasing)
        eraseStack.push_back(ui::text(QStringLiteral("Erasing data…"))
                                 .font(KestraUI::font(KestraUI::KestraFont::support))
                                 .foreground(KestraUI::BrandPalette::muted));
    const ui::Node erase = ui::vstack(std::move(eraseStack), ui::HorizontalAlignment::leading, 8);

    // Only the dialog's confirm sends the erase action; dismissing it sends nothing.
    return KestraUI::PreferencesLayout{rozivBrand(), "Preferences",
                                       ui::vstack({general, workday, reminders, erase},
                                                  ui::HorizontalAlignment::leading, M::space32)}
        .body()
        .confirmationDialog(
            confirmsErase,
            {.title = QStringLiteral("Erase glasses and settings?"),
             .message = QStringLiteral("This erases your glasses and settings on this computer "
                                       "and, once your sync folder syncs, on your other "
                                       "computers. The notification permission stays."),
             .confirm = QStringLiteral("Erase data")},
            [send] { send(RozivViewAction::erase()); });
}

} // namespace

ui::Node SettingsCard(DewlightViewModel& model) {
    // A QPointer lets every closure below detect that the model was destroyed instead of calling
    // into freed memory.
    const QPointer<DewlightViewModel> target(&model);
    // The confirmation flag is view state that starts false and is handed to card on each build.
    ui::Node view =
        ui::withState<bool>([] { return false; },
                            [target](const ui::Binding<bool>& confirmsErase) -> ui::Node {
                                if (!target)
                                    return {};
                                return card(target, confirmsErase);
                            });
    // Redraws the card when the model emits preferencesChanged, which is when the captured values
    // are refreshed.
    return KestraUI::observing(&model, &DewlightViewModel::preferencesChanged, std::move(view));
}

} // namespace DewlightViews
