/*
 * Schedules, runs and records update checks, and turns their outcome into at most one offer. The
 * constructor restores the last answer and published version from the defaults. `checkIfDue`
 * starts `runCheck`, which fetches and decodes the manifest and ends in `handleFailure` or
 * `handleManifest`. Both of those clear `checking_`, set `last_` and call `refreshAvailable`, and
 * `setAvailable` emits only on a real change. Three defaults keys persist the answer date, the
 * published version and the version set aside.
 */
#include "updates/UpdateChecker.h"

#include "platform/runtime/Log.h"
#include "updates/SiteUpdateFeed.h"
#include "updates/UpdateFailure.h"
#include "updates/UpdateManifest.h"
#include "updates/UpdateOffer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <qcoro/qcorotimer.h>
#include <variant>

namespace DewlightUpdates {

namespace {

// These keys are read back on later launches; renaming one makes stored answers look absent.
const std::string lastAnswerKey = "NorvaneUpdateLastAnswer";
const std::string publishedKey = "NorvaneUpdatePublished";
const std::string setAsideKey = "NorvaneUpdateSetAside";

bool isValidApp(const std::string& app) {
    return !app.empty() && std::all_of(app.begin(), app.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// A stored date outside the range every stored date keeps to counts as no date.
bool isUsableDate(double seconds) {
    // NaN, infinity, or a magnitude of 1e11 or more are rejected, so the checker starts as if it
    // had never had an answer.
    return std::isfinite(seconds) && std::abs(seconds) < 1e11;
}

// A missing or unparsable text both give none.
std::optional<AppVersion> storedVersion(const DewlightPlatform::UserDefaults& defaults,
                                        const std::string& key) {
    const auto text = defaults.text(key);
    return text ? AppVersion::parse(*text) : std::nullopt;
}

} // namespace

UpdateChecker::UpdateChecker(std::string app, std::optional<std::string> current,
                             std::shared_ptr<UpdateFeed> feed,
                             DewlightPlatform::UserDefaults& defaults,
                             const DewlightPlatform::Clock& clock, QObject* parent)
    : QObject(parent), defaults_(defaults), clock_(clock) {
    if (!isValidApp(app))
        qFatal("UpdateChecker: the application identifier must be ASCII lowercase letters and "
               "digits");
    app_ = std::move(app);
    current_ = current ? AppVersion::parse(*current) : std::nullopt;
    feed_ = std::move(feed);

    // Only answers persist: a published version is restored only alongside a usable answer date,
    // and a failed attempt is never restored.
    if (const auto answered = defaults_.date(lastAnswerKey); answered && isUsableDate(*answered)) {
        last_ = UpdateSchedule::Answered{*answered};
        published_ = storedVersion(defaults_, publishedKey);
    }
    // Without a readable current version, this returns without offering.
    refreshAvailable();
}

QUrl UpdateChecker::downloadURL() const {
    QUrl url = SiteUpdateFeed::site();
    url.setPath(QStringLiteral("/downloads/") + QString::fromStdString(app_) +
                QStringLiteral("-linux.html"));
    return url;
}

void UpdateChecker::checkIfDue() {
    // The three guards keep checks from overlapping, skip builds without a readable version, and
    // respect the schedule.
    if (checking_ || !current_ || !UpdateSchedule::isDue(last_, clock_.now()))
        return;
    checking_ = true;
    // The task runs on by itself; it checks that the checker still exists after each wait.
    runCheck();
}

QCoro::Task<> UpdateChecker::runCheck() {
    // The weak handle and the shared feed are taken before the first suspension, so the feed stays
    // alive even if the checker is destroyed mid-fetch.
    const auto self = self_.weak();
    const std::shared_ptr<UpdateFeed> feed = feed_;
    // Start on a later turn, so that no result is ever applied inside checkIfDue().
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (self.expired())
        co_return;

    // Starts as unreachable so that an exception of any other type leaves this value in place.
    std::variant<QByteArray, UpdateFailure> fetched = UpdateFailure::unreachable;
    try {
        QByteArray body = co_await feed->fetch();
        fetched = std::move(body);
    } catch (const UpdateFailureError& error) {
        fetched = error.failure();
    } catch (...) {
        // Any other way out of the fetch means no usable answer.
    }
    // Members are touched only after this check, since the checker may have been destroyed during
    // the fetch.
    if (self.expired())
        co_return;

    if (const auto* failure = std::get_if<UpdateFailure>(&fetched)) {
        handleFailure(*failure);
        co_return;
    }
    const QByteArray& body = std::get<QByteArray>(fetched);
    std::optional<UpdateManifest> manifest;
    try {
        // Decoding may throw unreadable, or unknownFormat when the format is not 1.
        manifest = UpdateManifest::decode(std::string_view(body.constData(), body.size()));
    } catch (const UpdateFailureError& error) {
        handleFailure(error.failure());
        co_return;
    }
    handleManifest(*manifest);
}

void UpdateChecker::handleFailure(UpdateFailure failure) {
    checking_ = false;
    qCInfo(DewlightPlatform::updatesLog, "Update check failed: %s", name(failure).data());
    // Only unreachable is kept as Failed in memory. Any other failure is stored as an answer, with
    // the date persisted and `published_` left unchanged.
    if (failure == UpdateFailure::unreachable) {
        last_ = UpdateSchedule::Failed{clock_.now()};
    } else {
        // The endpoint did answer: wait the long window, and keep what it published before.
        const double at = clock_.now();
        last_ = UpdateSchedule::Answered{at};
        defaults_.setDate(lastAnswerKey, at);
    }
    refreshAvailable();
}

void UpdateChecker::handleManifest(const UpdateManifest& manifest) {
    checking_ = false;
    const double at = clock_.now();
    last_ = UpdateSchedule::Answered{at};
    // If the manifest does not name this app, the stored version is also removed, so a later
    // launch does not restore a stale offer.
    const auto named = manifest.versions.find(app_);
    published_ =
        named == manifest.versions.end() ? std::nullopt : std::optional<AppVersion>(named->second);
    defaults_.setDate(lastAnswerKey, at);
    if (published_)
        defaults_.setText(publishedKey, published_->description());
    else
        defaults_.remove(publishedKey);
    refreshAvailable();
}

void UpdateChecker::setAside() {
    if (!published_)
        return;
    // `refreshAvailable` reads this back from the defaults, so the set-aside version survives
    // relaunches.
    defaults_.setText(setAsideKey, published_->description());
    refreshAvailable();
}

void UpdateChecker::refreshAvailable() {
    if (!current_)
        return;
    const auto offered =
        UpdateOffer::offer(published_, *current_, storedVersion(defaults_, setAsideKey));
    if (!offered) {
        setAvailable(std::nullopt);
        return;
    }
    setAvailable(OfferedUpdate{QString::fromStdString(offered->description()), downloadURL()});
}

void UpdateChecker::setAvailable(std::optional<OfferedUpdate> offer) {
    // Comparing with the current offer keeps `availableChanged` from firing when recomputation
    // gives the same result.
    if (offer == available_)
        return;
    available_ = std::move(offer);
    emit availableChanged();
}

} // namespace DewlightUpdates
