/*
 * Provides the update offer's card, the default way to open its link, and a sample notifier with a
 * fixed offer. OpenURLKey defaults to the desktop's URL handler. The card reads that handler from
 * the environment each time it is built. The sample notifier starts with sampleOffer() and signals
 * availableChanged only when the offer really changes.
 */
#include "kit/panel/UpdateCard.h"

#include "kit/brand/BrandPalette.h"
#include "kit/panel/KitStyle.h"
#include "platform/buildinfo/BuildInfo.h"
#include "ui/Controls.h"

#include <QDesktopServices>
#include <string_view>

namespace KestraUI {

const ui::EnvironmentKey<OpenURL> OpenURLKey{
    [](const QUrl& url) { QDesktopServices::openUrl(url); }};

SampleUpdateNotifier::SampleUpdateNotifier(QObject* parent)
    : UpdateNotifier(parent), available_(sampleOffer()) {}

SampleUpdateNotifier::~SampleUpdateNotifier() = default;

AvailableUpdate SampleUpdateNotifier::sampleOffer() {
    // The build's update site when it has one; a reserved example host otherwise.
    const std::string_view site = DewlightPlatform::BuildInfo::updateSite;
    // With no update site in the build, the reserved example host stands in. Either way, the link
    // is that origin with "/downloads/" appended.
    const QString origin = site.empty() ? QStringLiteral("https://example.org")
                                        : QString::fromUtf8(site.data(), qsizetype(site.size()));
    return {QStringLiteral("1.1"), QUrl(origin + QStringLiteral("/downloads/"))};
}

void SampleUpdateNotifier::setAvailable(std::optional<AvailableUpdate> offer) {
    // Empty equals empty, so a second setAside() returns here and emits nothing.
    if (offer == available_)
        return;
    available_ = std::move(offer);
    emit availableChanged();
}

ui::Node UpdateCard(const KestraBrand& brand, AvailableUpdate update,
                    std::function<void()> setAside) {
    return ui::withEnvironment([brand, update = std::move(update),
                                setAside = std::move(setAside)](const ui::Environment& env) {
        // The environment can replace the handler with an empty function, which the Download
        // button checks before calling it.
        const OpenURL open = env.value(OpenURLKey);
        ui::Node buttons = ui::hstack({ui::button(ui::text(QStringLiteral("Download")),
                                                  [open, link = update.download] {
                                                      if (open)
                                                          open(link);
                                                  }),
                                       ui::button(ui::text(QStringLiteral("Not now")), setAside)},
                                      ui::VerticalAlignment::center, 8)
                               .buttonStyle(ui::ButtonStyle::bordered)
                               .controlSize(ui::ControlSize::small);
        ui::Node stack = ui::vstack(
            {detail::label(ui::text(QStringLiteral("Version %@ is here"), {update.version}),
                           "arrow.down.circle", detail::accent(brand))
                 .font(font(KestraFont::detailSemibold)),
             ui::text(QStringLiteral("Download it, quit the app and drag the new copy to "
                                     "Applications. Your settings stay."))
                 .font(font(KestraFont::detail))
                 .foreground(BrandPalette::muted)
                 .fixedSize(false, true),
             std::move(buttons)},
            ui::HorizontalAlignment::leading, 8);
        // The card uses the same faint fill as PanelCard.
        return detail::cardFrame(std::move(stack), BrandPalette::faint);
    });
}

} // namespace KestraUI
