/*
 * Connects a Host's virtual element tree to Qt accessibility. A factory, installed once, gives
 * hosts, their tooltips, their choice menus with those menus' entries, and plain top-level widgets
 * their own interfaces; any other object gets nullptr from it. Host and element interfaces keep no
 * copy of the tree: each call looks its node up again by identity through the host, so a rebuild
 * shows at once. Separately, accessibleChanges compares two trees by identity, group and role, and
 * announceAccessibleChange turns each resulting change into a Qt event, sent only when the reader
 * can place it.
 */
#include "ui/HostAccessible.h"

#include "ui/Host.h"
#include "ui/HostWidgets.h"
#include "ui/TreeQuery.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <algorithm>

namespace ui {

namespace {

using Role = AccessibleNode::Role;

// A toggle and a check box share one Qt role; every other role has its own Qt counterpart.
QAccessible::Role qtRole(Role role) {
    switch (role) {
    case Role::button:
        return QAccessible::Button;
    case Role::menuButton:
        return QAccessible::ButtonMenu;
    case Role::toggle: // Qt has no switch role; a two-state check box is what readers know
        return QAccessible::CheckBox;
    case Role::textField:
        return QAccessible::EditableText;
    case Role::heading:
        return QAccessible::Heading;
    case Role::staticText:
        return QAccessible::StaticText;
    case Role::image:
        return QAccessible::Graphic;
    case Role::group:
        return QAccessible::Grouping;
    }
    // Reached only when the role matches none of the cases above; such an element reads as plain
    // text.
    return QAccessible::StaticText;
}

// What the window and the groups in it share: a list of elements as children.
QAccessibleInterface* childOf(const Host* host, const std::vector<AccessibleNode>& nodes,
                              int index) {
    // An index out of range, such as 3 among three nodes, or any negative index, yields no child
    // instead of reading past the vector.
    if (index < 0 || index >= int(nodes.size()))
        return nullptr;
    // The interface comes from the host by identity, not from the node, so it stays the one
    // registered for that element across rebuilds.
    return host->accessibleInterface(nodes[std::size_t(index)].identity);
}

// The match is by pointer, so a child is found only if the host hands back the same interface
// object for an identity as the one the caller holds; the search is linear in the number of
// siblings.
int indexIn(const Host* host, const std::vector<AccessibleNode>& nodes,
            const QAccessibleInterface* child) {
    for (int i = 0; i < int(nodes.size()); ++i)
        if (childOf(host, nodes, i) == child)
            return i;
    // -1 is Qt's answer for "not a child of mine".
    return -1;
}

QAccessibleInterface* childAtPoint(const Host* host, const std::vector<AccessibleNode>& nodes,
                                   int x, int y) {
    // Node frames are in host coordinates, while Qt asks with a screen point.
    const QPoint local = host->mapFromGlobal(QPoint(x, y));
    // The search runs from the last node to the first, so where frames overlap the later node is
    // the one returned.
    for (int i = int(nodes.size()) - 1; i >= 0; --i)
        if (nodes[std::size_t(i)].frame.contains(local))
            return childOf(host, nodes, i);
    return nullptr;
}

// The menu a control of the host opened, while it is on screen.
QMenu* openChoiceMenu(const Host& host) {
    // A menu closed but not yet deleted still comes back from openMenu; its visibility decides
    // whether it counts.
    QMenu* menu = host.openMenu();
    return menu && menu->isVisible() ? menu : nullptr;
}

// What a top-level window is to a reader: a frame, or a dialog when it is one. Qt reads a plain
// widget as a filler, which screen readers do not announce as a window.
QAccessible::Role windowRole(const QWidget& window) {
    // A modal window reads as a dialog even when its window type is not Qt::Dialog.
    return window.windowType() == Qt::Dialog || window.isModal() ? QAccessible::Dialog
                                                                 : QAccessible::Window;
}

// Whether a choice menu opened in `window` is on screen: the keyboard is then in the menu, and
// the window and its content do not claim the focus.
bool menuOpenIn(const QWidget& window) {
    // findChildren searches the whole subtree, so a menu parented to any descendant of the window
    // counts.
    const QList<ChoiceMenu*> menus = window.findChildren<ChoiceMenu*>();
    return std::any_of(menus.begin(), menus.end(),
                       [](const ChoiceMenu* m) { return m->isVisible(); });
}

// Used for plain top-level widgets, so the window reads as a frame or dialog and gives up focus
// while a choice menu is open.
class WindowInterface final : public QAccessibleWidget {
public:
    explicit WindowInterface(QWidget* window) : QAccessibleWidget(window) {}

    QAccessible::Role role() const override { return windowRole(*widget()); }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Qt's own state is kept; only the focus flag is cleared, so the reader follows the menu.
        if (menuOpenIn(*widget()))
            s.focused = false;
        return s;
    }
};

// The host widget's own interface: its children are the top-level elements of its tree, followed
// by the open choice menu when there is one.
class HostInterface final : public QAccessibleWidget {
public:
    // Client is only the starting role; role() below decides what is reported.
    explicit HostInterface(Host* host) : QAccessibleWidget(host, QAccessible::Client) {}

    QAccessible::Role role() const override {
        // A host that is itself a top-level window reads as a frame or dialog rather than as a
        // client area.
        return host()->isWindow() ? windowRole(*host()) : QAccessible::Client;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (menu())
            s.focused = false;
        return s;
    }

    // The elements, and after them the menu a control opened while it is open: Qt lists no
    // popup among the application's windows, so a reader finds it only here.
    int childCount() const override {
        // With four elements and an open menu the count is 5, and the menu sits at index 4.
        return int(host()->accessibleNodes().size()) + (menu() ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override {
        const auto& nodes = host()->accessibleNodes();
        // Only the index one past the last element can be the menu, and only while it is open;
        // every other index goes to the element list.
        if (index == int(nodes.size()) && menu())
            return QAccessible::queryAccessibleInterface(menu());
        return childOf(host(), nodes, index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto& nodes = host()->accessibleNodes();
        // Element interfaces report a null object, so only the menu's own interface can match this
        // test.
        if (child && menu() && child->object() == menu())
            return int(nodes.size());
        return indexIn(host(), nodes, child);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // A popup's geometry is in screen coordinates, as x and y are, so the menu is tested
        // before the elements it may cover.
        if (menu() && menu()->geometry().contains(QPoint(x, y)))
            return QAccessible::queryAccessibleInterface(menu());
        return childAtPoint(host(), host()->accessibleNodes(), x, y);
    }
    QAccessibleInterface* focusChild() const override {
        // While the menu is open the focus is the entry the keys are on, which the menu's
        // interface reports.
        if (menu())
            return QAccessible::queryAccessibleInterface(menu())->focusChild();
        const AccessibleNode* focused = host()->focusedAccessible();
        // The focused node is turned into its registered interface by identity, the same way
        // childOf does it.
        return focused ? host()->accessibleInterface(focused->identity) : nullptr;
    }

private:
    // The factory builds this interface only for a Host, so the widget is that Host.
    Host* host() const { return static_cast<Host*>(widget()); }
    // Looked up on every call and never cached, so a closed menu drops out of the children at
    // once.
    QMenu* menu() const { return openChoiceMenu(*host()); }
};

// Holds just the host and an identity. Every query resolves the node again, so the interface
// follows rebuilds and becomes invalid once the identity leaves the tree or the host is destroyed.
class ElementInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ElementInterface(Host* host, QString identity) : host_(host), identity_(std::move(identity)) {}

    bool isValid() const override { return node() != nullptr; }
    // No QObject backs a virtual element; the host registers the interface itself.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        // Elements live in the host's top-level window, so its native window handle is the one
        // reported.
        return host_ && host_->window() ? host_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const AccessibleNode* n = node();
        // Only a group has children, so for other elements the search runs over an empty list and
        // finds nothing.
        return n ? childAtPoint(host_, n->children, x, y) : nullptr;
    }
    QAccessibleInterface* parent() const override {
        if (!host_)
            return nullptr;
        // The nearest enclosing group is the parent; an element with no group belongs directly to
        // the host.
        if (const AccessibleNode* group = host_->accessibleParent(identity_))
            return host_->accessibleInterface(group->identity);
        return QAccessible::queryAccessibleInterface(host_.data());
    }
    QAccessibleInterface* child(int index) const override {
        const AccessibleNode* n = node();
        return n ? childOf(host_, n->children, index) : nullptr;
    }
    int childCount() const override {
        const AccessibleNode* n = node();
        return n ? int(n->children.size()) : 0;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const AccessibleNode* n = node();
        return n ? indexIn(host_, n->children, child) : -1;
    }

    QString text(QAccessible::Text t) const override {
        const AccessibleNode* n = node();
        if (!n)
            return {};
        switch (t) {
        case QAccessible::Name:
            return n->label;
        case QAccessible::Value:
            return n->value;
        case QAccessible::Description:
            // The description carries the value followed by the hint, so readers that ignore Value
            // still speak it.
            return accessibleDescription(*n);
        default:
            return {};
        }
    }
    // Elements are read-only to assistive technology; their text changes only through a rebuild.
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const AccessibleNode* n = node();
        if (!n)
            return {};
        // The frame is rounded outward: (10.4, 5.6, 20×10) becomes (10, 5, 21×11), so the whole
        // element stays covered.
        const QRect local = n->frame.toAlignedRect();
        // host_ is non-null here because a node was found through it.
        return QRect(host_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override {
        const AccessibleNode* n = node();
        return n ? qtRole(n->role) : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        const AccessibleNode* n = node();
        if (!n) {
            // An element that has left the tree reports only invalid, with no other state.
            s.invalid = true;
            return s;
        }
        s.disabled = n->disabled;
        s.selected = n->selected;
        s.selectable = n->selected;
        // checked is optional; only an element that has a value reports itself as checkable, and a
        // false value reads as unchecked rather than as missing.
        if (n->checked) {
            s.checkable = true;
            s.checked = *n->checked;
        }
        // Only enabled controls claim to be focusable.
        if (n->isControl() && !n->disabled)
            s.focusable = true;
        // While its menu is open the keyboard is in the menu.
        s.focused = !openChoiceMenu(*host_) && standsForFocus(*n, host_->focusedIdentity());
        if (n->role == Role::menuButton)
            s.hasPopup = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The action interface is the only extra one offered; every other kind is refused.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        const AccessibleNode* n = node();
        // An element with no action identity, or a disabled one, offers no action at all.
        if (!n || n->actionIdentity.isEmpty() || n->disabled)
            return {};
        // A toggle offers Qt's toggle action and everything else offers press, so each element has
        // at most one action.
        if (n->role == Role::toggle)
            return {toggleAction()};
        return {pressAction()};
    }
    void doAction(const QString& name) override {
        const AccessibleNode* n = node();
        // The requested name is checked against what is offered now, so a stale or disabled
        // request does nothing. Activation goes by the action identity, not the element's own
        // identity.
        if (n && actionNames().contains(name))
            host_->activate(n->actionIdentity);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // A null host_ means the host was destroyed, and every call then behaves as for an element
    // that has left.
    const AccessibleNode* node() const {
        return host_ ? host_->accessibleNode(identity_) : nullptr;
    }

    // QPointer turns null when the host is destroyed, which the checks above rely on.
    QPointer<Host> host_;
    QString identity_;
};

// Read as a tooltip, as Qt's own are: its text is its name.
class ToolTipInterface final : public QAccessibleWidget {
public:
    // Qt's tooltip role, with the name taken from the label text below.
    explicit ToolTipInterface(ToolTipWindow* tip) : QAccessibleWidget(tip, QAccessible::ToolTip) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return static_cast<const ToolTipWindow*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

// A choice menu reads as a menu inside the window whose control opened it, its entries as its
// items: Qt's own reading of a popup hangs it under the application, which lists no popup.
class ChoiceMenuInterface final : public QAccessibleWidget {
public:
    explicit ChoiceMenuInterface(ChoiceMenu* menu)
        : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    QAccessibleInterface* parent() const override {
        // The menu is created with the host as its parent, so its parent interface is the host's
        // and the reader finds it inside that window.
        QWidget* host = widget()->parentWidget();
        return host ? QAccessible::queryAccessibleInterface(host) : QAccessibleWidget::parent();
    }
    // Each action of the menu is one child, in menu order.
    int childCount() const override { return int(widget()->actions().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAction*> actions = widget()->actions();
        return index >= 0 && index < actions.size()
                   ? QAccessible::queryAccessibleInterface(actions[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // A child that is not a QAction, or that belongs to another menu, yields -1 from indexOf.
        return child ? int(widget()->actions().indexOf(qobject_cast<QAction*>(child->object())))
                     : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const auto* menu = static_cast<const QMenu*>(widget());
        // actionAt works in the menu's own coordinates, so the screen point is mapped into them
        // first.
        QAction* action = menu->actionAt(menu->mapFromGlobal(QPoint(x, y)));
        return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        // The active action is the entry under the keys or the pointer.
        QAction* active = static_cast<const QMenu*>(widget())->activeAction();
        return active ? QAccessible::queryAccessibleInterface(active) : nullptr;
    }
};

// One entry of a choice menu: a menu item, checked when it is the current choice, focused while
// the keys are on it; pressing it picks it.
class ChoiceItemInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ChoiceItemInterface(ChoiceMenu* menu, QAction* action) : menu_(menu), action_(action) {}

    // Either the menu or the action may be deleted while a reader still holds this interface.
    bool isValid() const override { return menu_ && action_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return menu_ ? QAccessible::queryAccessibleInterface(menu_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && action_ ? action_->text() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        // actionGeometry is relative to the menu, so its corner is mapped to the screen.
        const QRect local = menu_->actionGeometry(action_);
        return QRect(menu_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // A closed menu that still exists marks its entries invisible.
        s.invisible = !menu_->isVisible();
        s.disabled = !action_->isEnabled();
        s.focusable = true;
        // Focus follows the menu's active action, not keyboard focus.
        s.focused = menu_->activeAction() == action_;
        s.checkable = action_->isCheckable();
        s.checked = action_->isChecked();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        // Only an enabled entry of a live menu can be pressed.
        return isValid() && action_->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        if (!actionNames().contains(name))
            return;
        // As a click on the entry: it is picked and the menu closes.
        const QPointer<ChoiceMenu> menu = menu_;
        action_->trigger();
        if (menu)
            menu->close();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<ChoiceMenu> menu_;
    QPointer<QAction> action_;
};

// The order of the casts matters. Hosts, tooltips and choice menus are matched before the
// plain-widget case, and an action counts only when its parent is a ChoiceMenu, so actions of
// other menus keep Qt's reading.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (auto* host = qobject_cast<Host*>(object))
        return new HostInterface(host);
    if (auto* tip = qobject_cast<ToolTipWindow*>(object))
        return new ToolTipInterface(tip);
    if (auto* menu = qobject_cast<ChoiceMenu*>(object))
        return new ChoiceMenuInterface(menu);
    if (auto* action = qobject_cast<QAction*>(object))
        if (auto* menu = qobject_cast<ChoiceMenu*>(action->parent()))
            return new ChoiceItemInterface(menu, action);
    // Asked last for the plain widget, after every class of Qt's own or ours above it.
    if (className == QLatin1String("QWidget") && object->isWidgetType())
        if (auto* window = static_cast<QWidget*>(object); window->isWindow())
            return new WindowInterface(window);
    // nullptr leaves the object to Qt's other factories.
    return nullptr;
}

} // namespace

void installHostAccessibleFactory() {
    // A function-local static is initialised once, even with concurrent callers, so repeated calls
    // never install the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

QAccessibleInterface* makeElementAccessible(Host* host, const QString& identity) {
    // Ownership passes to the caller, which registers the interface.
    return new ElementInterface(host, identity);
}

bool standsForFocus(const AccessibleNode& node, const QString& focused) {
    // An empty focus identity never matches. A group can match only through the first test, never
    // by holding the focus.
    return !focused.isEmpty() && (isWithin(node.identity, focused) ||
                                  (node.role != Role::group && isWithin(focused, node.identity)));
}

// Qt's AT-SPI bridge hands a value on only through the numeric value interface, so the time of a
// choice menu or the grouped entries of a row would never be heard: the description, which
// screen readers speak after the name and the role, carries the value ahead of the hint.
QString accessibleDescription(const AccessibleNode& node) {
    // Value "9:30" and hint "Double-click to change" give "9:30, Double-click to change". An empty
    // part is skipped, and when both are empty the result is the empty string.
    QStringList parts;
    for (const QString* part : {&node.value, &node.hint})
        if (!part->isEmpty())
            parts << *part;
    return parts.join(QStringLiteral(", "));
}

namespace {

// Where an element stands: the element and the group holding it (empty: the window).
struct Placed {
    // Points into the vector that was scanned, so it is valid only while that vector lives.
    const AccessibleNode* node = nullptr;
    QString group;
};

// Recurses depth-first, recording each node with the identity of the group that holds it. With
// duplicate identities, insert keeps the last one met.
void place(const std::vector<AccessibleNode>& nodes, const QString& group,
           QHash<QString, Placed>& into) {
    for (const AccessibleNode& node : nodes) {
        into.insert(node.identity, {&node, group});
        place(node.children, node.identity, into);
    }
}

QHash<QString, Placed> placed(const std::vector<AccessibleNode>& nodes) {
    QHash<QString, Placed> all;
    place(nodes, {}, all);
    return all;
}

using Kind = AccessibleChange::Kind;

// Calls `visit` for each element in reading order; one it answers false for is not entered.
void walk(const std::vector<AccessibleNode>& nodes,
          const std::function<bool(const AccessibleNode&)>& visit) {
    // Children are visited only after their parent returns true, so skipping a node skips its
    // whole subtree.
    for (const AccessibleNode& node : nodes)
        if (visit(node))
            walk(node.children, visit);
}

} // namespace

std::vector<AccessibleChange> accessibleChanges(const std::vector<AccessibleNode>& before,
                                                const std::vector<AccessibleNode>& after) {
    const QHash<QString, Placed> was = placed(before);
    const QHash<QString, Placed> now = placed(after);
    // An identity counts as the same element only when it exists in both trees with the same group
    // and role. An element moved into another group therefore comes out as removed and created.
    const auto stayed = [&](const QString& identity) {
        const auto old = was.constFind(identity);
        const auto fresh = now.constFind(identity);
        return old != was.constEnd() && fresh != now.constEnd() && old->group == fresh->group &&
               old->node->role == fresh->node->role;
    };
    std::vector<AccessibleChange> changes;
    // The first element that went is reported and its subtree skipped, since what it holds goes
    // with it; elements that stayed are entered to look for removals below them.
    walk(before, [&](const AccessibleNode& node) {
        if (stayed(node.identity))
            return true;
        changes.push_back({node.identity, Kind::removed});
        return false;
    });
    // New elements are handled like removed ones, reported only at their outermost level. Elements
    // that stayed are compared field by field and then entered.
    walk(after, [&](const AccessibleNode& node) {
        if (!stayed(node.identity)) {
            changes.push_back({node.identity, Kind::created});
            return false;
        }
        // Present in the old tree, since stayed() just checked it.
        const AccessibleNode& old = *was.value(node.identity).node;
        const auto changed = [&](bool differs, Kind kind) {
            if (differs)
                changes.push_back({node.identity, kind});
        };
        changed(old.label != node.label, Kind::name);
        changed(accessibleDescription(old) != accessibleDescription(node), Kind::description);
        // A missing checked value compares as false, so gaining or losing an unchecked state is no
        // change.
        changed(old.checked.value_or(false) != node.checked.value_or(false), Kind::checked);
        // A change of disabled is reported as the enabled kind.
        changed(old.disabled != node.disabled, Kind::enabled);
        changed(old.selected != node.selected, Kind::selected);
        return true;
    });
    return changes;
}

void announceAccessibleChange(Host& host, const AccessibleChange& change,
                              const std::function<bool(const QString&)>& known) {
    // The node is looked up in the host's current tree. For a removal it is found only while the
    // old tree is still in place, as the header requires.
    const AccessibleNode* node = host.accessibleNode(change.identity);
    // A text field is Qt's own widget, which tells of itself.
    if (!node || node->role == Role::textField)
        return;
    if (change.kind == Kind::created) {
        // An element with no group sits in the window, which a reader always can know, so it is
        // announced.
        const AccessibleNode* group = host.accessibleParent(change.identity);
        if (group && !known(group->identity))
            return; // a reader that never read the group learns its elements when it does
    } else if (!known(change.identity)) {
        return; // read fresh when asked for
    }
    QAccessibleInterface* element = host.accessibleInterface(change.identity);
    // Without a registered interface there is nothing to point an event at.
    if (!element)
        return;
    const auto tell = [&](QAccessible::Event type) {
        QAccessibleEvent event(element, type);
        QAccessible::updateAccessibility(&event);
    };
    // A state-change event carries the set of states that changed, not their new values; the
    // reader asks the element for those.
    const auto tellState = [&](auto mark) {
        QAccessible::State states;
        mark(states);
        QAccessibleStateChangeEvent event(element, states);
        QAccessible::updateAccessibility(&event);
    };
    switch (change.kind) {
    case Kind::created:
        return tell(QAccessible::ObjectCreated);
    case Kind::removed:
        return tell(QAccessible::ObjectDestroyed);
    case Kind::name:
        return tell(QAccessible::NameChanged);
    case Kind::description:
        return tell(QAccessible::DescriptionChanged);
    case Kind::checked:
        // Marks only that checked changed; the new value comes from state().
        return tellState([](QAccessible::State& s) { s.checked = true; });
    case Kind::enabled:
        // Marks that disabled changed, whichever way it went.
        return tellState([](QAccessible::State& s) { s.disabled = true; });
    case Kind::selected:
        // A change of selection goes out as Qt's Selection event, not as a state change.
        return tell(QAccessible::Selection);
    }
}

} // namespace ui
