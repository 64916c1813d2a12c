/*
 * Turns a key and its arguments into display text. The constructor chooses the locale whose ICU
 * plural rules apply. text() looks the key up in the StringTable and picks a format: the entry's
 * plain text, or a plural form chosen by the first integer argument, or a form keyed by the first
 * string argument, which wins over the plural form. fillPlaceholders then puts the arguments into
 * that format in order. Copies clone the ICU rules, so each Localizer owns its own.
 */
#include "platform/localization/Localizer.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

namespace DewlightPlatform {

namespace {

// Keeps the region only when the languages agree: with table language "pt", "pt_BR" gives "pt_BR"
// and "de_DE" gives "pt". A locale ICU cannot parse also gives the table's language.
std::string chooseLocale(const std::string& tableLanguage, std::string_view localeId) {
    const icu::Locale view(std::string(localeId).c_str());
    if (!view.isBogus() && tableLanguage == view.getLanguage())
        return view.getName();
    return tableLanguage;
}

// Null when ICU fails, and pluralCategory then answers "other" for every count.
std::unique_ptr<icu::PluralRules> makeRules(const std::string& localeId) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(localeId.c_str()), status));
    if (U_FAILURE(status))
        return nullptr;
    return rules;
}

// Null when no argument holds a Value.
template <typename Value> const FormatArgument* first(std::span<const FormatArgument> arguments) {
    for (const auto& argument : arguments)
        if (std::holds_alternative<Value>(argument.value()))
            return &argument;
    return nullptr;
}

std::string render(const FormatArgument& argument) {
    if (const auto* integer = std::get_if<long long>(&argument.value()))
        return std::to_string(*integer);
    return std::get<std::string>(argument.value());
}

} // namespace

// Each "%lld" and "%@" takes the next argument, whatever its type, and "%%" gives one '%'. Any
// other '%' is copied as it stands. A placeholder with no argument left stays in the text, and
// extra arguments are dropped: "%lld of %@ %%" with (3, "cups") gives "3 of cups %".
std::string fillPlaceholders(std::string_view format, std::span<const FormatArgument> arguments) {
    std::string out;
    out.reserve(format.size());
    auto next = arguments.begin();
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        const auto rest = format.substr(i + 1);
        if (rest.starts_with("%")) {
            out += '%';
            i += 2;
            continue;
        }
        // The length counts the '%' as well.
        const std::size_t length = rest.starts_with("lld") ? 4 : rest.starts_with("@") ? 2 : 0;
        if (length == 0) {
            out += '%';
            ++i;
            continue;
        }
        if (next == arguments.end())
            out.append(format.substr(i, length));
        else
            out += render(*next++);
        i += length;
    }
    return out;
}

Localizer::Localizer(StringTable table, std::string_view localeId)
    : table_(std::move(table)), pluralLocale_(chooseLocale(table_.language(), localeId)),
      rules_(makeRules(pluralLocale_)) {}

Localizer::Localizer(const Localizer& other)
    : table_(other.table_), pluralLocale_(other.pluralLocale_),
      rules_(other.rules_ ? other.rules_->clone() : nullptr) {}

// Copies first, then moves, so a clone that throws leaves *this unchanged.
Localizer& Localizer::operator=(const Localizer& other) {
    if (this != &other) {
        Localizer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Localizer::Localizer(Localizer&&) noexcept = default;
Localizer& Localizer::operator=(Localizer&&) noexcept = default;
Localizer::~Localizer() = default;

std::string Localizer::pluralCategory(long long count) const {
    if (!rules_)
        return "other";
    std::string category;
    // ICU answers a keyword such as "one" or "other", which text() looks up among the entry's
    // plural forms.
    rules_->select(static_cast<double>(count)).toUTF8String(category);
    return category;
}

std::string Localizer::text(std::string_view key,
                            std::initializer_list<FormatArgument> arguments) const {
    return text(key, std::span<const FormatArgument>(arguments.begin(), arguments.size()));
}

// A key missing from the table is itself the format. A plural category the entry lacks falls back
// to "other", and with neither the plain text stays.
std::string Localizer::text(std::string_view key, std::span<const FormatArgument> arguments) const {
    std::string_view format = key;
    if (const auto* entry = table_.find(key)) {
        format = entry->text;
        if (!entry->plural.empty()) {
            if (const auto* count = first<long long>(arguments)) {
                const auto category = pluralCategory(std::get<long long>(count->value()));
                auto form = entry->plural.find(category);
                if (form == entry->plural.end())
                    form = entry->plural.find("other");
                if (form != entry->plural.end())
                    format = form->second;
            }
        }
        if (const auto* argument = first<std::string>(arguments)) {
            const auto form = entry->forText.find(std::get<std::string>(argument->value()));
            if (form != entry->forText.end())
                format = form->second;
        }
    }
    return fillPlaceholders(format, arguments);
}

} // namespace DewlightPlatform
