#include "platform/events/TerminationSource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace DewlightPlatform;

namespace {

// Like the panel: asked to close, it only puts itself away.
class HidingWindow final : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        hide();
    }
};

// Whether a shown window comes after `window` in the order Qt asks windows to close in.
bool shownAfter(const QWidget& window) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto at = std::find(windows.begin(), windows.end(), &window);
    return at != windows.end() && std::any_of(std::next(at), windows.end(),
                                              [](const QWidget* w) { return w->isVisible(); });
}

TEST(TerminationSource, ASignalEndsTheApplicationThoughAShownWindowRefusesToClose) {
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        auto& application = *QCoreApplication::instance();
        TerminationSource source(application);
        int willTerminate = 0;
        QObject::connect(&source, &TerminationSource::willTerminate, [&] { ++willTerminate; });
        HidingWindow panel;
        panel.resize(120, 80);
        panel.show();
        // Qt asks the shown windows to close in an order that differs from process to process
        // and stops at the first that refuses: a window it has not reached then stays shown.
        // Windows that close when asked, as the welcome does, are added until one comes after
        // the panel.
        std::vector<std::unique_ptr<QWidget>> others;
        while (others.size() < 64 && (others.empty() || !shownAfter(panel))) {
            others.push_back(std::make_unique<QWidget>());
            others.back()->resize(80, 60);
            others.back()->show();
        }
        ASSERT_TRUE(shownAfter(panel)) << "no window came after the panel";
        QTimer::singleShot(0, [signalNumber] { ::kill(::getpid(), signalNumber); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { application.exit(2); });
        guard.start(3000);
        EXPECT_EQ(application.exec(), 0) << "signal " << signalNumber << " was ignored";
        EXPECT_EQ(willTerminate, 1) << signalNumber;
    }
}

} // namespace
