// The panel's place while its height changes, and its height on a short screen. Built twice:
// at scale 1 and, by QT_SCALE_FACTOR, at 1.5, where the logical geometry goes through device
// pixels and back.
#include "platform/runtime/FakeClock.h"
#include "platform/tray/PanelWindow.h"
#include "platform/tray/TrayScene.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using DewlightPlatform::FakeClock;
using DewlightPlatform::LocalTrayHost;
using DewlightPlatform::LocalTrayIcon;
using DewlightPlatform::PanelWindow;
using DewlightPlatform::TrayScene;

// Content that asks for a size, as the panel's view does, and takes the one it is given.
class Content : public QWidget {
public:
    QSize sizeHint() const override { return wanted; }
    void ask(QSize size) {
        wanted = size;
        updateGeometry();
    }

private:
    QSize wanted{200, 400};
};

class PanelEdgeTest : public ::testing::Test {
protected:
    PanelEdgeTest() {
        content = new Content;
        panel.setContent(content);
    }

public:
    ~PanelEdgeTest() override { panel.hide(); }

protected:
    std::unique_ptr<TrayScene> makeScene(QRect icon, QRect area) {
        host.setAvailable(true);
        TrayScene::Options options;
        options.pointer = [icon] { return icon.center(); };
        options.availableArea = [area](QPoint) { return area; };
        options.screenArea = [] { return QRect(0, 0, 1000, 770); };
        auto scene = std::make_unique<TrayScene>(
            host,
            [icon] {
                auto made = std::make_unique<LocalTrayIcon>();
                made->setGeometry(icon);
                return made;
            },
            panel, clock, options);
        scene->start();
        return scene;
    }

    // The content asks for another height, as the panel's view does after a build.
    void contentHeight(int height) {
        content->ask(QSize(200, height));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    LocalTrayHost host;
    PanelWindow panel{QStringLiteral("Dewlight")};
    Content* content = nullptr;
    FakeClock clock;
};

// Whatever the content asks for (a notice that goes, a remark of two lines, a screen too short
// for it), the edge at the bar stays where it was and the panel stays in the work area.
TEST_F(PanelEdgeTest, ThePopupKeepsItsEdgeAtTheBarWhileItsHeightChanges) {
    struct Case {
        const char* why;
        QRect icon;
        QRect area;
        bool atTop;  // which edge touches the bar
        int tallest; // the room between the icon and the far edge of the area
    };
    const Case cases[] = {
        {"a top bar", QRect(500, 5, 20, 20), QRect(0, 30, 1000, 740), true, 740},
        {"a bottom bar", QRect(500, 745, 20, 20), QRect(0, 0, 1000, 740), false, 740},
        // Xfce reports the icon's place inside a bar that reserves no strip of its own.
        {"a bottom bar that reserves nothing", QRect(500, 745, 20, 20), QRect(0, 0, 1000, 770),
         false, 741},
    };
    // 400 high at first; the notice goes (122 less), a line comes (15 more), the range is passed
    // and left, and the panel grows past the screen and comes back.
    const int heights[] = {278, 293, 400, 385, 395, 900, 400};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto scene = makeScene(c.icon, c.area);
        contentHeight(400);
        scene->showPanel();
        ASSERT_TRUE(panel.isVisible());
        const QRect first = panel.geometry();
        const int edge = c.atTop ? first.top() : first.bottom();
        if (c.atTop)
            EXPECT_EQ(edge, c.area.top());
        else
            EXPECT_EQ(edge, std::min(c.icon.top() - 5, c.area.bottom()));
        for (const int height : heights) {
            SCOPED_TRACE(height);
            contentHeight(height);
            const QRect now = panel.geometry();
            EXPECT_EQ(now.height(), std::min(height, c.tallest));
            EXPECT_EQ(c.atTop ? now.top() : now.bottom(), edge);
            EXPECT_TRUE(c.area.contains(now)) << "off the work area";
            EXPECT_EQ(now.left(), first.left());
        }
        panel.hide();
    }
}

// A screen too short for the panel (1280 x 600 at 1.25, its bar at the bottom): the popup takes
// the work area's height at its first show, and its content the height there is.
TEST_F(PanelEdgeTest, APopupTallerThanTheWorkAreaFitsIt) {
    const QRect area(0, 0, 1024, 450);
    const auto scene = makeScene(QRect(990, 455, 20, 20), area);
    contentHeight(587);
    scene->showPanel();
    EXPECT_EQ(panel.geometry(), QRect(824, 0, 200, 450));
    EXPECT_EQ(content->height(), 450);
    EXPECT_EQ(panel.panelSize().height(), 587) << "what the content asks for is still known";
}

// Without a tray the window manager places the window; it too stays within the screen's work
// area, frame included, and grows again when the content shrinks.
TEST_F(PanelEdgeTest, TheNormalWindowKeepsWithinTheScreensWorkArea) {
    host.setAvailable(false);
    TrayScene::Options options;
    options.hostWait = std::chrono::milliseconds(1);
    TrayScene scene(
        host, [] { return std::make_unique<LocalTrayIcon>(); }, panel, clock, options);
    scene.start();
    clock.advance(0.01);
    ASSERT_EQ(panel.style(), PanelWindow::Style::window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QRect work = panel.screen()->availableGeometry();
    contentHeight(work.height() + 300);
    EXPECT_LE(panel.frameGeometry().height(), work.height());
    EXPECT_GT(panel.height(), work.height() - 20);
    contentHeight(200);
    EXPECT_EQ(panel.height(), 200);
}

} // namespace
