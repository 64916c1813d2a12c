#include "platform/tray/PanelWindow.h"

#include "platform/runtime/EventLoop.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace DewlightPlatform {

namespace {
Qt::WindowFlags flagsFor(PanelWindow::Style style) {
    // A tool window keeps the popup out of the task bar and the window switcher.
    return style == PanelWindow::Style::popup
               ? Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
               : Qt::Window;
}
} // namespace

PanelWindow::PanelWindow(const QString& title, QWidget* parent)
    : QWidget(parent, flagsFor(Style::popup)) {
    setWindowTitle(title);
    // Found by this role, not by its title, which must differ from the welcome's for window
    // managers that number equal titles.
    setWindowRole(QString::fromLatin1(role));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window follows its content's size, in both styles, by fit(): the layout only gives
    // the content the window's whole area.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape_->setContext(Qt::WindowShortcut);
    connect(escape_, &QShortcut::activated, this, &QWidget::hide);
}

PanelWindow::~PanelWindow() = default;

void PanelWindow::setContent(QWidget* content) {
    if (content_ == content)
        return;
    delete content_.data();
    content_ = content;
    if (content) {
        layout()->addWidget(content);
        content->show();
    }
    layout()->activate();
    fit();
}

void PanelWindow::setStyle(Style style) {
    if (style_ == style)
        return;
    style_ = style;
    hide();
    placement_ = nullptr;
    // A normal window leaves Escape to its content.
    escape_->setEnabled(style == Style::popup);
    setWindowFlags(flagsFor(style));
    // The new flags make a new X window on the next show, which Qt makes without the role the
    // widget was given; its xcb platform reads the role of a new window from this property.
    if (QWindow* window = windowHandle())
        window->setProperty("_q_xcb_wm_window_role", QByteArray(role));
}

QSize PanelWindow::panelSize() {
    layout()->activate();
    return layout()->sizeHint();
}

void PanelWindow::present(Placement placement) {
    placement_ = style_ == Style::popup ? std::move(placement) : nullptr;
    fit();
    show();
    raise();
    activateWindow();
}

void PanelWindow::fit() {
    const QSize wanted = panelSize();
    if (wanted.isEmpty())
        return;
    if (placement_) {
        // Place and size in one step: a resize alone keeps the top-left corner, and would take
        // a popup above a bottom bar away from it (or over it) each time its height changes.
        // The client area goes there, not the frame: after the window style the frame of the old
        // one would still count, and put a popup that just left a window its title bar lower.
        const QRect target = placement_(wanted);
        if (geometry() != target) {
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            setGeometry(target);
        }
        setFixedSize(target.size());
        return;
    }
    // The window manager keeps a window where it is: only its height is kept within the
    // screen's work area, less the frame once the window has one.
    QSize size = wanted;
    if (const QScreen* shown = screen()) {
        const int frame = frameGeometry().height() - height();
        size.setHeight(
            std::min(size.height(), std::max(1, shown->availableGeometry().height() - frame)));
    }
    setFixedSize(size);
}

bool PanelWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The content asked for another size.
    if (event->type() == QEvent::LayoutRequest)
        fit();
    return handled;
}

void PanelWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A frame, or another screen, leaves a window another height to keep within.
    if (style_ == Style::window && isVisible())
        fit();
}

void PanelWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        emit appeared();
}

void PanelWindow::closeEvent(QCloseEvent* event) {
    // The application lives on in the background; closing only puts the panel away.
    event->ignore();
    hide();
}

void PanelWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || style_ != Style::popup || !isVisible() ||
        isActiveWindow())
        return;
    // Decide on the next turn: the window that takes the focus is known only by then.
    DewlightPlatform::postToNextTurn(this, [this] {
        if (style_ != Style::popup || !isVisible() || isActiveWindow() || focusStayedWithin())
            return;
        hide();
        emit dismissedByFocusLoss();
    });
}

bool PanelWindow::focusStayedWithin() const {
    if (QApplication::activePopupWidget())
        return true;
    for (const QWidget* window = QApplication::activeWindow(); window;
         window = window->parentWidget())
        if (window == this)
            return true;
    return false;
}

} // namespace DewlightPlatform
