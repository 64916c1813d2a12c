#pragma once
// A shown window that refuses to close, as the panel and the fixed windows do by hiding, with
// ordinary windows behind it: the state in which Qt's quit() gives up and the run goes on.
#include <QApplication>
#include <QCloseEvent>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

namespace DewlightTest {

// Like the panel: asked to close, it only puts itself away.
class HidingWindow final : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        hide();
    }
};

// Whether a shown window comes after `window` in the order Qt asks windows to close in.
inline bool shownAfter(const QWidget& window) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto at = std::find(windows.begin(), windows.end(), &window);
    return at != windows.end() && std::any_of(std::next(at), windows.end(),
                                              [](const QWidget* w) { return w->isVisible(); });
}

// Qt asks the shown windows to close in an order that differs from process to process and stops
// at the first that refuses: a window it has not reached then stays shown. Windows that close
// when asked, as the welcome does, are shown until one comes after `hiding`.
inline std::vector<std::unique_ptr<QWidget>> showWindowsAfter(const QWidget& hiding) {
    std::vector<std::unique_ptr<QWidget>> others;
    while (others.size() < 64 && (others.empty() || !shownAfter(hiding))) {
        others.push_back(std::make_unique<QWidget>());
        others.back()->resize(80, 60);
        others.back()->show();
    }
    return others;
}

} // namespace DewlightTest
