// The start-up failure view in a window: its one button retries on every press.
#include "ViewsFixture.h"
#include "views/RozivStartupFailure.h"

using namespace DewlightViews;

namespace {

TEST_F(ViewsTest, StartupFailureRetriesOnEveryPress) {
    int retries = 0;
    auto host = window([&] { return RozivStartupFailure{[&] { ++retries; }}; }, keyed());
    EXPECT_EQ(shownTexts(host->layout()->root()),
              (QStringList{"Dewlight could not start.",
                           "Try again. Your saved data will stay where it is.", "Try again"}));
    const QPointF button = centre(*host, StartupFailurePart::retry);
    click(*host, button);
    settle();
    click(*host, button);
    settle();
    EXPECT_EQ(retries, 2);
    // Return on the focused button retries as well.
    key(*host, Qt::Key_Tab);
    key(*host, Qt::Key_Return);
    EXPECT_EQ(retries, 3);
}

// Where only another file or another version can help, the view says so and offers no retry.
TEST_F(ViewsTest, StartupFailureOffersNoRetryThatCannotHelp) {
    using Problem = RozivStartupFailure::Problem;
    const std::pair<Problem, const char*> cases[] = {
        {Problem::newer, "A newer version of Dewlight wrote this file. Update Dewlight to open "
                         "it; the file stays as it is."},
        {Problem::damaged, "This file is damaged, and Dewlight leaves it as it is. Put a good "
                           "copy in its place and Dewlight opens it."},
    };
    for (const auto& [problem, advice] : cases) {
        SCOPED_TRACE(advice);
        auto host = window(
            [problem = problem] {
                return RozivStartupFailure{[] {}, QStringLiteral("/home/j/A.json: why"), problem};
            },
            keyed());
        EXPECT_EQ(shownTexts(host->layout()->root()),
                  (QStringList{"Dewlight could not start.", advice, "/home/j/A.json: why"}));
        EXPECT_EQ(host->layout()->find(StartupFailurePart::retry), nullptr);
    }
}

} // namespace
