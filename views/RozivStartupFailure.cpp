#include "views/RozivStartupFailure.h"

#include "kit/brand/KestraFont.h"
#include "kit/brand/KestraMetrics.h"
#include "ui/Controls.h"

namespace DewlightViews {

using KestraUI::KestraFont;
namespace Metrics = KestraUI::KestraMetrics;

ui::Node RozivStartupFailure::body() const {
    std::vector<ui::Node> parts = {
        ui::text(QStringLiteral("Dewlight could not start.")).font(font(KestraFont::heading)),
        ui::text(QStringLiteral("Try again. Your saved data will stay where it is."))
            .font(font(KestraFont::detail))};
    if (!cause.isEmpty())
        parts.push_back(
            ui::verbatim(cause).font(font(KestraFont::detail)).id(StartupFailurePart::cause));
    parts.push_back(ui::button(ui::text(QStringLiteral("Try again")), retry)
                        .buttonStyle(ui::ButtonStyle::glass)
                        .id(StartupFailurePart::retry));
    return ui::vstack(std::move(parts), ui::HorizontalAlignment::leading, Metrics::space16)
        .padding(Metrics::space16)
        .frame(Metrics::panelWidth, std::nullopt);
}

} // namespace DewlightViews
