/*
 * Builds the startup failure panel: a heading, advice chosen by the problem, the cause when there
 * is one, and a retry button only for an unknown problem. The parts are stacked leading-aligned at
 * the panel's width.
 */
#include "views/RozivStartupFailure.h"

#include "kit/brand/KestraFont.h"
#include "kit/brand/KestraMetrics.h"
#include "ui/Controls.h"

namespace DewlightViews {

using KestraUI::KestraFont;
namespace Metrics = KestraUI::KestraMetrics;

namespace {

QString adviceFor(RozivStartupFailure::Problem problem) {
    switch (problem) {
    case RozivStartupFailure::Problem::newer:
        return QStringLiteral("A newer version of Dewlight wrote this file. Update Dewlight to "
                              "open it; the file stays as it is.");
    case RozivStartupFailure::Problem::damaged:
        return QStringLiteral("This file is damaged, and Dewlight leaves it as it is. Put a good "
                              "copy in its place and Dewlight opens it.");
    case RozivStartupFailure::Problem::unknown:
        break;
    }
    // unknown breaks out to this text, which also answers any problem value outside the switch.
    return QStringLiteral("Try again. Your saved data will stay where it is.");
}

} // namespace

ui::Node RozivStartupFailure::body() const {
    std::vector<ui::Node> parts = {
        ui::text(QStringLiteral("Dewlight could not start.")).font(font(KestraFont::heading)),
        ui::text(adviceFor(problem)).font(font(KestraFont::detail))};
    // The cause is shown verbatim, not through localization, and is left out when empty.
    if (!cause.isEmpty())
        parts.push_back(
            ui::verbatim(cause).font(font(KestraFont::detail)).id(StartupFailurePart::cause));
    if (problem == Problem::unknown)
        parts.push_back(ui::button(ui::text(QStringLiteral("Try again")), retry)
                            .buttonStyle(ui::ButtonStyle::glass)
                            .id(StartupFailurePart::retry));
    // The width is fixed and the height left open, so longer text wraps onto more lines.
    return ui::vstack(std::move(parts), ui::HorizontalAlignment::leading, Metrics::space16)
        .padding(Metrics::space16)
        .frame(Metrics::panelWidth, std::nullopt);
}

} // namespace DewlightViews
