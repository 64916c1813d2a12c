/*
 * Chooses the default privacy line, a text with a symbol, by whether the brand or the build
 * reaches the network.
 */
#include "kit/brand/BrandPrivacy.h"

#include "platform/buildinfo/BuildInfo.h"

#include <string_view>

namespace KestraUI {

bool buildIsNetworkClient() {
    // A build counts as a network client exactly when its update site is a non-empty string.
    return !std::string_view(DewlightPlatform::BuildInfo::updateSite).empty();
}

DefaultPrivacyLine defaultPrivacyLine(const KestraBrand& brand,
                                      const NetworkClientFlag& isNetworkClient) {
    // The flag may be empty. It is called only when the brand is not online.
    if (brand.connection == KestraBrand::Connection::online ||
        (isNetworkClient && isNetworkClient()))
        return {QStringLiteral("No data collected"), ui::SymbolName("hand.raised")};
    return {QStringLiteral("No internet, no data collected"), ui::SymbolName("network.slash")};
}

} // namespace KestraUI
