#pragma once

#include "platform/runtime/Clock.h"
#include "ui/AccessibilityTree.h"
#include "ui/Environment.h"
#include "ui/FramePainter.h"
#include "ui/HostPass.h"
#include "ui/Interaction.h"
#include "ui/Layout.h"
#include "ui/Node.h"

#include <QAccessible>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace ui {

class ConfirmationWindow;
class HostContext;
class ToolTipWindow;
class TextCache;

// One window's widget: shows a root view, rebuilds it when state changes and routes input to it.
// After each rebuild one pass (ui/HostPass.h) matches the new tree to the previous one by
// identity and lets every node do its own part (handlers, reports, focus stops, shortcuts, line
// edits, dialogs); input goes to the node it concerns (hit test, focused stop, shortcut table).
// The host dispatches input and keeps focus, hover, the pointer, the open menu, the pass and
// what assistive technology reads. A change of the tree repaints the whole window; the frames
// of its animations come from its FramePainter (ui/FramePainter.h) and paint where the moving
// parts may draw (their ink, ui/Ink.h), the rest of the tree being as it was.
// Everything runs on the main thread.
class Host : public QWidget, private HostServices {
    Q_OBJECT

public:
    using View = std::function<Node()>;

    // `clock` times the animations and their frames, and outlives the host: the run's one
    // clock, never one of the window's own.
    Host(View view, Environment environment, DewlightPlatform::Clock& clock,
         QWidget* parent = nullptr);
    ~Host() override;

    void setEnvironment(Environment environment);
    const Environment& environment() const { return environment_; }
    // The clock it was given; the dialogs it opens run on it too.
    DewlightPlatform::Clock& clock() const { return clock_; }

    // Rebuilds on the next turn of the event loop; many calls in one turn cost one rebuild.
    void invalidate();
    // Rebuilds now: asks the view for a new tree, lays it out and runs the handlers.
    void rebuild();
    // The content's size for a proposed width (none: its ideal width).
    QSizeF idealSize(std::optional<double> width) const;
    QSize sizeHint() const override;

    const Layout* layout() const { return layout_.get(); }
    // The elements assistive technology reads, outermost first; a group holds its own.
    const std::vector<AccessibleNode>& accessibleNodes() const;
    // The element standing for `identity` at any depth, or none.
    const AccessibleNode* accessibleNode(const QString& identity) const;
    // The group that holds the element; none when the window holds it directly.
    const AccessibleNode* accessibleParent(const QString& identity) const;
    // The innermost element standing for the focused control; none without focus.
    const AccessibleNode* focusedAccessible() const;
    // The focus stop that has keyboard focus; empty when none.
    const QString& focusedIdentity() const { return focused_; }
    bool keyboardUsed() const { return keyboardUsed_; }
    // The outline the window draws around the focused control while the keyboard is in use;
    // none when nothing shows focus or the control's subtree draws its own ring.
    std::optional<QPainterPath> focusIndicator() const;

    // Performs the action of the element (press, toggle, open its menu) if it is enabled.
    bool activate(const QString& identity);
    // Ends the editing of a text field; false when none was being edited.
    bool endEditing();
    // The menu a control opened, while it is open.
    QMenu* openMenu() const { return menu_; }
    // A confirmation dialog the tree presents, while one is open.
    ConfirmationWindow* openDialog() const;
    QLineEdit* lineEdit(const QString& identity) const;
    // The tooltip, while one shows.
    ToolTipWindow* toolTip() const;

    // The accessibility bridge's interface for an element of the tree, made on first use.
    QAccessibleInterface* accessibleInterface(const QString& identity) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Environment passEnvironment() const;
    ProposedSize proposal() const;
    void relayout();
    // Puts the new layout in place, runs the pass and repaints the window.
    void commit(std::unique_ptr<Layout> next);
    // Brings the tree up to an animation frame: lays out again what a moving number changes
    // (transitions of opacity, scale and bounce change only pixels). Answers where the moved
    // parts may paint, before and after, for the frame to paint; the whole window when the
    // tree was laid out again.
    QRegion animationFrame(const std::vector<AnimationStore::Moved>& moved);
    // Builds the parts of the moving numbers again where they stand, adding where each may
    // paint, before and after, to `changed`; false when one is gone from the tree or its size
    // changed.
    bool rebuildMovingNumbers(const std::vector<AnimationStore::Moved>& moved, QRegion& changed);
    // Where the element standing for `identity` may paint in the tree in place.
    QRegion inkOf(const QString& identity) const;
    // Asks for the whole window to be painted again; within an animation frame the frame's own
    // paint does it, in the same turn of the event loop.
    void paintAgain();
    // Whether two layouts hold the same elements.
    static bool sameIdentities(const Layout& before, const Layout& after);
    // The pass over the tree in place, as after a rebuild.
    void match();
    void matchFocus(const HostPass::Keyboard& previous);
    void matchAccessibility();
    void updateHover(std::optional<QPointF> point);
    void moveFocus(const QString& stop, Qt::FocusReason reason);
    // Scrolls the views around a focus the keyboard or the view just moved until it shows;
    // true when that laid the tree out again.
    bool revealFocus();
    void showRecords(bool onScreen, bool closed);
    bool handleShortcut(QKeyEvent* event);
    // Presses the focused control; false when nothing focused can be pressed.
    bool activateFocused();
    void setKeyboardUsed(bool used);

    // HostServices (ui/HostWidgets.cpp).
    void keepLineEdit(const Element& field, const TextFieldModel& model, HostPass& pass) override;
    void keepDialog(const Element& element, const DialogModel& model, HostPass& pass) override;
    void openMenu(const Element& control, const MenuModel& model) override;
    // Shows the tooltip of `target` near the pointer at `globalPos`, until the pointer leaves
    // the target, a key or a button is pressed, the window hides or a reader's time is up.
    void showToolTip(const Element& target, QPoint globalPos);
    void hideToolTip();
    // The line edit of the text field standing for the focus stop; none when it is no field.
    QLineEdit* lineEditOfStop(const QString& stop) const;
    QLineEdit* focusedLineEdit() const;

    DewlightPlatform::Clock& clock_;
    View view_;
    Environment environment_;
    std::shared_ptr<HostContext> context_;
    std::shared_ptr<TextCache> textCache_;
    Node node_;
    std::unique_ptr<Layout> layout_;
    bool rebuildPending_ = false;
    bool onScreen_ = false;
    bool keyboardUsed_ = false;
    bool revealPending_ = false; // the focus moved and is yet to be scrolled into view

    HostPass::Records records_;   // what the nodes keep between passes
    HostPass::Keyboard keyboard_; // focus chain, bindings and shortcuts of the tree in place
    std::map<QString, std::function<void(bool)>> hovered_;
    std::optional<QPointF> pointer_;
    QString focused_;
    QString tabFrom_; // the control last clicked, where Tab goes on while nothing is focused
    std::map<QString, bool> focusSeen_; // by binding node
    QPointer<QMenu> menu_;
    QPointer<ToolTipWindow> toolTip_;
    QRectF toolTipArea_; // the frame of the element whose tooltip shows
    DewlightPlatform::Timer toolTipTimer_;
    FramePainter frames_; // the animations' frames

    // Built when read while no assistive technology listens and none has read an element: it
    // is then told nothing, and the tree would be built on each layout for no one.
    mutable std::vector<AccessibleNode> accessible_;
    mutable bool accessibleStale_ = true; // a new window's elements come with it, untold
    mutable QHash<QString, QAccessible::Id> accessibleIds_;
};

} // namespace ui
