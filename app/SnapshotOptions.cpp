/*
 * Reads the snapshot options from the command line and builds the view they ask for. Only the
 * output path is read from the raw argument bytes. Every other option is read from the texts that
 * decodedArguments makes. makeView tries the welcome view before the preferences card and passes
 * either through withAppearance, so a chosen scheme overrides the environment's own.
 */
#include "app/SnapshotOptions.h"

#include "kit/brand/KestraSnapshot.h"
#include "views/SettingsCard.h"
#include "views/WelcomeView.h"

#include <QFile>
#include <charconv>

namespace DewlightApp {

namespace Snapshot = KestraUI::KestraSnapshot;

std::optional<ui::ColorScheme> SnapshotOptions::appearance(const QStringList& arguments) {
    const std::optional<QString> value =
        Snapshot::value(arguments, QStringLiteral("--snapshot-appearance"));
    if (value == u"dark")
        return ui::ColorScheme::dark;
    if (value == u"light")
        return ui::ColorScheme::light;
    return std::nullopt;
}

std::optional<QByteArray> SnapshotOptions::output(const QByteArrayList& arguments) {
    const qsizetype at = arguments.indexOf("--snapshot-file");
    // Only the first "--snapshot-file" counts. When it is the last argument it has no value and
    // counts as absent.
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments[at + 1];
}

int SnapshotOptions::welcomeStep(const QStringList& arguments) {
    const QByteArray text = Snapshot::value(arguments, QStringLiteral("--snapshot-step"))
                                .value_or(QString())
                                .toLatin1();
    const char* first = text.constData();
    const char* last = first + text.size();
    // from_chars takes a "-" but not a "+"; a lone sign is no integer.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    int step = 0;
    const auto [end, error] = std::from_chars(first, last, step);
    // Trailing text is refused, so "3x" gives 1, not 3. A value too large for an int fails with
    // result_out_of_range and also gives 1.
    if (text.isEmpty() || error != std::errc() || end != last)
        return 1;
    return step;
}

std::optional<SnapshotView> SnapshotOptions::makeView(DewlightViews::DewlightViewModel& model,
                                                      std::optional<ui::ColorScheme> appearance,
                                                      const QStringList& arguments) {
    // With both flags given, the welcome view wins.
    if (Snapshot::contains(arguments, QStringLiteral("--snapshot-welcome")))
        return SnapshotView{
            withAppearance(DewlightViews::WelcomeView(model, welcomeStep(arguments)), appearance),
            windowWidth};
    if (Snapshot::contains(arguments, QStringLiteral("--snapshot-preferences")))
        return SnapshotView{withAppearance(DewlightViews::SettingsCard(model), appearance),
                            windowWidth};
    return std::nullopt;
}

QStringList decodedArguments(const QByteArrayList& arguments) {
    QStringList texts;
    texts.reserve(arguments.size());
    for (const QByteArray& argument : arguments)
        texts << QFile::decodeName(argument);
    return texts;
}

ui::Node withAppearance(ui::Node view, std::optional<ui::ColorScheme> appearance) {
    if (!appearance)
        return view;
    return view.environment([scheme = *appearance](ui::Environment& env) { env.scheme = scheme; });
}

} // namespace DewlightApp
