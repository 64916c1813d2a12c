/*
 * Checks that the build's update site is a bare HTTPS origin, parses it once, and derives the
 * manifest URL from it. `originOf` does the syntax check with its label and port helpers. `site()`
 * caches the result for the process, and each `fetch` builds a fresh `ManifestFetcher` with
 * default limits for that URL.
 */
#include "updates/SiteUpdateFeed.h"

#include "platform/buildinfo/BuildInfo.h"
#include "updates/ManifestFetcher.h"
#include "updates/UpdateFailure.h"

#include <QtGlobal>
#include <algorithm>
#include <charconv>

namespace DewlightUpdates {

namespace {

// ASCII only; any other byte makes the host fail.
bool isLabelCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Dot-separated labels of 1 to 63 letters, digits and hyphens, none starting or ending with a
// hyphen.
bool isHostName(std::string_view host) {
    // Example "a.b": the label "a" passes and "a." is dropped, then "b" has no dot and ends with
    // true. "a." or an empty host yields an empty label and fails.
    while (true) {
        const std::size_t dot = host.find('.');
        const std::string_view label = host.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            !std::ranges::all_of(label, isLabelCharacter))
            return false;
        if (dot == std::string_view::npos)
            return true;
        host.remove_prefix(dot + 1);
    }
}

// 1 to 65535 in decimal digits, without a leading zero.
bool isPort(std::string_view port) {
    // The leading-zero test also rejects "0". Five digits cannot overflow an int, so `value <=
    // 65535` is the only range check; "65536" fails.
    if (port.empty() || port.size() > 5 || port.front() == '0' ||
        !std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int value = 0;
    std::from_chars(port.data(), port.data() + port.size(), value);
    return value <= 65535;
}

} // namespace

std::optional<QUrl> SiteUpdateFeed::originOf(std::string_view site) {
    // The same rule as the configure check in cmake/UpdateSite.cmake.
    constexpr std::string_view scheme = "https://";
    if (!site.starts_with(scheme))
        return std::nullopt;
    // A path, query or userinfo fails below, since '/', '?' and '@' are neither label characters
    // nor digits.
    const std::string_view authority = site.substr(scheme.size());
    const std::size_t colon = authority.find(':');
    if (!isHostName(authority.substr(0, colon)) ||
        (colon != std::string_view::npos && !isPort(authority.substr(colon + 1))))
        return std::nullopt;
    // QUrl's strict parse is a further check on text that has already passed the rules above.
    const QUrl url(QString::fromLatin1(site.data(), static_cast<qsizetype>(site.size())),
                   QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

const QUrl& SiteUpdateFeed::site() {
    // A function-local static, so this runs once on the first call; an empty constant yields the
    // empty URL that means "no site".
    static const QUrl built = [] {
        const std::string_view text = DewlightPlatform::BuildInfo::updateSite;
        if (text.empty())
            return QUrl();
        auto origin = originOf(text);
        if (!origin)
            qFatal("The update site built in is not an HTTPS origin: %s",
                   DewlightPlatform::BuildInfo::updateSite);
        return *origin;
    }();
    return built;
}

QUrl SiteUpdateFeed::manifestURL() {
    QUrl url = site();
    if (!url.isEmpty())
        url.setPath(QStringLiteral("/downloads/versions.json"));
    return url;
}

QCoro::Task<QByteArray> SiteUpdateFeed::fetch() {
    const QUrl url = manifestURL();
    // Without a site the feed fails at once and never opens a connection.
    if (url.isEmpty())
        throw UpdateFailureError(UpdateFailure::unreachable);
    ManifestFetcher::Settings settings;
    settings.url = url;
    // The fetcher lives in this coroutine frame, so it outlives its own `co_await`.
    ManifestFetcher fetcher(std::move(settings), clock_);
    QByteArray body = co_await fetcher.fetch();
    co_return body;
}

} // namespace DewlightUpdates
