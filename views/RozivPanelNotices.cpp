/*
 * Turns the panel state into the notices shown above the counter and draws each one as a notice
 * card. panelNotices decides which notices apply and in what order. problemNotice and
 * permissionNotice choose each notice's title, message and optional button label and action.
 * cards() then maps each notice to a card whose button, when present, sends that action, and
 * problemTitle reads its titles from the same table so the two never differ.
 */
#include "views/RozivPanelNotices.h"

#include "kit/brand/KestraMetrics.h"
#include "kit/panel/NoticeCard.h"
#include "ui/Controls.h"

namespace DewlightViews {

namespace {

// The shared label for every retry-style button.
const QString tryAgain = QStringLiteral("Try again");

// Also used for a failed status with no recorded problem, so both paths show the same text.
RozivNotice remindersFailed() {
    return {{QStringLiteral("Could not prepare reminders")},
            {QStringLiteral("Your counter is available. Try preparing reminders again.")},
            ui::LocalizedText{tryAgain},
            RozivViewAction::retry()};
}

RozivNotice problemNotice(RozivProblem problem) {
    // Builds the common shape: the given title and message, the retry label and the retry action.
    const auto retrying = [](QString title, QString message) {
        return RozivNotice{{std::move(title)},
                           {std::move(message)},
                           ui::LocalizedText{tryAgain},
                           RozivViewAction::retry()};
    };
    switch (problem) {
    // Built with no button or action, so cards() shows this notice without a button.
    case RozivProblem::storage:
        // Nothing to retry: the user repeats what was lost.
        return {{QStringLiteral("Could not save your latest change")},
                {QStringLiteral("Your latest change was not saved. Repeat the entry or action, or "
                                "choose the setting again.")}};
    case RozivProblem::reminders:
        return remindersFailed();
    case RozivProblem::settings:
        return retrying(
            QStringLiteral("Check your working hours"),
            QStringLiteral("Choose at least one working hour and keep at least one working day."));
    case RozivProblem::login:
        return retrying(QStringLiteral("Could not change Open at Login"),
                        QStringLiteral("Open System Settings to review Login Items, then try "
                                       "again."));
    // The clock case, and any value not listed, falls through to the notice after the switch.
    case RozivProblem::clock:
        break;
    }
    return retrying(QStringLiteral("Check the date and time on your Mac"),
                    QStringLiteral("This day has already ended. Check your Mac date and time. Your "
                                   "entries are still here."));
}

} // namespace

std::vector<RozivNotice> panelNotices(const RozivPanelState& state) {
    std::vector<RozivNotice> notices;
    // The order is fixed: the permission notice first, then the problem or reminder failure, then
    // the sync failure.
    if (state.status.kind() == RozivPanelStatus::Kind::permission)
        notices.push_back(permissionNotice(state.permission, state.permissionHelp));
    // A recorded problem takes the place of the failed-status notice, so at most one of the two
    // appears.
    if (state.problem)
        notices.push_back(problemNotice(*state.problem));
    else if (state.status.kind() == RozivPanelStatus::Kind::failed)
        notices.push_back(remindersFailed());
    if (state.cloud == RozivCloudState::failed)
        notices.push_back(
            {{QStringLiteral("Could not sync with iCloud")},
             {QStringLiteral("Changes on other Macs may not appear yet. Try syncing again.")},
             ui::LocalizedText{tryAgain},
             RozivViewAction::retry()});
    return notices;
}

RozivNotice permissionNotice(RozivPermissionState permission, const RozivPermissionHelp& help) {
    // While the question is being asked, the flag is passed as waiting and cards() disables the
    // button.
    const bool waiting = help.question == RozivPermissionQuestion::asking;
    const ui::LocalizedText askAgain{tryAgain};
    // A service that did not answer takes precedence over any permission state and offers asking
    // again.
    if (help.question == RozivPermissionQuestion::unanswered)
        return {{QStringLiteral("The notification service is not answering")},
                {QStringLiteral("A notification service runs on this desktop but did not answer "
                                "in time, so reminders cannot appear yet. Counting works without "
                                "them.")},
                askAgain,
                RozivViewAction::requestNotifications()};
    if (permission == RozivPermissionState::notAsked)
        return {{QStringLiteral("Just one step left")},
                {QStringLiteral("Allow notifications to get reminders during your workday. "
                                "Counting works without them.")},
                ui::LocalizedText{QStringLiteral("Allow notifications")},
                RozivViewAction::requestNotifications(),
                waiting};
    // Settings cannot bring a notification service; where the desktop has none to open, asking
    // again (once a service runs) is what can work.
    const bool settings = help.canOpenSettings;
    const ui::LocalizedText button =
        settings ? ui::LocalizedText{QStringLiteral("Open System Settings")} : askAgain;
    const RozivViewAction action = settings ? RozivViewAction::openNotificationSettings()
                                            : RozivViewAction::requestNotifications();
    // Denied and any remaining state share the button and action choice and differ only in their
    // text.
    if (permission == RozivPermissionState::denied)
        return {{QStringLiteral("No notification service")},
                {QStringLiteral("No notification service answered on this desktop, so reminders "
                                "cannot appear. Counting works without them.")},
                button,
                action,
                waiting};
    return {{QStringLiteral("Just one step left")},
            {QStringLiteral("Allow notifications to get reminders during your workday. Counting "
                            "works without them.")},
            button,
            action,
            waiting};
}

ui::LocalizedText problemTitle(RozivProblem problem) {
    return problemNotice(problem).title;
}

std::vector<ui::Node> RozivPanelNotices::cards() const {
    std::vector<ui::Node> cards;
    for (const RozivNotice& notice : panelNotices(state)) {
        std::vector<ui::Node> buttons;
        // Only a notice with both a label and an action gets a button; any other notice shows its
        // text alone.
        if (notice.button && notice.action)
            buttons.push_back(
                ui::button(KestraUI::Text(*notice.button).node(), [send = send,
                                                                   action = *notice.action] {
                    send(action);
                }).disabled(notice.waiting));
        cards.push_back(KestraUI::NoticeCard("exclamationmark.triangle.fill",
                                             KestraUI::Text(notice.title),
                                             KestraUI::Text(notice.message), std::move(buttons)));
    }
    return cards;
}

ui::Node RozivPanelNotices::body() const {
    return ui::vstack(cards(), ui::HorizontalAlignment::leading, KestraUI::KestraMetrics::space16);
}

} // namespace DewlightViews
