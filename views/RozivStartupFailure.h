#pragma once

#include "ui/Node.h"

#include <QString>
#include <functional>

namespace DewlightViews {

// Shown in the panel's place when the application cannot work with its data: it says so,
// promises that nothing stored is lost, names the cause when it is known, and offers "Try
// again", which calls `retry` on every press, where trying again can help. 368 wide like the
// panel; longer translations wrap onto more lines.
struct RozivStartupFailure {
    // What is wrong with the file, as far as a person can do something about it.
    enum class Problem {
        unknown, // the system's reason says it; trying again can help
        newer,   // a newer version of Dewlight wrote the file
        damaged, // the file is not Dewlight's data
    };

    std::function<void()> retry;
    // The file and the system's reason ("<path>: <reason>"), shown as they are: a person looking
    // for what to mend needs the path and the words the system gives. None: not shown.
    QString cause = {};
    // Where it is not `unknown`, says what is wrong in words and offers no "Try again", which
    // cannot help: only another file, or another version, can.
    Problem problem = Problem::unknown;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

// Identities of the view's parts, for tests.
namespace StartupFailurePart {
inline const QString retry = QStringLiteral("dewlight.startupFailure.retry");
inline const QString cause = QStringLiteral("dewlight.startupFailure.cause");
} // namespace StartupFailurePart

} // namespace DewlightViews
