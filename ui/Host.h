#pragma once

#include "platform/runtime/Clock.h"
#include "ui/AccessibilityTree.h"
#include "ui/Environment.h"
#include "ui/HostPass.h"
#include "ui/Interaction.h"
#include "ui/Layout.h"
#include "ui/Node.h"

#include <QAccessible>
#include <QHash>
#include <QImage>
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
class TextCache;

// One window's widget: shows a root view, rebuilds it when state changes and routes input to it.
// After each rebuild one pass (ui/HostPass.h) matches the new tree to the previous one by
// identity and lets every node do its own part (handlers, reports, focus stops, shortcuts, line
// edits, dialogs); input goes to the node it concerns (hit test, focused stop, shortcut table).
// The host keeps only what is global to the window: focus, hover, the pointer, the open menu.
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
    // Puts the new layout in place and runs the pass; repaints `changed`, else everything.
    void commit(std::unique_ptr<Layout> next, std::optional<QRegion> changed = std::nullopt);
    // One frame of the running animations: lays out again only for a moving number, and paints
    // only what moved.
    void animationFrame();
    // Asks for `region` to be painted again; within an animation frame it is painted at the
    // frame's end, in the same turn of the event loop.
    void paintAgain(const QRegion& region);
    // Builds the parts of the moving numbers again where they stand and repaints them; false
    // when one is gone from the tree or its size changed.
    bool rebuildMovingNumbers(const std::vector<AnimationStore::Moved>& moved);
    // The numbers that came to rest, built where they stand, and the pass over the tree that
    // waited for them (handlers, focus, accessibility); false where the tree must be laid out
    // again instead.
    bool settleInPlace(const std::vector<AnimationStore::Moved>& moved);
    // What to paint again where the focus indicator moved from `before`.
    QRegion focusIndicatorMoved(const std::optional<QPainterPath>& before) const;
    // Where the moved transitions paint in the tree at `root`: their elements' ink, which
    // holds how far a scale or a bounce takes their content.
    QRegion paintedBy(const Element& root, const std::vector<AnimationStore::Moved>& moved) const;
    // The frame being run moves `painted` by painting alone (frameMovers_), and paints them
    // where they paint (frameMoversRegion_).
    void setFrameMovers(const std::vector<AnimationStore::Moved>& painted);
    // Whether two layouts hold the same elements.
    static bool sameIdentities(const Layout& before, const Layout& after);
    // The transitions that move only pixels: all but the numbers, which change the tree.
    static std::vector<AnimationStore::Moved>
    movedByPainting(const std::vector<AnimationStore::Moved>& moved);
    // The pass over the tree in place, as after a rebuild.
    void match();
    void matchFocus(const HostPass::Keyboard& previous);
    void matchAccessibility();
    void updateHover(std::optional<QPointF> point);
    void moveFocus(const QString& stop, Qt::FocusReason reason);
    void showRecords(bool onScreen, bool closed);
    bool handleShortcut(QKeyEvent* event);
    // Presses the focused control; false when nothing focused can be pressed.
    bool activateFocused();
    void setKeyboardUsed(bool used);
    void scheduleFrame();
    // Paints a frame that moves painted parts (frameMovers_): where they paint, them and what
    // lies over them, over the backdrop of what lies under them, taken on the first such frame;
    // elsewhere (a number that stepped) the whole tree. False, for the caller to paint the whole
    // tree, where it cannot.
    bool paintMoversAlone(QPainter& painter, const QRegion& region);
    // Paints what lies under the frame's movers in `region` and keeps those pixels.
    void takeBackdrop(QPainter& painter, const QRegion& region, const PaintSplit::Movers& movers);
    // Paints what lies under the movers where the backdrop is stale and keeps it; false, with
    // the backdrop dropped, where it cannot.
    bool renewStale(QPainter& painter, const PaintSplit::Movers& movers);
    // The window's image this widget paints into and `rect`'s device pixels in it; none where
    // the widget paints elsewhere or `rect` does not lie on whole pixels.
    struct WindowPixels {
        QImage* image = nullptr;
        QRect pixels;
    };
    std::optional<WindowPixels> windowPixels(QPainter& painter, const QRect& rect);
    // The window's image the painter paints into; none when it paints elsewhere (a grab).
    QImage* windowImage(QPainter& painter);

    // HostServices (ui/HostWidgets.cpp).
    void keepLineEdit(const Element& field, const TextFieldModel& model, HostPass& pass) override;
    void keepDialog(const Element& element, const DialogModel& model, HostPass& pass) override;
    void openMenu(const Element& control, const MenuModel& model) override;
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

    HostPass::Records records_;   // what the nodes keep between passes
    HostPass::Keyboard keyboard_; // focus chain, bindings and shortcuts of the tree in place
    std::map<QString, std::function<void(bool)>> hovered_;
    std::optional<QPointF> pointer_;
    QString focused_;
    QString tabFrom_; // the control last clicked, where Tab goes on while nothing is focused
    std::map<QString, bool> focusSeen_; // by binding node
    QPointer<QMenu> menu_;
    DewlightPlatform::Timer frame_; // armed only while an animation runs
    double lastFrame_ = 0;          // on the animations' clock
    double frameDue_ = 0;           // when frame_ fires, on the animations' clock
    bool framing_ = false;
    QRegion framePainted_; // what the frame being run paints at its end
    // What the frame being painted moves by painting alone (a bounce), when nothing else in the
    // window changes, and where they paint.
    std::vector<QString> frameMovers_;
    QRegion frameMoversRegion_;
    QRegion frameAsked_; // what the frame being painted asked for
    // The window's pixels of what is painted under moving parts (PaintSplit), kept while nothing
    // of it changes: a frame paints only the parts and what lies over them, not the whole tree.
    struct Backdrop {
        std::vector<QString> movers;
        QRect rect;
        QRegion covered; // where the part under them was painted, within `rect`
        double scale = 1;
        QRect pixels;  // `rect` in the window's image
        QImage image;  // none where the parts cannot be painted apart, until a new layout
        QRegion stale; // where a number drew what lies under them anew since
    };
    std::optional<Backdrop> backdrop_;

    // Built when read while no assistive technology listens and none has read an element: it
    // is then told nothing, and the tree would be built on each layout for no one.
    mutable std::vector<AccessibleNode> accessible_;
    mutable bool accessibleStale_ = false;
    mutable QHash<QString, QAccessible::Id> accessibleIds_;
};

} // namespace ui
