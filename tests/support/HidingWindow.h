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

// Qt asks the shown windows to close in an order that differs from process to process (it
// follows where each window's address falls in a hash) and stops at the first that refuses: a
// window it has not reached then stays shown.
struct HidingBeforeOthers {
    std::unique_ptr<HidingWindow> hiding;
    // Windows that close when asked, as the welcome does; one comes after `hiding`.
    std::vector<std::unique_ptr<QWidget>> others;
};

// A shown hiding window with ordinary windows shown until one comes after it. A hiding window
// whose address keeps it last however many come is replaced by one at another address; the
// earlier tries stay alive, hidden, so that no address is handed out again.
inline HidingBeforeOthers hidingBeforeOthers(std::vector<HidingBeforeOthers>& tries) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        HidingBeforeOthers made{std::make_unique<HidingWindow>(), {}};
        made.hiding->resize(120, 80);
        made.hiding->show();
        while (made.others.size() < 64 && (made.others.empty() || !shownAfter(*made.hiding))) {
            made.others.push_back(std::make_unique<QWidget>());
            made.others.back()->resize(80, 60);
            made.others.back()->show();
        }
        if (shownAfter(*made.hiding))
            return made;
        made.hiding->hide();
        for (const auto& other : made.others)
            other->hide();
        tries.push_back(std::move(made));
    }
    return {};
}

} // namespace DewlightTest
