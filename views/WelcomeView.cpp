/*
 * Builds the two-step welcome page from the model's panel, preferences and welcome states.
 * WelcomeView keeps the current step as view state and passes welcomePage the model's states, a
 * guarded send and a setter for the step. Step 1 shows the workday rows; any other step shows the
 * notification permission row built by permissionRow. That row's step marker comes from
 * welcomePermissionStep. The page redraws whenever the model emits welcomeChanged,
 * preferencesChanged or panelChanged.
 */
#include "views/WelcomeView.h"

#include "kit/brand/BrandPalette.h"
#include "kit/brand/KestraFont.h"
#include "kit/brand/KestraMetrics.h"
#include "kit/panel/Observe.h"
#include "kit/windows/WelcomeStepsLayout.h"
#include "views/RozivBrand.h"
#include "views/RozivPanelNotices.h"
#include "views/RozivPanelTexts.h"
#include "views/RozivWorkdayFields.h"
#include "views/ViewEnvironment.h"

#include <QPointer>

namespace DewlightViews {

namespace {

namespace M = KestraUI::KestraMetrics;
using KestraUI::Text;
using KestraUI::WelcomeStepsButton;

// The row either celebrates (permission allowed) or offers the notice's button, never both. It
// offers nothing when the notice has no button or no action.
ui::Node permissionRow(const RozivWelcomeState& welcome, const RozivSend& send) {
    std::optional<Text> celebration;
    std::optional<WelcomeStepsButton> action;
    // The same words and offer as the panel's card: on this desktop a refusal means that no
    // notification service answered, and the settings are offered only where there are some.
    const RozivNotice notice = permissionNotice(welcome.permission, welcome.permissionHelp);
    if (welcome.permission == RozivPermissionState::allowed) {
        celebration = Text("All set! Your reminders will arrive during your workday.");
    } else if (notice.button && notice.action) {
        action = WelcomeStepsButton{Text(*notice.button), notice.waiting,
                                    [send, sent = *notice.action] { send(sent); }};
    }
    // What went wrong replaces the invitation.
    const bool wrong = welcome.permission == RozivPermissionState::denied ||
                       welcome.permissionHelp.question == RozivPermissionQuestion::unanswered;
    std::vector<ui::Node> detail{
        wrong ? Text(notice.message).node()
              : ui::text(QStringLiteral("Allow silent notifications to receive reminders during "
                                        "your workday. You can keep counting without them."))};
    // A reported problem adds its title under the message or invitation.
    if (welcome.problem)
        detail.push_back(KestraUI::Text(problemTitle(*welcome.problem)).node());
    return KestraUI::WelcomeStepRow{
        welcomePermissionStep(welcome.permission, welcome.permissionHelp.question),
        std::move(celebration), std::move(action), rozivBrand(),
        ui::vstack(std::move(detail), ui::HorizontalAlignment::leading, M::space8)};
}

} // namespace

KestraUI::WelcomeStepsLayout welcomePage(const RozivPanelState& panel,
                                         const RozivPreferencesState& preferences,
                                         const RozivWelcomeState& welcome, int step,
                                         const RozivSend& send,
                                         const std::function<void(int)>& setStep) {
    // Only step 1 counts as the first step; every other value shows the permission step.
    const bool first = step == 1;
    std::vector<ui::Node> card;
    if (first)
        card = RozivWorkdayFields{preferences, send}.rows();
    else
        card.push_back(permissionRow(welcome, send));
    // The storage notice is added on either step, after the step's own content.
    if (welcome.problem == RozivProblem::storage)
        card.push_back(ui::text(QStringLiteral("Your latest change was not saved. Repeat the entry "
                                               "or action, or choose the setting again."))
                           .font(KestraUI::font(KestraUI::KestraFont::support))
                           .foreground(KestraUI::BrandPalette::muted)
                           .fixedSize(false, true)
                           .id(WelcomeViewStyle::unsavedId));

    // Back exists only off the first step and always returns to step 1.
    std::optional<WelcomeStepsButton> back;
    if (!first)
        back = WelcomeStepsButton{"Back", false, [setStep] { setStep(1); }};
    // Shared by "Start without setup" and the last step's "Let’s go"; both tell the model the
    // welcome is complete.
    const auto complete = [send] { send(RozivViewAction::completeWelcome()); };
    // The cloud state picks the privacy symbol here and the privacy text below.
    const bool onCloud = panel.cloud == RozivCloudState::available;
    // The step count is fixed at 2 and the label shows the current step, so step 2 reads "Step 2
    // of 2". A step counts as done only on step 2 with permission allowed.
    return KestraUI::WelcomeStepsLayout{
        .brand = rozivBrand(),
        .title = "A little water during your workday",
        .lead = "You do not need much. You just need some.",
        .step = step,
        .stepCount = 2,
        .stepLabel = Text(QStringLiteral("Step %lld of 2"), {static_cast<long long>(step)}),
        .stepTitle = first ? Text("Your working hours") : Text("A reminder at the right time"),
        .isStepDone = step == 2 && welcome.permission == RozivPermissionState::allowed,
        .privacy = KestraUI::Text(privacyText(panel.cloud)),
        .privacySymbol = onCloud ? ui::SymbolName("icloud") : ui::SymbolName("internaldrive"),
        // The switch shows what the model published; turning it only asks.
        .opensAtLogin = ui::Binding<bool>([on = preferences.opensAtLogin] { return on; },
                                          [send](bool on) { send(RozivViewAction::login(on)); }),
        .skip = WelcomeStepsButton{"Start without setup", false, complete},
        .back = std::move(back),
        .primary = first ? WelcomeStepsButton{"Continue", false, [setStep] { setStep(2); }}
                         : WelcomeStepsButton{"Let’s go", false, complete},
        .note = std::nullopt,
        .card = ui::vstack(std::move(card), ui::HorizontalAlignment::leading, 0)};
}

// An unanswered request is checked before the permission, so allowed with unanswered gives
// attention, while allowed with idle gives done.
KestraUI::WelcomeStepState welcomePermissionStep(RozivPermissionState permission,
                                                 RozivPermissionQuestion question) {
    if (question == RozivPermissionQuestion::unanswered)
        return KestraUI::WelcomeStepState::attention;
    switch (permission) {
    case RozivPermissionState::notAsked:
        break;
    case RozivPermissionState::allowed:
        return KestraUI::WelcomeStepState::done;
    case RozivPermissionState::denied:
        return KestraUI::WelcomeStepState::attention;
    }
    return KestraUI::WelcomeStepState::todo;
}

ui::Node WelcomeView(DewlightViewModel& model, int step) {
    const QPointer<DewlightViewModel> target(&model);
    // The step starts at the value passed in and lives in the view; the setter handed to
    // welcomePage writes it, which rebuilds the page at the new step.
    ui::Node view = ui::withState<int>(
        [step] { return step; },
        [target](const ui::Binding<int>& current) -> ui::Node {
            if (!target)
                return {};
            // Each build creates a send that checks the model still exists before forwarding an
            // action.
            const RozivSend send = [target](const auto& action) {
                if (target)
                    target->send(action);
            };
            return welcomePage(target->panel(), target->preferences(), target->welcome(),
                               current.get(), send, [current](int step) { current.set(step); });
        });
    // Every state the page reads redraws it.
    view = KestraUI::observing(&model, &DewlightViewModel::welcomeChanged, std::move(view));
    // The observers are nested, so each of the three signals rebuilds the whole page.
    view = KestraUI::observing(&model, &DewlightViewModel::preferencesChanged, std::move(view));
    return KestraUI::observing(&model, &DewlightViewModel::panelChanged, std::move(view));
}

} // namespace DewlightViews
