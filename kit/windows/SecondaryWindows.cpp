/*
 * Sets up the preferences and welcome-steps windows as wrappers over a `FixedWindow`, and builds
 * the welcome window directly from a Qt widget holding a `ui::Host`. The preferences window picks
 * its width from `wide`: the sidebar window width or the regular one. The welcome-steps window
 * always uses the regular width. The welcome window is created lazily on its first `show` and
 * reused after that. Closing it only hides it, and it is deleted in the destructor.
 */
#include "kit/windows/SecondaryWindows.h"

#include "kit/brand/KestraMetrics.h"

#include <QVBoxLayout>

namespace KestraUI {

namespace M = KestraMetrics;

PreferencesWindow::PreferencesWindow(DewlightPlatform::Clock& clock, ui::Environment environment)
    : window_(true, true, true, clock, std::move(environment)) {}

FixedNativeWindow* PreferencesWindow::show(const QString& title, bool wide,
                                           std::function<void()> onClose,
                                           FixedWindow::Content content) {
    // `wide` selects the width used by sidebar pane layouts; otherwise the single-page window
    // width is used.
    return window_.show(title, wide ? M::sidebarWindowWidth : M::windowWidth, std::move(onClose),
                        std::move(content));
}

FixedNativeWindow* PreferencesWindow::makeWindow(const QString& title, bool wide,
                                                 std::function<void()> onClose,
                                                 FixedWindow::Content content) {
    return window_.makeWindow(title, wide ? M::sidebarWindowWidth : M::windowWidth,
                              std::move(onClose), std::move(content));
}

void PreferencesWindow::close() {
    // When `FixedWindow` has no window yet, closing does nothing.
    if (FixedNativeWindow* window = window_.window())
        window->close();
}

WelcomeStepsWindow::WelcomeStepsWindow(DewlightPlatform::Clock& clock, ui::Environment environment)
    : window_(true, true, false, clock, std::move(environment)) {}

FixedNativeWindow* WelcomeStepsWindow::show(const QString& title, std::function<void()> onClose,
                                            FixedWindow::Content content, FixedWindow::Show how) {
    return window_.show(title, M::windowWidth, std::move(onClose), std::move(content), how);
}

FixedNativeWindow* WelcomeStepsWindow::makeWindow(const QString& title,
                                                  std::function<void()> onClose,
                                                  FixedWindow::Content content) {
    return window_.makeWindow(title, M::windowWidth, std::move(onClose), std::move(content));
}

void WelcomeStepsWindow::close() {
    if (FixedNativeWindow* window = window_.window())
        window->close();
}

WelcomeWindow::WelcomeWindow(DewlightPlatform::Clock& clock, ui::Environment environment)
    : clock_(clock), environment_(std::move(environment)) {}

WelcomeWindow::~WelcomeWindow() {
    // If `window_` is already null, deleting it does nothing. Deleting the window also deletes the
    // host and the layout it parents.
    delete window_.data();
}

QWidget* WelcomeWindow::show(const QString& title, std::function<ui::Node()> content) {
    // The window is built only on the first call. Later calls ignore `title` and `content` and
    // bring back the same window and host.
    if (!window_) {
        auto* window = new QWidget(nullptr, Qt::Window);
        // Closing only hides the window, so the next `show` finds the same widget, with its host
        // and state, instead of building a new one.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* host = new ui::Host(
            [content = std::move(content)] { return content ? content() : ui::Node(); },
            environment_, clock_, window);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        // Focus given to the window is passed on to the host.
        window->setFocusProxy(host);
        window->setWindowTitle(title);
        // The content sizes itself: the window takes the content's ideal size.
        window->resize(host->sizeHint());
        window_ = window;
        host_ = host;
    }
    // Only a hidden window is centred; a visible one stays wherever it was moved.
    if (!window_->isVisible())
        center(*window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
    return window_;
}

void WelcomeWindow::close() {
    if (window_)
        window_->close();
}

void WelcomeWindow::setEnvironment(ui::Environment environment) {
    // The environment is stored as well, so that a window built later starts with it. `host_`
    // exists only after the first `show`.
    environment_ = environment;
    if (host_)
        host_->setEnvironment(std::move(environment));
}

} // namespace KestraUI
