#include "app/DewlightApp.h"

#include "app/DesktopEnvironment.h"
#include "app/DewlightScene.h"
#include "app/RozivTally.h"
#include "platform/calendar/Calendar.h"
#include "platform/tray/PanelWindow.h"
#include "platform/tray/TrayScene.h"
#include "storage/RozivData.h"
#include "tests/support/FakeUpdateNotifier.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/WarningLog.h"
#include "tests/support/XKeys.h"
#include "ui/Localization.h"
#include "ui/SymbolCatalogue.h"
#include "views/RozivStartupFailure.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>

namespace {

using DewlightApp::AppModel;
using DewlightApp::DewlightScene;
using DewlightApp::MenuLabel;
using DewlightPlatform::NotificationAuthorizationStatus;
using DewlightTest::ModelHarness;
using DewlightViews::RozivPermissionState;
using DewlightViews::RozivSnapshotModel;
using DewlightViews::StartupFailurePart::retry;
using namespace std::chrono_literals;

// The application over the model harness's local services, shown in a panel under a tray of the
// test's own, with the desktop's colour scheme set by the test.
class LaunchTest : public ::testing::Test {
public:
    ~LaunchTest() override { end(); }

protected:
    // Ends the application before the services it was built over.
    void end() {
        panel.hide();
        scene.reset();
        tray.reset();
        if (app && app->launch().live())
            app->launch().live()->tally().cancelFeedbackTimer();
        app.reset();
        if (harness)
            harness->settle();
    }

    // A launch with these arguments; its model is built over a harness with these options,
    // after `failures` builds that throw.
    DewlightApp::DewlightApp& launch(QStringList arguments = {},
                                     ModelHarness::Options options = {}) {
        harness.emplace(options);
        return makeApp(std::move(arguments));
    }
    // The application again over the same computer, as at its next start.
    DewlightApp::DewlightApp& restart() {
        end();
        return makeApp({});
    }
    DewlightApp::DewlightApp& makeApp(QStringList arguments) {
        app = std::make_unique<DewlightApp::DewlightApp>(DewlightApp::DewlightApp::Parts{
            .arguments = std::move(arguments),
            .makeModel =
                [this] {
                    if (failures > 0) {
                        --failures;
                        throw std::runtime_error("the account file cannot be read");
                    }
                    ++modelsMade;
                    harness->build();
                    return std::move(harness->model);
                },
            .makeSnapshotModel =
                [](const QStringList& arguments) {
                    return std::make_unique<RozivSnapshotModel>(arguments,
                                                                DewlightPlatform::Calendar::utc());
                },
            .runSnapshot = [this](RozivSnapshotModel&) { ++snapshotRuns; },
            .makeUpdateNotifier =
                [this] {
                    auto made = std::make_unique<FakeUpdateNotifier>();
                    notifier = made.get();
                    ++notifiersMade;
                    return made;
                },
            .watchFile =
                [this](const DewlightPlatform::FileSystem::Path& file,
                       std::function<void()> changed) {
                    return harness->files.watch(file, std::move(changed));
                },
        });
        return *app;
    }

    // Puts the application on the desktop: a tray that is there, and the panel it toggles, on
    // the harness's clock as a run's tray and model share one.
    DewlightScene& show() {
        DewlightPlatform::TrayScene::Options options;
        options.pointer = [] { return QPoint(400, 10); };
        options.availableArea = [](QPoint) { return QRect(0, 30, 1000, 740); };
        tray = std::make_unique<DewlightPlatform::TrayScene>(
            host,
            [this] {
                auto made = std::make_unique<DewlightPlatform::LocalTrayIcon>();
                icon = made.get();
                return made;
            },
            panel, harness->clock, options);
        scene = std::make_unique<DewlightScene>(
            *app, panel, *tray, scheme,
            DewlightApp::DesktopSettings{
                .locale = QLocale(QLocale::English, QLocale::UnitedStates),
                .texts = ui::shippedTexts(QLocale(QLocale::English, QLocale::UnitedStates)),
                .fontPointSize = std::nullopt},
            std::make_shared<const ui::SymbolCatalogue>());
        tray->start();
        settle();
        return *scene;
    }

    void settle() { harness->settle(); }
    AppModel& model() { return *app->launch().live(); }
    // The panel as the user opens it from the tray.
    void openPanel() {
        // A person's two clicks never fall in one turn: the click that closes it is done with.
        if (panel.isVisible()) {
            icon->click();
            settle();
        }
        icon->click();
        settle();
    }
    // Clicks the start-up failure's "Try again" as the user does.
    void pressRetry() {
        ui::Host& host = scene->host();
        const QPointF point = host.layout()->frame(retry).center();
        QMouseEvent press(QEvent::MouseButtonPress, point, host.mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&host, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, point, host.mapToGlobal(point),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&host, &release);
        settle();
    }
    bool showsFailure() {
        scene->host().rebuild();
        return scene->host().layout()->find(retry) != nullptr;
    }
    // Every text the panel shows, in order.
    QStringList shownTexts() {
        scene->host().rebuild();
        QStringList texts;
        const std::function<void(const ui::Element&)> walk = [&](const ui::Element& element) {
            if (!element.text.isEmpty())
                texts << element.text;
            for (const auto& child : element.children)
                walk(child);
        };
        walk(scene->host().layout()->root());
        return texts;
    }
    // The cause the start-up failure shows; none when it shows none.
    std::optional<std::string> shownCause() {
        const ui::Element* cause =
            scene->host().layout()->find(DewlightViews::StartupFailurePart::cause);
        if (!cause)
            return std::nullopt;
        while (cause->text.isEmpty() && cause->children.size() == 1)
            cause = &cause->children.front();
        return cause->text.toStdString();
    }

    std::optional<ModelHarness> harness;
    std::unique_ptr<DewlightApp::DewlightApp> app;
    int failures = 0;
    int modelsMade = 0;
    int notifiersMade = 0;
    int snapshotRuns = 0;
    FakeUpdateNotifier* notifier = nullptr;

    DewlightPlatform::LocalTrayHost host{true};
    DewlightPlatform::LocalColorScheme scheme;
    DewlightPlatform::PanelWindow panel{QStringLiteral("Dewlight")};
    DewlightPlatform::LocalTrayIcon* icon = nullptr;
    std::unique_ptr<DewlightPlatform::TrayScene> tray;
    std::unique_ptr<DewlightScene> scene;
};

TEST_F(LaunchTest, AnySnapshotArgumentSelectsSnapshotModeWithoutModelOrUpdateChecker) {
    struct Case {
        QStringList arguments;
        bool snapshot;
    };
    const Case cases[] = {
        {{QStringLiteral("--snapshot-panel")}, true},
        {{QStringLiteral("--snapshot-")}, true},
        // Found wherever it stands, after options of Qt's own.
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"),
          QStringLiteral("--snapshot-out"), QStringLiteral("/tmp/x.png")},
         true},
        {{QStringLiteral("--snapshot")}, false},
        {{QStringLiteral("-snapshot-panel")}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        modelsMade = notifiersMade = snapshotRuns = 0;
        end();
        launch(c.arguments);
        EXPECT_EQ(app->snapshotMode(), c.snapshot);
        EXPECT_EQ(app->launch().snapshot() != nullptr, c.snapshot);
        EXPECT_EQ(app->launch().live() != nullptr, !c.snapshot);
        EXPECT_EQ(modelsMade, c.snapshot ? 0 : 1);
        // The one notifier of the process, asked once per live launch; none in snapshot mode.
        EXPECT_EQ(notifiersMade, c.snapshot ? 0 : 1);
        EXPECT_EQ(app->updateNotifier() == nullptr, c.snapshot);
        EXPECT_EQ(notifiersMade, c.snapshot ? 0 : 1);
        if (!c.snapshot) {
            EXPECT_EQ(notifier->checks, 1);
        }
        // The run and the model's start wait for the next turn: the scene is built first.
        EXPECT_EQ(snapshotRuns, 0);
        settle();
        EXPECT_EQ(snapshotRuns, c.snapshot ? 1 : 0);
        if (!c.snapshot) {
            EXPECT_TRUE(model().hasWindowRouter()) << "the live model was started";
        }
        EXPECT_EQ(app->menuLabel(),
                  (MenuLabel{c.snapshot ? QStringLiteral("drop")
                                        : QString::fromStdString(model().menuSymbol()),
                             QStringLiteral("Dewlight")}));
    }
}

TEST_F(LaunchTest, EachOpeningOfTheLivePanelReloads) {
    launch();
    show();
    // The permission changed in the desktop's settings while the panel was closed: only a
    // reload sees it.
    harness->center->setAuthorizationStatus(NotificationAuthorizationStatus::denied);
    settle();
    EXPECT_EQ(model().panel().permission, RozivPermissionState::allowed);
    openPanel();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(model().panel().permission, RozivPermissionState::denied);

    harness->center->setAuthorizationStatus(NotificationAuthorizationStatus::authorized);
    openPanel();
    EXPECT_EQ(model().panel().permission, RozivPermissionState::allowed);
}

// A start whose welcome is not completed shows it by itself, as a second launch does; every
// other start stays in the tray until the icon is clicked. While the welcome is due, the icon
// opens it in the panel's place: the panel would only flash before the welcome took the focus.
TEST_F(LaunchTest, OpeningThePanelOpensTheWelcomeWhileItIsDue) {
    struct Case {
        const char* why;
        bool welcomeCompleted;
        NotificationAuthorizationStatus authorization;
        const char* welcome;
    };
    const Case cases[] = {
        {"welcome never completed", false, NotificationAuthorizationStatus::authorized, "welcome"},
        {"permission never asked", true, NotificationAuthorizationStatus::notDetermined,
         "welcome beside the panel"},
        {"welcome done, alerts refused", true, NotificationAuthorizationStatus::denied, nullptr},
        {"welcome done, alerts allowed", true, NotificationAuthorizationStatus::authorized,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        end();
        ModelHarness::Options options;
        options.welcomeCompleted = c.welcomeCompleted;
        options.authorization = c.authorization;
        launch({}, options);
        int appearances = 0;
        const QMetaObject::Connection counting = QObject::connect(
            &panel, &DewlightPlatform::PanelWindow::appeared, [&] { ++appearances; });
        show();
        EXPECT_FALSE(panel.isVisible());
        EXPECT_EQ(harness->opened, c.welcomeCompleted ? std::vector<std::string>{}
                                                      : std::vector<std::string>{"welcome"});
        harness->opened.clear();
        const std::vector<std::string> expected(c.welcome ? 1 : 0, c.welcome ? c.welcome : "");
        openPanel();
        EXPECT_EQ(harness->opened, expected);
        EXPECT_EQ(panel.isVisible(), c.welcomeCompleted);
        // Asked again at the next opening, until the flow is done.
        harness->opened.clear();
        openPanel();
        EXPECT_EQ(harness->opened, expected);
        EXPECT_EQ(appearances, c.welcomeCompleted ? 2 : 0) << "the panel came on screen";
        // A new panel state while the panel stays open is no new opening.
        harness->opened.clear();
        model().send(DewlightViews::RozivViewAction::drinkGlass());
        settle();
        EXPECT_TRUE(harness->opened.empty());
        QObject::disconnect(counting);
    }
}

// A held key acts once per press in the panel the application shows, however X's repeats
// reach it: flagged by Qt, or as a release and a press of one time that came apart.
TEST_F(LaunchTest, AHeldKeyActsOnceInThePanel) {
    using Repeats = DewlightTest::XKeyboard::Repeats;
    for (const Repeats how : {Repeats::flagged, Repeats::unflagged, Repeats::mixed}) {
        SCOPED_TRACE(int(how));
        end();
        launch();
        show();
        openPanel();
        ui::Host& host = scene->host();
        DewlightTest::XKeyboard keys;
        const auto quarters = [&] {
            settle();
            return model().panel().quarters;
        };
        keys.hold(host, Qt::Key_G, Qt::NoModifier, 5, how);
        EXPECT_EQ(quarters(), 4);
        keys.hold(host, Qt::Key_S, Qt::NoModifier, 5, how);
        EXPECT_EQ(quarters(), 5);
        keys.hold(host, Qt::Key_Z, Qt::ControlModifier, 5, how);
        EXPECT_EQ(quarters(), 4) << "the sip undone, not the glass";
        // Space on the focused "A glass".
        keys.tap(host, Qt::Key_Tab);
        keys.tap(host, Qt::Key_Tab);
        keys.hold(host, Qt::Key_Space, Qt::NoModifier, 5, how);
        EXPECT_EQ(quarters(), 8);
        // Each press acts: taps are no repeats.
        keys.tap(host, Qt::Key_G);
        keys.tap(host, Qt::Key_G);
        EXPECT_EQ(quarters(), 16);
    }
}

TEST_F(LaunchTest, AFailedLaunchShowsTheDropUntilARetryBuildsTheModel) {
    failures = 2;
    ModelHarness::Options options;
    options.authorization = NotificationAuthorizationStatus::denied;
    launch({}, options);
    const DewlightScene& shown = show();
    EXPECT_TRUE(app->launch().failed());
    EXPECT_EQ(shown.shownSymbol(), QStringLiteral("drop"));
    EXPECT_EQ(icon->accessibleName(), QStringLiteral("Dewlight"));
    // A launch that failed before its model existed asked nothing about updates.
    EXPECT_EQ(notifiersMade, 0);

    openPanel();
    ASSERT_TRUE(showsFailure());
    // A retry that throws again stays where it was.
    pressRetry();
    EXPECT_TRUE(app->launch().failed());
    EXPECT_TRUE(showsFailure());
    EXPECT_EQ(shown.shownSymbol(), QStringLiteral("drop"));

    const int iconChanges = icon->iconChanges();
    const int failureHeight = panel.panelSize().height();
    pressRetry();
    ASSERT_NE(app->launch().live(), nullptr);
    EXPECT_FALSE(showsFailure());
    // The window follows its new content.
    EXPECT_GT(panel.panelSize().height(), failureHeight + 100);
    EXPECT_EQ(panel.panelSize(), scene->host().sizeHint());
    EXPECT_EQ(model().menuSymbol(), "exclamationmark.triangle.fill");
    EXPECT_EQ(shown.shownSymbol(), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_GT(icon->iconChanges(), iconChanges);
    EXPECT_EQ(notifiersMade, 1);
    // One check for the launch, one from the panel as it shows the menu.
    EXPECT_EQ(notifier->checks, 2);

    // Live is final: a stray retry keeps the model.
    AppModel* const live = app->launch().live();
    app->retryLaunch();
    EXPECT_EQ(app->launch().live(), live);
    EXPECT_EQ(modelsMade, 1);
}

// The retried launch's panel appears at once, before the new model has read the notification
// permission: the welcome waits for it, and is asked for only when the data says it is due.
TEST_F(LaunchTest, ARetriedLaunchOpensTheWelcomeOnlyWhenItIsDue) {
    for (const bool completed : {true, false}) {
        SCOPED_TRACE(completed ? "welcome completed" : "welcome not completed");
        end();
        failures = 1;
        ModelHarness::Options options;
        options.welcomeCompleted = completed;
        launch({}, options);
        show();
        openPanel();
        ASSERT_TRUE(showsFailure());
        pressRetry();
        ASSERT_NE(app->launch().live(), nullptr);
        settle();
        EXPECT_EQ(harness->opened, std::vector<std::string>(completed ? 0 : 1, "welcome"));
    }
}

TEST_F(LaunchTest, UnavailableDataShowsTheFailureWhoseRetryForcesAReload) {
    launch();
    show();
    openPanel();
    EXPECT_FALSE(showsFailure());
    harness->opened.clear();

    // The forced reload makes the data unavailable at once and rebuilds it on a later turn.
    model().reload(true);
    EXPECT_TRUE(showsFailure());
    settle();
    EXPECT_FALSE(model().dataUnavailable());
    EXPECT_FALSE(showsFailure());
    EXPECT_EQ(modelsMade, 1) << "the retry works on the same model";
}

// An account file that cannot be read, at start or when the data is opened again: the failure
// names the file and the system's reason, in the panel and once in the log, and mending the file
// brings the panel back with no press of "Try again".
TEST_F(LaunchTest, TheFailureNamesTheFileAndAMendedFileEndsIt) {
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "at start" : "while running");
        end();
        launch();
        show();
        const auto file =
            *harness->files.dataFolder() / (model().data().current().session().id + ".json");
        harness->files.makeUnreadable(file);
        DewlightTest::WarningLog log;
        if (atStart) {
            restart();
            show();
        } else {
            model().reload(true);
            settle();
        }
        openPanel();
        ASSERT_TRUE(showsFailure());
        EXPECT_EQ(atStart, app->launch().failed());
        const std::string cause = file.string() + ": " + std::strerror(EACCES);
        EXPECT_EQ(shownCause(), cause);
        const std::string logged = "dewlight.system: " +
                                   std::string(atStart ? "the application model could not be built"
                                                       : "The account's data could not be opened") +
                                   ": local storage: cannot be read (" + cause + ")";
        // The application's own lines; the offscreen platform adds its own.
        const auto ownLines = [&log] {
            std::vector<std::string> own;
            std::copy_if(log.lines.begin(), log.lines.end(), std::back_inserter(own),
                         [](const std::string& line) { return line.starts_with("dewlight."); });
            return own;
        };
        EXPECT_EQ(ownLines(), std::vector<std::string>{logged});

        // Reading it again in vain says nothing new.
        pressRetry();
        EXPECT_TRUE(showsFailure());
        EXPECT_EQ(ownLines().size(), 1U);

        const int made = modelsMade;
        harness->files.makeReadable(file);
        settle();
        ASSERT_NE(app->launch().live(), nullptr);
        EXPECT_FALSE(showsFailure());
        EXPECT_EQ(modelsMade, made + (atStart ? 1 : 0));
        EXPECT_TRUE(model().welcomeCompleted()) << "the mended file's own data";
    }
}

// A refused account file is told in words a person can act on: the path with what is wrong, and
// "Try again" only where trying again can help (not for a file that only another file, or
// another version, can mend). The log names the real cause; a mended file ends it by itself.
TEST_F(LaunchTest, TheFailureSaysWhatIsWrongWithTheFile) {
    struct Case {
        const char* name;
        QByteArray contents; // none: made unreadable
        std::string reason;
        const char* advice;
        std::string logged;
    };
    const Case cases[] = {
        {"cannot be read",
         {},
         std::strerror(EACCES),
         "Try again. Your saved data will stay where it is.",
         "local storage: cannot be read"},
        {"a newer version", R"({"version":2,"value":{"ledger":[]}})",
         "written by a newer version of Dewlight (format 2)",
         "A newer version of Dewlight wrote this file. Update Dewlight to open it; the file stays "
         "as it is.",
         "local storage: from a newer version"},
        {"damaged", R"({"version":1,"value":)",
         "damaged: malformed JSON at byte 21: the text ends where a value belongs",
         "This file is damaged, and Dewlight leaves it as it is. Put a good copy in its place and "
         "Dewlight opens it.",
         "local storage: corrupted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        end();
        launch();
        show();
        const auto file =
            *harness->files.dataFolder() / (model().data().current().session().id + ".json");
        const QByteArray good = *harness->files.read(file);
        if (c.contents.isNull())
            harness->files.makeUnreadable(file);
        else
            harness->files.put(file, c.contents);
        DewlightTest::WarningLog log;
        restart();
        show();
        openPanel();
        ASSERT_TRUE(app->launch().failed());
        const std::string cause = file.string() + ": " + c.reason;
        EXPECT_EQ(shownCause(), cause);
        EXPECT_TRUE(shownTexts().contains(QString::fromUtf8(c.advice)))
            << shownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(showsFailure(), c.contents.isNull()) << "Try again only where it can help";
        EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [&](const std::string& line) {
            return line.ends_with(": " + c.logged + " (" + cause + ")");
        })) << (log.lines.empty() ? "" : log.lines.back());

        if (c.contents.isNull())
            harness->files.makeReadable(file);
        else
            harness->files.put(file, good);
        settle();
        ASSERT_NE(app->launch().live(), nullptr) << "mended, it opens by itself";
    }
}

// A first start whose defaults cannot keep the account's marker would count into an account
// that the next start no longer knows: the start-up failure names the defaults' folder instead,
// and no account file is written until they can keep it.
TEST_F(LaunchTest, DefaultsThatCannotKeepTheAccountStopTheStart) {
    const DewlightPlatform::FileFailure inTheWay{"/home/user/state/dewlight", "not a folder"};
    harness.emplace();
    harness->defaults.failWrites(inTheWay);
    makeApp({});
    show();
    openPanel();
    ASSERT_TRUE(showsFailure());
    EXPECT_EQ(shownCause(), inTheWay.text());
    EXPECT_TRUE(harness->files.writes().empty());

    harness->defaults.failWrites(std::nullopt);
    pressRetry();
    ASSERT_NE(app->launch().live(), nullptr);
    EXPECT_EQ(harness->defaults.text(DewlightStorage::AccountIdentityStore::localKey),
              model().data().current().session().id);
}

TEST_F(LaunchTest, TheViewsFollowTheDesktopsColourScheme) {
    launch();
    const DewlightScene& shown = show();
    EXPECT_EQ(shown.environment().scheme, ui::ColorScheme::light);
    EXPECT_EQ(shown.host().environment().scheme, ui::ColorScheme::light);
    ui::ColorScheme announced = ui::ColorScheme::light;
    QObject::connect(scene.get(), &DewlightScene::environmentChanged,
                     [&](const ui::Environment& environment) { announced = environment.scheme; });
    scheme.setScheme(DewlightPlatform::DesktopScheme::dark);
    EXPECT_EQ(shown.host().environment().scheme, ui::ColorScheme::dark);
    EXPECT_EQ(announced, ui::ColorScheme::dark);
    // The shipped English texts, not the keys.
    EXPECT_EQ(shown.environment().localize(QStringLiteral("Try again"), {}),
              QStringLiteral("Try again"));
}

TEST(DesktopEnvironmentTest, TheDesktopFontPicksTheNearestTextSize) {
    struct Case {
        std::optional<double> points;
        ui::TypeSize size;
    };
    const Case cases[] = {
        {std::nullopt, ui::TypeSize::large},
        {10, ui::TypeSize::large},
        {9, ui::TypeSize::medium},
        {11, ui::TypeSize::xLarge},
        {12, ui::TypeSize::xxLarge},
        {20, ui::TypeSize::accessibility2},
        {200, ui::TypeSize::accessibility5},
        {1, ui::TypeSize::xSmall},
        // Nonsense from the desktop leaves the default.
        {0, ui::TypeSize::large},
        {-3, ui::TypeSize::large},
        {std::nan(""), ui::TypeSize::large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points ? *c.points : -1);
        EXPECT_EQ(DewlightApp::typeSizeFor(c.points), c.size);
    }
}

} // namespace
