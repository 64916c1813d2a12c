// Fixed windows under the offscreen platform: one resize per turn of size reports, the keys
// that close, editing that Escape ends first, the scrolling form's edge bar, the application's
// windows made once, and the snapshot window that takes no input but closes, within the screen.
#include "kit/windows/FixedWindow.h"

#include "kit/windows/KestraSnapshotWindow.h"
#include "kit/windows/SecondaryWindows.h"
#include "tests/ui/HostFixture.h"
#include "ui/Controls.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <cmath>

using namespace KestraUI;

namespace {

// Counts the geometry changes a window goes through.
class GeometryCounter : public QObject {
public:
    int resizes = 0;
    int moves = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            ++resizes;
        if (event->type() == QEvent::Move)
            ++moves;
        return false;
    }
};

class FixedWindowTest : public HostTest {
protected:
    static ui::Node block(double width, double height) {
        return ui::fill(ui::Shape::rectangle(), ui::Color::clear()).frame(width, height);
    }
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static void keyTo(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(target, &up);
    }
};

TEST_F(FixedWindowTest, ReportsOfOneTurnCostOneResizeToTheLastSize) {
    FixedWindow fixed(true, true, false, clock, environment());
    FixedNativeWindow* window =
        fixed.show("Welcome", 560, {}, [] { return ui::Node(block(100, 100)); });
    settle();
    // Shown before its size was known: the first resize centres it again.
    fixed.report({500, 200});
    settle();
    EXPECT_EQ(window->frameGeometry().center().y(), available().center().y());

    GeometryCounter counter;
    window->installEventFilter(&counter);
    const int top = window->frameGeometry().top();

    fixed.report({500, 301});
    fixed.report({500, 302});
    EXPECT_TRUE(fixed.resizePending());
    EXPECT_EQ(window->size(), QSize(500, 200)) << "nothing moves within the turn";
    settle();
    EXPECT_FALSE(fixed.resizePending());
    EXPECT_EQ(counter.resizes, 1);
    EXPECT_EQ(window->size(), QSize(500, 304));
    EXPECT_EQ(window->frameGeometry().top(), top) << "a top-anchored window keeps its top edge";
    EXPECT_EQ(fixed.contentSize(), QSizeF(500, 302));

    // Sizes that are not finite and positive are not taken.
    for (const QSizeF bad :
         {QSizeF(0, 300), QSizeF(500, -1), QSizeF(NAN, 300), QSizeF(500, INFINITY)})
        fixed.report(bad);
    EXPECT_FALSE(fixed.resizePending());
    EXPECT_EQ(fixed.contentSize(), QSizeF(500, 302));

    // Taller than the screen: capped, and still inside it.
    fixed.report({500, 5000});
    settle();
    EXPECT_EQ(window->height(), std::max(available().height() - WindowGeometry::screenMargin, 1));
    EXPECT_TRUE(available().contains(window->frameGeometry()));
    window->close();
}

// A window placed where the panel stays on top goes beside it, whether its size was known at the
// show or came after; a show that puts the panel away leaves the window centred.
TEST_F(FixedWindowTest, AWindowPlacedWhereThePanelStaysGoesBesideIt) {
    // The panel at the right of the screen, reaching 40 px into where the window is centred.
    const int windowLeft = available().center().x() - 140;
    const QRect panel(windowLeft + 280 - 40, available().top(), 150, 300);
    for (const bool sizeKnown : {false, true}) {
        SCOPED_TRACE(sizeKnown);
        FixedWindow fixed(true, true, false, clock, environment());
        std::vector<FixedWindow::Show> asked;
        fixed.setKeepClearOf([&](FixedWindow::Show how) -> std::optional<QRect> {
            asked.push_back(how);
            return how == FixedWindow::Show::behind ? std::optional<QRect>(panel) : std::nullopt;
        });
        if (sizeKnown)
            fixed.report({280, 200});
        FixedNativeWindow* window = fixed.show(
            "Welcome", 280, {}, [] { return ui::Node(block(280, 200)); },
            FixedWindow::Show::behind);
        fixed.report({280, 200});
        settle();
        EXPECT_FALSE(window->frameGeometry().intersects(panel));
        EXPECT_TRUE(available().contains(window->frameGeometry()));
        EXPECT_FALSE(asked.empty());
        window->close();
        settle();

        // Brought to the front, the popup gives way: the window is centred as ever.
        fixed.show("Welcome", 280, {}, [] { return ui::Node(block(280, 200)); });
        settle();
        EXPECT_EQ(window->frameGeometry().center().x(), available().center().x());
        window->close();
    }
}

TEST_F(FixedWindowTest, CtrlWClosesOnlyWithCtrlAloneAndEscapeEndsEditingFirst) {
    int closes = 0;
    QString text = "8";
    FixedWindow fixed(true, true, false, clock, environment());
    FixedNativeWindow* window = fixed.show(
        "Preferences", 560, [&] { ++closes; },
        [&] {
            return ui::vstack(
                {ui::textField(text, [&](const QString& now) { text = now; }).id("field"),
                 block(100, 100)});
        });
    settle();
    ASSERT_TRUE(window->isVisible());

    keyTo(&window->host(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    keyTo(&window->host(), Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    keyTo(&window->host(), Qt::Key_W);
    settle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(closes, 0);
    keyTo(&window->host(), Qt::Key_W, Qt::ControlModifier | Qt::KeypadModifier);
    settle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(closes, 1);

    // Shown again: Escape while the field is being edited only ends the editing.
    fixed.show("Preferences", 560, [&] { ++closes; }, {});
    settle();
    const ui::Element* field = window->host().layout()->find(u"field");
    while (!field->children.empty())
        field = &field->children.front();
    QLineEdit* edit = window->host().lineEdit(field->identity);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    settle();
    ASSERT_TRUE(edit->hasFocus());
    keyTo(edit, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(edit->hasFocus());
    keyTo(&window->host(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(closes, 2);
}

TEST_F(FixedWindowTest, WithoutCtrlWOnlyEscapeCloses) {
    FixedWindow fixed(false, false, false, clock, environment());
    FixedNativeWindow* window = fixed.show("Window", 400, {}, [] { return block(10, 10); });
    settle();
    keyTo(&window->host(), Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(window->isVisible());
    keyTo(&window->host(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(window->isVisible());
}

// A frame that offers to maximize anyway (Qt's own on Wayland) leaves a fixed window as it is.
TEST_F(FixedWindowTest, AFixedWindowIsNeverMaximized) {
    FixedWindow fixed(false, false, false, clock, environment());
    FixedNativeWindow* window = fixed.show("Window", 400, {}, [] { return block(10, 10); });
    settle();
    const QSize size = window->size();
    window->setWindowState(Qt::WindowMaximized);
    settle();
    EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window->size(), size);
}

TEST_F(FixedWindowTest, AWindowIsMadeOnceAndKeepsItsFirstTitleAndContent) {
    std::vector<QString> closed;
    PreferencesWindow preferences(clock, environment());
    preferences.close(); // before any show: nothing to close
    EXPECT_EQ(preferences.shared().window(), nullptr);

    FixedNativeWindow* first = preferences.show(
        "Preferences", true, [&] { closed.push_back("first"); },
        [] { return ui::verbatim("first").id("first"); });
    settle();
    const QPoint placed = first->frameGeometry().topLeft();
    FixedNativeWindow* again = preferences.show(
        "Other", false, [&] { closed.push_back("second"); },
        [] { return ui::verbatim("second").id("second"); });
    settle();
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->windowTitle(), "Preferences");
    EXPECT_NE(first->host().layout()->find(u"first"), nullptr);
    EXPECT_EQ(first->frameGeometry().topLeft(), placed) << "a visible window is not moved";
    preferences.close();
    EXPECT_EQ(closed, std::vector<QString>{"second"});
    EXPECT_FALSE(first->isVisible());
    preferences.close(); // closing a closed window tells nobody again
    EXPECT_EQ(closed.size(), 1u);

    // The welcome steps take their size from their content's own reports, which, as theirs,
    // come once a first pass has measured a part.
    WelcomeStepsWindow steps(clock, environment());
    FixedNativeWindow* welcome = steps.show("Welcome", {}, [] {
        return ui::withState<double>(
            [] { return 0.0; },
            [](ui::Binding<double> measured) {
                return ui::withEnvironment([measured](const ui::Environment& env) {
                    if (const auto& window = fixedWindowIdealSize(env);
                        window && measured.get() > 0)
                        window->report({560, measured.get() + 97});
                    return block(560, 300).onSizeChange(
                        [measured](QSizeF size) { measured.set(size.height()); });
                });
            });
    });
    // Already before the first turn: a Wayland compositor refuses a window resized between its
    // first configure and its first frame.
    EXPECT_EQ(welcome->size(), QSize(560, 400)) << "sized only after it went on screen";
    GeometryCounter counter;
    welcome->installEventFilter(&counter);
    settle();
    EXPECT_EQ(welcome->size(), QSize(560, 400));
    EXPECT_EQ(counter.resizes, 0);
    steps.close();
    EXPECT_FALSE(welcome->isVisible());
}

TEST_F(FixedWindowTest, TheEdgeBarShowsOnlyWhileTheContentIsScrolled) {
    ui::Environment env = environment();
    env.reduceMotion = true;
    std::vector<QSizeF> reports;
    auto host = std::make_unique<ui::Host>(
        [&] {
            return ui::Node(
                FixedWindowContent{ui::vstack({block(400, 300), block(400, 900)})
                                       .background(ui::fill(ui::Shape::rectangle(),
                                                            ui::Color::fixed(QColor(255, 0, 0)))),
                                   560, true, [&](QSizeF size) { reports.push_back(size); }});
        },
        env, clock);
    host->resize(560, 400);
    host->show();
    settle();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), QSizeF(400, 1208)) << "the content measured at its ideal size";
    auto barShown = [&] {
        const QImage image = host->grab().toImage();
        return image.pixelColor(200, 10).green() > 100; // the light bar covers the red content
    };
    EXPECT_FALSE(barShown());
    QWheelEvent down(QPointF(200, 200), host->mapToGlobal(QPointF(200, 200)), QPoint(),
                     QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(host.get(), &down);
    settle();
    EXPECT_TRUE(barShown());
    QWheelEvent up(QPointF(200, 200), host->mapToGlobal(QPointF(200, 200)), QPoint(),
                   QPoint(0, 480), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(host.get(), &up);
    settle();
    EXPECT_FALSE(barShown());
}

TEST_F(FixedWindowTest, APresentedViewIsShownFrozenAtTwiceItsSizeAndTakesNoInput) {
    const KestraBrand brand{"Dewlight", QColor(10, 158, 194), KestraBrand::Connection::offline,
                            std::nullopt, std::nullopt};
    KeyableWindow* window = KestraSnapshot::present(
        ui::fill(ui::Shape::rectangle(), ui::Color::fixed(QColor(0, 0, 255))).frame(300, 200),
        brand, false, environment());
    settle();
    EXPECT_EQ(window->size(), QSize(600, 400));
    EXPECT_EQ(window->windowTitle(), "Dewlight Snapshot");
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::FramelessWindowHint))
        << "a frame to move and close it by";
    const QImage shown = window->grab().toImage();
    EXPECT_EQ(shown.pixelColor(300, 200), QColor(0, 0, 255)) << "the view fills the window";

    // A live control inside the window is never reached.
    int pressed = 0;
    auto* host = new ui::Host(
        [&] { return ui::button(ui::verbatim("Press"), [&] { ++pressed; }).id("button"); },
        environment(), clock, window);
    host->setGeometry(0, 0, 200, 100);
    host->show();
    settle();
    const QPointF at = host->layout()->frame(u"button").center();
    click(*host, at);
    key(*host, Qt::Key_Space);
    settle();
    EXPECT_EQ(pressed, 0);

    // The next presentation replaces the window.
    QPointer<KeyableWindow> first(window);
    KeyableWindow* second =
        KestraSnapshot::present(ui::Node(block(10, 10)), brand, true, environment());
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(second->size(), QSize(20, 20));
    delete second;
}

// A view at twice its size can be taller than the screen: the window then shows all of it,
// scaled down, within the screen.
TEST_F(FixedWindowTest, APresentedViewLargerThanTheScreenIsShownWholeWithinIt) {
    const KestraBrand brand{"Dewlight", QColor(10, 158, 194), KestraBrand::Connection::offline,
                            std::nullopt, std::nullopt};
    const QRect screen = available();
    // Twice as tall as the screen and a quarter as wide, in halves of colour.
    const double width = screen.width() / 8.0, height = screen.height();
    KeyableWindow* window = KestraSnapshot::present(
        ui::vstack({ui::fill(ui::Shape::rectangle(), ui::Color::fixed(QColor(0, 0, 255)))
                        .frame(width, height / 2),
                    ui::fill(ui::Shape::rectangle(), ui::Color::fixed(QColor(255, 0, 0)))
                        .frame(width, height / 2)},
                   ui::HorizontalAlignment::center, 0),
        brand, false, environment());
    settle();
    const int room = screen.height() - WindowGeometry::screenMargin;
    EXPECT_EQ(window->height(), room);
    EXPECT_NEAR(window->width(), room * width / height, 1) << "in proportion";
    EXPECT_TRUE(screen.contains(window->frameGeometry()));
    const QImage shown = window->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 8), QColor(0, 0, 255));
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() * 7 / 8), QColor(255, 0, 0))
        << "the bottom half is on screen too";
    EXPECT_EQ(KestraSnapshot::picturePixels(*window),
              QSize(int(width * 2), int(height * 2)) * window->devicePixelRatio())
        << "the picture is still twice the view";
    delete window;
}

// The presented window takes no input, but closes as any window a person looks at does.
TEST_F(FixedWindowTest, APresentedWindowClosesOnEscapeAndCtrlWOnly) {
    const KestraBrand brand{"Dewlight", QColor(10, 158, 194), KestraBrand::Connection::offline,
                            std::nullopt, std::nullopt};
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, true},     {Qt::Key_W, Qt::ControlModifier, true},
        {Qt::Key_Escape, Qt::ShiftModifier, false}, {Qt::Key_W, Qt::NoModifier, false},
        {Qt::Key_Q, Qt::ControlModifier, false},    {Qt::Key_Space, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        QPointer<KeyableWindow> window =
            KestraSnapshot::present(ui::Node(block(100, 100)), brand, true, environment());
        settle();
        ASSERT_TRUE(window->isVisible());
        keyTo(window, c.key, c.modifiers);
        settle();
        EXPECT_EQ(!window->isVisible(), c.closes);
        delete window.data();
    }
}

} // namespace
