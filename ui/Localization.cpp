/*
 * Turns UI text arguments into the platform's format arguments and produces shown text in one of
 * two ways: `fillArguments` fills the key's placeholders directly, and `localizer` looks the key
 * up in a shared platform `Localizer`. `shippedTexts` builds that table from the English strings
 * and the locale's name, and `shippedLocalizer` wraps it as a `Localize` function.
 */
#include "ui/Localization.h"

#include "platform/localization/Localizer.h"

namespace ui {

namespace {

// Keeps the arguments in order. A variant that is not a `long long` is read with
// `std::get<QString>`, its only other alternative, and passed on as a `std::string` from
// `toStdString`.
std::vector<DewlightPlatform::FormatArgument>
formatArguments(const std::vector<TextArgument>& arguments) {
    std::vector<DewlightPlatform::FormatArgument> converted;
    converted.reserve(arguments.size());
    for (const TextArgument& argument : arguments) {
        if (const auto* number = std::get_if<long long>(&argument))
            converted.emplace_back(*number);
        else
            converted.emplace_back(std::get<QString>(argument).toStdString());
    }
    return converted;
}

} // namespace

QString fillArguments(const QString& key, const std::vector<TextArgument>& arguments) {
    return QString::fromStdString(
        DewlightPlatform::fillPlaceholders(key.toStdString(), formatArguments(arguments)));
}

Localize localizer(std::shared_ptr<const DewlightPlatform::Localizer> platform) {
    // The shared pointer is moved into the capture, so every copy of the returned `Localize` keeps
    // the same platform table alive without copying the table.
    return [platform = std::move(platform)](const QString& key,
                                            const std::vector<TextArgument>& arguments) {
        return QString::fromStdString(
            platform->text(key.toStdString(), formatArguments(arguments)));
    };
}

std::shared_ptr<const DewlightPlatform::Localizer> shippedTexts(const QLocale& locale) {
    return std::make_shared<const DewlightPlatform::Localizer>(DewlightPlatform::englishStrings(),
                                                               locale.name().toStdString());
}

Localize shippedLocalizer(const QLocale& locale) {
    return localizer(shippedTexts(locale));
}

} // namespace ui
