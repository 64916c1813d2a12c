/*
 * Screens the command line before the application starts. It answers help and version on standard
 * output. It refuses an unknown option or stray argument with the usage line on standard error.
 * Snapshot options and Qt's own options pass together with their values. answerCommandLine walks
 * argv once from the first argument, and the first help, version or unrecognised argument decides
 * the result. The name tables feed among, and qtOption counts how many arguments a Qt option takes
 * up so the loop can step over its value.
 */
#include "app/CommandLine.h"

#include "platform/buildinfo/BuildInfo.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace DewlightApp {

namespace {

// Printed above the help text, and again on standard error after each refusal.
constexpr std::string_view usageLine =
    "Usage: dewlight [--help] [--version] [--snapshot-OPTION...]";

// The raw string opens with a newline, so a blank line separates the usage line from this text.
constexpr std::string_view help = R"(
Reminds you to drink water during your working hours and counts what you drink.
Without options it starts in the tray.

A snapshot option shows one view with fixed example data instead, in a window
that Escape or Ctrl+W closes, and reads or writes nothing of yours:
  --snapshot-welcome           the welcome, at step 1 or at --snapshot-step N
  --snapshot-preferences       the preferences
  --snapshot-state VARIANT     the panel in another state: denied, not-asked, off,
                               local, four-sips, three-glasses, above-range,
                               failed or long-range
  --snapshot-update            the panel with an update on offer
  --snapshot-appearance light|dark
                               the colour scheme, in place of the desktop's
  --snapshot-file FILE         write the view as PNG to FILE, an absolute path
                               ending in .png (- for standard output), and quit

  -h, --help                   show this help and quit
  --version                    show the version and quit
)";

// The snapshot options that take the next argument as their value, whatever it looks like.
constexpr std::array<std::string_view, 4> snapshotValues = {
    "--snapshot-state", "--snapshot-appearance", "--snapshot-step", "--snapshot-file"};
// Snapshot options without a value; each takes up only its own argument.
constexpr std::array<std::string_view, 3> snapshotFlags = {
    "--snapshot-welcome", "--snapshot-preferences", "--snapshot-update"};

// Qt's own options, which it takes out of the arguments itself; written with one dash or two.
constexpr std::array<std::string_view, 16> qtValues = {"platform",
                                                       "platformpluginpath",
                                                       "platformtheme",
                                                       "plugin",
                                                       "qwindowgeometry",
                                                       "geometry",
                                                       "qwindowtitle",
                                                       "title",
                                                       "qwindowicon",
                                                       "icon",
                                                       "session",
                                                       "style",
                                                       "stylesheet",
                                                       "display",
                                                       "name",
                                                       "qmljsdebugger"};
// Qt flags without a value, matched once their dashes are removed.
constexpr std::array<std::string_view, 6> qtFlags = {"reverse", "nograb",      "dograb",
                                                     "sync",    "widgetcount", "testability"};

// Exact, linear matching over small tables: a prefix or a different case does not match.
template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// How many arguments a Qt option at `argument` takes up (1 or 2), or 0 when it is none of Qt's.
int qtOption(std::string_view argument) {
    if (!argument.starts_with('-'))
        return 0;
    // Example: "--style" and "-style" both become "style"; "---style" becomes "-style", which
    // matches nothing.
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    if (among(qtFlags, argument))
        return 1;
    if (among(qtValues, argument))
        return 2;
    // "-style=fusion" and the like carry their value.
    const std::size_t equals = argument.find('=');
    // Example: "-style=fusion" splits at the first '=' into "style", found in qtValues, so it
    // takes 1 argument; "-reverse=x" matches neither table and gives 0.
    if (equals != std::string_view::npos && among(qtValues, argument.substr(0, equals)))
        return 1;
    return 0;
}

} // namespace

std::optional<int> answerCommandLine(int argc, const char* const* argv) {
    // Starts at 1 to skip the program name.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            // A string_view carries no terminating null, so each text goes through %.*s with its
            // length.
            std::printf("%.*s\n%.*s", int(usageLine.size()), usageLine.data(), int(help.size()),
                        help.data());
            return 0;
        }
        if (argument == "--version") {
            std::printf("dewlight %s\n", DewlightPlatform::BuildInfo::version);
            return 0;
        }
        if (among(snapshotValues, argument)) {
            // A following "--help" is skipped here as a value, not answered; when the option is
            // last, i passes argc and the loop ends.
            ++i; // its value, when there is one, is never an option itself
            continue;
        }
        if (among(snapshotFlags, argument))
            continue;
        if (const int taken = qtOption(argument); taken > 0) {
            // taken is 1 or 2; with 2 the value after the option is stepped over as well.
            i += taken - 1;
            continue;
        }
        // Example: "-x" is reported as an unknown option, "notes.txt" as an unexpected argument.
        if (argument.starts_with('-'))
            std::fprintf(stderr, "dewlight: unknown option %s\n", argv[i]);
        else
            std::fprintf(stderr, "dewlight: unexpected argument %s\n", argv[i]);
        std::fprintf(stderr, "%.*s\n", int(usageLine.size()), usageLine.data());
        // 2 marks a usage error, apart from the 0 of help and version.
        return 2;
    }
    // Nothing answered: the caller goes on to start the application.
    return std::nullopt;
}

} // namespace DewlightApp
