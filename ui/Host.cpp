#include "ui/Host.h"

#include "platform/runtime/EventLoop.h"
#include "ui/Controls.h"
#include "ui/HostAccessible.h"
#include "ui/HostContext.h"
#include "ui/HostWidgets.h"
#include "ui/Ink.h"
#include "ui/NodeImpl.h"
#include "ui/TextCache.h"
#include "ui/TreeQuery.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QSet>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// A wheel notch (120 units) scrolls three lines of 20 pixels, as Qt's own scroll areas do.
constexpr double wheelPixelsPerNotch = 60;
bool enabled(const Element& element) {
    return element.env().enabled;
}

bool isActionable(const Element& element) {
    return element.node->isActionable() && enabled(element);
}

} // namespace

Host::Host(View view, Environment environment, DewlightPlatform::Clock& clock, QWidget* parent)
    : QWidget(parent), clock_(clock), view_(std::move(view)), environment_(std::move(environment)),
      context_(std::make_shared<HostContext>([this] { invalidate(); }, clock_)),
      textCache_(std::make_shared<TextCache>()),
      frames_(*this, clock_, context_->animations(),
              [this](const std::vector<AnimationStore::Moved>& moved) {
                  return animationFrame(moved);
              }) {
    installHostAccessibleFactory();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    rebuild();
}

Host::~Host() {
    context_->detach();
    if (menu_)
        delete menu_.data();
    records_.clear(); // while the widget they belong to is whole
    for (QAccessible::Id id : std::as_const(accessibleIds_))
        QAccessible::deleteAccessibleInterface(id);
}

void Host::setEnvironment(Environment environment) {
    environment_ = std::move(environment);
    // A tooltip on screen was drawn in the old scheme and words: the next one is in the new.
    hideToolTip();
    rebuild();
}

void Host::invalidate() {
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    DewlightPlatform::postToNextTurn(this, [this] {
        if (rebuildPending_)
            rebuild();
    });
}

void Host::rebuild() {
    rebuildPending_ = false;
    node_ = view_();
    relayout();
}

Environment Host::passEnvironment() const {
    Environment env = environment_;
    env.host = context_;
    env.textCache = textCache_;
    env.keyboardUsed = keyboardUsed_;
    return env;
}

ProposedSize Host::proposal() const {
    return {width() > 0 ? std::optional<double>(width()) : std::nullopt,
            height() > 0 ? std::optional<double>(height()) : std::nullopt};
}

QSizeF Host::idealSize(std::optional<double> width) const {
    // The tree in place was built from this view and environment: measured for another offer it
    // costs no build, and asks no moving number for a value that would then not be painted.
    if (layout_)
        return layout_->root().measure(ProposedSize{width, std::nullopt}).size;
    return Layout(node_, passEnvironment(), ProposedSize{width, std::nullopt}).size();
}

QSize Host::sizeHint() const {
    const QSizeF ideal = idealSize(std::nullopt);
    return {int(std::ceil(ideal.width())), int(std::ceil(ideal.height()))};
}

void Host::relayout() {
    context_->beginPass();
    commit(std::make_unique<Layout>(node_, passEnvironment(), proposal()));
}

void Host::commit(std::unique_ptr<Layout> next) {
    layout_ = std::move(next);
    // Looked up along the identity's path: a set of every identity in the tree cost more than
    // the few identities that keep state.
    context_->endPass([&](const QString& identity) {
        return findIdentity(layout_->root(), identity) != nullptr;
    });
    match();
    if (revealFocus())
        return; // laid out and committed again
    updateHover(pointer_);
    paintAgain();
    frames_.schedule();
}

bool Host::sameIdentities(const Layout& before, const Layout& after) {
    QSet<QString> identities;
    visit(before.root(), [&](const Element& e) { identities.insert(e.identity); });
    qsizetype seen = 0;
    bool same = true;
    visit(after.root(), [&](const Element& e) {
        same = same && identities.contains(e.identity);
        ++seen;
    });
    return same && seen == identities.size();
}

QRegion Host::inkOf(const QString& identity) const {
    const std::optional<QRectF> ink = inkInTree(layout_->root(), identity);
    return ink ? QRegion(ink->toAlignedRect()) : QRegion();
}

bool Host::rebuildMovingNumbers(const std::vector<AnimationStore::Moved>& moved, QRegion& changed) {
    std::vector<QString> numbers;
    for (const AnimationStore::Moved& m : moved)
        if (m.channel == AnimationStore::Channel::number)
            numbers.push_back(m.identity);
    // An outer number's part holds an inner one's: building the outer builds both.
    std::sort(numbers.begin(), numbers.end(),
              [](const QString& a, const QString& b) { return a.size() < b.size(); });
    std::vector<QString> built;
    for (const QString& identity : numbers) {
        if (std::any_of(built.begin(), built.end(),
                        [&](const QString& outer) { return isWithin(identity, outer); }))
            continue;
        changed |= inkOf(identity);
        if (!layout_->rebuildInPlace(identity))
            return false;
        changed |= inkOf(identity);
        built.push_back(identity);
    }
    return true;
}

QRegion Host::animationFrame(const std::vector<AnimationStore::Moved>& moved) {
    // Opacity, scale and bounce move only pixels: the tree stays as it is, and only where they
    // take what they move is painted again.
    QRegion changed;
    for (const AnimationStore::Moved& m : moved)
        if (m.channel != AnimationStore::Channel::number)
            changed |= inkOf(m.identity);
    if (std::none_of(moved.begin(), moved.end(), [](const AnimationStore::Moved& m) {
            return m.channel == AnimationStore::Channel::number;
        }))
        return changed;
    // A number changes what its builder makes. While numbers move, the pass over the tree
    // (handlers, focus, accessibility) waits for them to come to rest, unless the tree's
    // elements changed: the values on the way were never the state's.
    const bool resting = !context_->animations().layoutRunning();
    if (rebuildMovingNumbers(moved, changed)) {
        // Only the numbers' own parts were built again, where they stand: the rest of the tree
        // draws as it did. The focus indicator is the window's own drawing over it.
        if (resting) {
            const std::optional<QPainterPath> indicator = focusIndicator();
            match();
            if (revealFocus())
                return QRegion(rect());
            updateHover(pointer_);
            if (focusIndicator() != indicator)
                return QRegion(rect());
        }
        return changed;
    }
    // One is gone, or its size changed: the whole tree is laid out again.
    context_->beginPass();
    auto next = std::make_unique<Layout>(node_, passEnvironment(), proposal());
    if (resting || !sameIdentities(*layout_, *next))
        commit(std::move(next));
    else
        layout_ = std::move(next);
    return QRegion(rect());
}

void Host::paintAgain() {
    if (!frames_.framing())
        update();
}

void Host::match() {
    HostPass pass(*this, onScreen_, std::move(records_));
    pass.run(layout_->root());
    records_ = pass.takeRecords();
    const HostPass::Keyboard previous = std::exchange(keyboard_, pass.takeKeyboard());
    pass.runHandlers();
    matchAccessibility();
    matchFocus(previous);
}

void Host::showRecords(bool onScreen, bool closed) {
    std::vector<std::function<void()>> calls;
    for (const auto& [key, record] : records_)
        if (std::function<void()> call = record->shown(onScreen, closed))
            calls.push_back(std::move(call));
    for (const auto& call : calls)
        call();
}

void Host::matchFocus(const HostPass::Keyboard& previous) {
    // Focus leaves a stop that left the tree or was disabled. A keyboard user is not left
    // without focus (the next Tab would start over): it goes to the first control, as on a page
    // that the key just changed.
    std::optional<QString> refocus;
    if (!focused_.isEmpty() && std::find(keyboard_.chain.begin(), keyboard_.chain.end(),
                                         focused_) == keyboard_.chain.end()) {
        const QString gone = std::exchange(focused_, QString());
        for (const HostPass::FocusBindingEntry& entry : previous.bindings)
            if (entry.stop == gone)
                entry.focus.set(false);
        if (keyboardUsed_ && !keyboard_.chain.empty())
            refocus = keyboard_.chain.front();
    }

    // A binding the view changed since the host last saw it moves the focus.
    std::optional<QString> request;
    bool release = false;
    std::map<QString, bool> seen;
    for (const HostPass::FocusBindingEntry& entry : keyboard_.bindings) {
        const bool wanted = entry.focus.get();
        const bool actual = entry.stop == focused_;
        const auto before = focusSeen_.find(entry.binding);
        const bool changedByView = before == focusSeen_.end() ? wanted : wanted != before->second;
        if (changedByView && wanted && !actual && !request)
            request = entry.stop;
        else if (changedByView && !wanted && actual)
            release = true;
        else if (wanted != actual)
            entry.focus.set(actual);
        seen[entry.binding] = actual;
    }
    focusSeen_ = std::move(seen);
    if (request)
        moveFocus(*request, Qt::OtherFocusReason);
    else if (release)
        moveFocus(QString(), Qt::OtherFocusReason);
    else if (refocus)
        moveFocus(*refocus, Qt::TabFocusReason);
}

void Host::moveFocus(const QString& stop, Qt::FocusReason reason) {
    if (stop == focused_)
        return;
    const QString old = focused_;
    focused_ = stop;
    // A clicked control is where the pointer is; one reached otherwise may lie out of view.
    revealPending_ = !stop.isEmpty() && reason != Qt::MouseFocusReason;
    for (const HostPass::FocusBindingEntry& entry : keyboard_.bindings)
        if (entry.stop == old) {
            focusSeen_[entry.binding] = false;
            entry.focus.set(false);
        }
    for (const HostPass::FocusBindingEntry& entry : keyboard_.bindings)
        if (entry.stop == stop) {
            focusSeen_[entry.binding] = true;
            entry.focus.set(true);
        }
    // A text field takes the keyboard itself; everything else is the host's.
    if (QLineEdit* edit = lineEditOfStop(stop))
        edit->setFocus(reason);
    else if (!stop.isEmpty() || (focusWidget() && focusWidget() != this))
        setFocus(reason);
    if (QAccessible::isActive() && !stop.isEmpty())
        if (const AccessibleNode* node = focusedAccessible())
            if (QAccessibleInterface* child = accessibleInterface(node->identity)) {
                QAccessibleEvent focus(child, QAccessible::Focus);
                QAccessible::updateAccessibility(&focus);
            }
    paintAgain();
}

bool Host::revealFocus() {
    if (!std::exchange(revealPending_, false))
        return false;
    bool laidOut = false;
    // Each round brings one view to it, the innermost first: an outer view then sees where the
    // inner one put the control. The rounds are bounded, whatever the views answer.
    for (int round = 0; round < 8 && !focused_.isEmpty(); ++round) {
        const Element* stop = findIdentity(layout_->root(), focused_);
        if (!stop)
            break;
        // The indicator drawn around it shows too, with a little of what surrounds it.
        const double margin = focusIndicatorOutset + focusIndicatorLineWidth + focusRevealMargin;
        const QRectF area = stop->frame.adjusted(-margin, -margin, margin, margin);
        std::vector<const Element*> views;
        visit(layout_->root(), [&](const Element& e) {
            if (e.node->get<Scrolling>() && isWithin(focused_, e.identity))
                views.push_back(&e);
        });
        if (std::none_of(views.rbegin(), views.rend(),
                         [&](const Element* view) { return view->node->reveal(*view, area); }))
            break;
        relayout();
        laidOut = true;
    }
    return laidOut;
}

const std::vector<AccessibleNode>& Host::accessibleNodes() const {
    if (accessibleStale_) {
        accessible_ = accessibilityTree(layout_->root());
        accessibleStale_ = false;
    }
    return accessible_;
}

void Host::matchAccessibility() {
    if (!QAccessible::isActive() && accessibleIds_.isEmpty()) {
        accessibleStale_ = true;
        return;
    }
    std::vector<AccessibleNode> next = accessibilityTree(layout_->root());
    // A tree left stale was read by no one: there is nothing to tell of it.
    const std::vector<AccessibleChange> changes =
        accessibleStale_ ? std::vector<AccessibleChange>() : accessibleChanges(accessible_, next);
    const bool telling = QAccessible::isActive();
    const auto known = [this](const QString& identity) {
        return accessibleIds_.contains(identity);
    };
    // What went is told while the tree in place still answers for it (its group, its place).
    if (telling)
        for (const AccessibleChange& change : changes)
            if (change.kind == AccessibleChange::Kind::removed)
                announceAccessibleChange(*this, change, known);
    accessible_ = std::move(next);
    accessibleStale_ = false;
    QSet<QString> present;
    firstAccessible(accessible_, [&](const AccessibleNode& node) {
        present.insert(node.identity);
        return false;
    });
    for (auto it = accessibleIds_.begin(); it != accessibleIds_.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        QAccessible::deleteAccessibleInterface(it.value());
        it = accessibleIds_.erase(it);
    }
    if (telling)
        for (const AccessibleChange& change : changes)
            if (change.kind != AccessibleChange::Kind::removed)
                announceAccessibleChange(*this, change, known);
}

const AccessibleNode* Host::accessibleNode(const QString& identity) const {
    return findAccessible(accessibleNodes(), identity);
}

const AccessibleNode* Host::accessibleParent(const QString& identity) const {
    return firstAccessible(accessibleNodes(), [&](const AccessibleNode& n) {
        return std::any_of(n.children.begin(), n.children.end(),
                           [&](const AccessibleNode& child) { return child.identity == identity; });
    });
}

const AccessibleNode* Host::focusedAccessible() const {
    if (focused_.isEmpty())
        return nullptr;
    return firstAccessible(accessibleNodes(), [&](const AccessibleNode& n) {
        return n.role != AccessibleNode::Role::group && standsForFocus(n, focused_);
    });
}

QAccessibleInterface* Host::accessibleInterface(const QString& identity) const {
    const AccessibleNode* node = accessibleNode(identity);
    if (!node)
        return nullptr;
    if (node->role == AccessibleNode::Role::textField)
        if (QLineEdit* edit = lineEdit(identity))
            return QAccessible::queryAccessibleInterface(edit);
    if (const auto id = accessibleIds_.constFind(identity); id != accessibleIds_.constEnd())
        return QAccessible::accessibleInterface(*id);
    QAccessibleInterface* element = makeElementAccessible(const_cast<Host*>(this), identity);
    accessibleIds_.insert(identity, QAccessible::registerAccessibleInterface(element));
    return element;
}

void Host::updateHover(std::optional<QPointF> point) {
    std::map<QString, std::function<void(bool)>> now;
    if (point)
        for (const Element* e : hitAll(layout_->root(), *point, [](const Element& e) {
                 return e.node->get<HoverAction>() != nullptr;
             }))
            now.emplace(e->identity, e->node->get<HoverAction>()->changed);
    std::vector<std::function<void()>> calls;
    // Bindings are captured by an initializer: clang before 16 cannot capture them by name.
    for (const auto& [identity, action] : hovered_)
        if (!now.contains(identity) && findIdentity(layout_->root(), identity))
            calls.emplace_back([action = action] { action(false); });
    for (const auto& [identity, action] : now)
        if (!hovered_.contains(identity))
            calls.emplace_back([action = action] { action(true); });
    hovered_ = std::move(now);
    for (const auto& call : calls)
        call();
}

bool Host::activate(const QString& identity) {
    const Element* element = findIdentity(layout_->root(), identity);
    if (!element || !isActionable(*element))
        return false;
    return element->node->activate(*element, *this);
}

bool Host::endEditing() {
    if (!focusedLineEdit())
        return false;
    moveFocus(QString(), Qt::OtherFocusReason);
    setFocus(Qt::OtherFocusReason);
    return true;
}

void Host::setKeyboardUsed(bool used) {
    if (keyboardUsed_ == used)
        return;
    keyboardUsed_ = used;
    relayout();
}

bool Host::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        hideToolTip();
        setKeyboardUsed(true);
        break;
    case QEvent::WindowActivate:
        setKeyboardUsed(false);
        break;
    case QEvent::WindowDeactivate:
        hideToolTip();
        break;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const Element* target = hitTarget(layout_->root(), help->pos(), [](const Element& e) {
            return e.node->get<Tooltip>() != nullptr;
        });
        if (target)
            showToolTip(*target, help->globalPos());
        else
            hideToolTip();
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void Host::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Set on the painter, the region lets the tree leave out what lies wholly outside it.
    painter.setClipRegion(event->region());
    layout_->paint(painter);
    // The focus indicator is the window's own drawing, over the tree.
    if (const std::optional<QPainterPath> indicator = focusIndicator()) {
        const Element* stop = findIdentity(layout_->root(), focused_);
        QPen pen(focusIndicatorColor().resolve(stop->env()), focusIndicatorLineWidth, Qt::SolidLine,
                 Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.strokePath(*indicator, pen);
    }
    // Painting reads the transitions: one it started (a bounce) gets its frames.
    frames_.schedule();
}

std::optional<QPainterPath> Host::focusIndicator() const {
    if (!keyboardUsed_ || focused_.isEmpty() || lineEditOfStop(focused_))
        return std::nullopt;
    const Element* stop = findIdentity(layout_->root(), focused_);
    if (!stop || !stop->env().focusEffect)
        return std::nullopt;
    // The control's own outline (its bezel, its hit shape), else its frame.
    const Element* outlined =
        firstInside(*stop, [](const Element& e) { return e.node->focusOutline(e).has_value(); });
    const Element& around = outlined ? *outlined : *stop;
    const Shape shape = outlined ? *outlined->node->focusOutline(*outlined) : Shape::rectangle();
    const double out = focusIndicatorOutset;
    return shape.path(around.frame.adjusted(-out, -out, out, out));
}

void Host::resizeEvent(QResizeEvent*) {
    relayout();
}

void Host::showEvent(QShowEvent*) {
    if (onScreen_)
        return;
    onScreen_ = true;
    showRecords(true, false);
}

void Host::hideEvent(QHideEvent* event) {
    // A hidden window lies under no pointer, and no Leave may come (a popup closed by a
    // click): what showed hovered ends now, not when the window shows again.
    pointer_.reset();
    updateHover(std::nullopt);
    hideToolTip();
    if (!onScreen_)
        return;
    onScreen_ = false;
    showRecords(false, !event->spontaneous());
}

void Host::mousePressEvent(QMouseEvent* event) {
    hideToolTip();
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The pointer is in use: the focus indicator hides until the next key.
    setKeyboardUsed(false);
    const QPointF point = event->position();
    const Element* stop = hitTarget(layout_->root(), point, [](const Element& e) {
        return e.node->get<FocusStop>() && enabled(e);
    });
    // A clicked control keeps no focus unless it takes the typing; Tab goes on from it.
    const bool focuses = stop && stop->node->get<FocusStop>()->takesFocusOnClick;
    moveFocus(focuses ? stop->identity : QString(), Qt::MouseFocusReason);
    tabFrom_ = stop ? stop->identity : QString();
    const Element* target = hitTarget(layout_->root(), point, isActionable);
    context_->setPressed(target ? target->identity : QString());
    update();
}

void Host::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QString pressed = context_->pressed();
    context_->setPressed(QString());
    update();
    if (pressed.isEmpty())
        return;
    // A press that ends outside its control is cancelled.
    const Element* target = hitTarget(layout_->root(), event->position(), isActionable);
    if (target && target->identity == pressed)
        activate(pressed);
}

void Host::mouseMoveEvent(QMouseEvent* event) {
    pointer_ = event->position();
    if (!toolTipArea_.contains(*pointer_))
        hideToolTip();
    updateHover(pointer_);
    if (!context_->pressed().isEmpty())
        update();
}

void Host::leaveEvent(QEvent*) {
    hideToolTip();
    pointer_.reset();
    updateHover(std::nullopt);
}

void Host::wheelEvent(QWheelEvent* event) {
    hideToolTip();
    const QPointF point = event->position();
    const Element* view = hitTarget(layout_->root(), point, [](const Element& e) {
        return e.node->get<Scrolling>() != nullptr;
    });
    const QPoint pixels = event->pixelDelta();
    const QPointF delta = !pixels.isNull()
                              ? QPointF(pixels)
                              : QPointF(event->angleDelta()) / 120.0 * wheelPixelsPerNotch;
    if (!view || !view->node->scroll(*view, delta)) {
        event->ignore();
        return;
    }
    relayout();
    event->accept();
}

bool Host::handleShortcut(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Enter is Return to a default action.
    const Qt::Key key = event->key() == Qt::Key_Enter ? Qt::Key_Return : Qt::Key(event->key());
    const QKeyCombination pressed(modifiers, key);
    const auto matches = [&](const HostPass::ShortcutEntry& entry) { return entry.key == pressed; };
    const auto& shortcuts = keyboard_.shortcuts;
    const auto enabled =
        std::find_if(shortcuts.begin(), shortcuts.end(),
                     [&](const HostPass::ShortcutEntry& e) { return e.enabled && matches(e); });
    if (enabled != shortcuts.end()) {
        activate(enabled->target);
        return true;
    }
    // A disabled control keeps its key: the key does nothing rather than reach another control.
    return std::any_of(shortcuts.begin(), shortcuts.end(), matches);
}

bool Host::activateFocused() {
    if (focused_.isEmpty())
        return false;
    // A control the wheel scrolled out of sight comes into view before the key acts on it, as in
    // a browser: what the key changes is seen.
    revealPending_ = true;
    revealFocus();
    const Element* stop = findIdentity(layout_->root(), focused_);
    if (!stop)
        return false;
    const Element* target =
        firstInside(*stop, [](const Element& e) { return e.node->isActionable(); });
    return target && isActionable(*target) && activate(target->identity);
}

void Host::keyPressEvent(QKeyEvent* event) {
    // The window's default action takes Return and Enter before the focused control does;
    // Space, and Return where there is no default action, press the focused control.
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (handleShortcut(event) ||
        (plain && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
         activateFocused())) {
        event->accept();
        return;
    }
    event->ignore();
}

bool Host::focusNextPrevChild(bool next) {
    const std::vector<QString>& chain = keyboard_.chain;
    if (chain.empty())
        return QWidget::focusNextPrevChild(next);
    const auto current =
        std::find(chain.begin(), chain.end(), focused_.isEmpty() ? tabFrom_ : focused_);
    tabFrom_.clear();
    std::size_t index;
    if (current == chain.end())
        index = next ? 0 : chain.size() - 1;
    else {
        const std::size_t at = std::size_t(current - chain.begin());
        index = next ? (at + 1) % chain.size() : (at + chain.size() - 1) % chain.size();
    }
    moveFocus(chain[index], next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    revealFocus();
    return true;
}

bool Host::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        for (const auto& [key, record] : records_)
            if (key.second == typeid(LineEditRecord))
                if (const auto& r = static_cast<LineEditRecord&>(*record); r.edit == watched) {
                    if (!r.stop.isEmpty()) {
                        moveFocus(r.stop, static_cast<QFocusEvent*>(event)->reason());
                        revealFocus();
                    }
                    break;
                }
    if (event->type() == QEvent::KeyPress)
        setKeyboardUsed(true);
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
