#pragma once

// The command line as a Linux user reads it: --help and --version answered at once, before any
// display, lock or file is touched, and an option nobody reads refused instead of ignored.

#include <optional>

namespace DewlightApp {

// Reads `argv` before the application starts. Prints the usage text for "-h" or "--help", or the
// version for "--version", and gives 0; says which option is unknown, with the usage line, on
// standard error and gives 2. Gives none when the application is to run. The first of these
// arguments decides. Qt's own options ("-platform xcb", "-style", "-session", …) pass.
std::optional<int> answerCommandLine(int argc, const char* const* argv);

} // namespace DewlightApp
