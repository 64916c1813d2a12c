#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

class QShortcut;

namespace DewlightPlatform {

// The window that holds the panel's content, sized to it. As a popup (under the tray icon) it is
// frameless, stays on top, takes focus so that keys reach the content, and hides when it loses
// focus to another window or on Escape; its placement says where it goes for each size the
// content asks for, also when that size changes while it is on screen. As a normal window (no
// tray) it has a frame and a title, the window manager places it, and closing it only hides it.
// Either is no taller than its screen's work area: the content gets the height there is.
class PanelWindow final : public QWidget {
    Q_OBJECT
public:
    enum class Style { popup, window };
    // The window's role (WM_WINDOW_ROLE on X11).
    static constexpr const char* role = "panel";

    explicit PanelWindow(const QString& title, QWidget* parent = nullptr);
    ~PanelWindow() override;

    // Takes the content; the previous content is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // A change of style hides the window.
    void setStyle(Style style);
    Style style() const { return style_; }

    // The popup's place and size for the size its content asks for.
    using Placement = std::function<QRect(QSize wanted)>;

    // Shows the window, or raises it when it is shown, and gives it focus. A popup goes where
    // `placement` says, now and after each change of its content's size; a normal window goes
    // where the window manager puts it.
    void present(Placement placement = {});
    // The size the content asks for.
    QSize panelSize();

signals:
    // Each time the window comes on screen.
    void appeared();
    // The popup hid because another window took the focus.
    void dismissedByFocusLoss();

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Whether the focus went to something of the panel's own (its menu, its dialog).
    bool focusStayedWithin() const;
    // Takes the size the content asks for, where the placement (or the screen) allows it.
    void fit();

    Style style_ = Style::popup;
    QShortcut* escape_ = nullptr;
    QPointer<QWidget> content_;
    Placement placement_;
};

} // namespace DewlightPlatform
