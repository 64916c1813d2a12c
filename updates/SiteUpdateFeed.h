#pragma once

#include "platform/runtime/Clock.h"
#include "updates/UpdateFeed.h"

#include <QUrl>
#include <optional>
#include <string_view>

namespace DewlightUpdates {

// The manifest of this build's update site. A build without a site never touches the network:
// its fetch is unreachable at once.
class SiteUpdateFeed final : public UpdateFeed {
public:
    // "https://host" or "https://host:port" and nothing more, by the rule the configure check
    // applies to DEWLIGHT_UPDATE_SITE (cmake/UpdateSite.cmake); none for anything else.
    static std::optional<QUrl> originOf(std::string_view site);
    // The build's site, empty when it has none. An invalid build constant stops the program.
    static const QUrl& site();
    // The site's "/downloads/versions.json", empty when the build has no site.
    static QUrl manifestURL();

    // The fetch's time limit counts on `clock`, which outlives the feed and its fetches.
    explicit SiteUpdateFeed(DewlightPlatform::Clock& clock) : clock_(clock) {}

    QCoro::Task<QByteArray> fetch() override;

private:
    DewlightPlatform::Clock& clock_;
};

} // namespace DewlightUpdates
