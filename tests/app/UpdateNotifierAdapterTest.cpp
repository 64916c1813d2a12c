/*
 * Checks that the adapter shows the panel what its update checker offers and passes the panel's
 * calls back to it. A checker for installed version 1.4 is built over a feed that always names
 * 1.5, a fake clock and fresh defaults. The feed counts its fetches, and a counter on
 * availableChanged records each announcement, so the test can check both how often the checker
 * fetched and when the panel was told.
 */
#include "app/UpdateNotifierAdapter.h"

#include "platform/runtime/FakeClock.h"
#include "platform/storage/LocalUserDefaults.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using DewlightApp::UpdateNotifierAdapter;
using DewlightPlatform::LocalUserDefaults;
using DewlightUpdates::UpdateChecker;

namespace {

constexpr double t0 = 800'000'000;

// Answers every fetch with a manifest naming 1.5.
class FixedFeed final : public DewlightUpdates::UpdateFeed {
public:
    // Counts each call, so the test can show that one checkIfDue led to exactly one fetch.
    QCoro::Task<QByteArray> fetch() override {
        ++fetches;
        co_return QByteArray(R"({"format":1,"apps":{"dewlight":"1.5"}})");
    }
    int fetches = 0;
};

// Runs the event loop a few rounds so the fetch that checkIfDue starts as a coroutine can finish
// before the counts are read.
void settle() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

TEST(UpdateNotifierAdapterTest, ThePanelSeesTheCheckersOfferAndReachesTheChecker) {
    LocalUserDefaults defaults;
    const DewlightPlatform::FakeClock clock(t0);
    auto feed = std::make_shared<FixedFeed>();
    UpdateNotifierAdapter notifier(
        std::make_unique<UpdateChecker>("dewlight", "1.4", feed, defaults, clock));
    int announced = 0;
    QObject::connect(&notifier, &KestraUI::UpdateNotifier::availableChanged, [&] { ++announced; });
    EXPECT_FALSE(notifier.available());

    notifier.checkIfDue();
    settle();
    EXPECT_EQ(feed->fetches, 1);
    const auto offer = notifier.available();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->version, "1.5");
    EXPECT_EQ(offer->download, notifier.checker().downloadURL());
    EXPECT_EQ(announced, 1);

    notifier.setAside();
    EXPECT_FALSE(notifier.available());
    EXPECT_EQ(announced, 2);
    notifier.setAside(); // nothing left to set aside: no change to announce
    EXPECT_EQ(announced, 2);
}

} // namespace
