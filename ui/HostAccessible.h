#pragma once

#include "ui/AccessibilityTree.h"

#include <QAccessible>
#include <QString>
#include <functional>
#include <vector>

class QAccessibleInterface;

namespace ui {

class Host;

// Makes every Host answer assistive technology through one interface whose children are the
// virtual elements of its tree (ui/AccessibilityTree.h), and the windows and tooltips the hosts
// show read as a frame or dialog and a tooltip. A choice menu, while open, reads as the window's
// last child, a menu whose items are its entries, the focus on the one the keys are on.
// Installed once per process.
void installHostAccessibleFactory();

// The interface of one virtual element; the caller registers it with QAccessible.
QAccessibleInterface* makeElementAccessible(Host* host, const QString& identity);

// Whether `node` stands for the focus stop `focused`: it lies within the stop, or, being no group,
// holds it (a control read with what wraps it, as a day button with its ring).
bool standsForFocus(const AccessibleNode& node, const QString& focused);

// What the bridge reads as an element's description: its value, then its hint.
QString accessibleDescription(const AccessibleNode& node);

// What a rebuild changed of the elements assistive technology reads: an element that came or
// went (the outermost one: what it holds comes and goes with it), or the name, description or a
// state of one that stayed. An element is the same across rebuilds while its identity, role and
// group are.
struct AccessibleChange {
    enum class Kind { created, removed, name, description, checked, enabled, selected };

    QString identity;
    Kind kind = Kind::name;

    bool operator==(const AccessibleChange&) const = default;
};

// The changes from `before` to `after`: the elements that went, in the old reading order, then
// those that came and those changed in place, in the new one. A reader keeps what it read of an
// element until told otherwise, and would go on hearing a menu at the time it held before a
// pick; told of every element on each rebuild, it would read the whole window again.
std::vector<AccessibleChange> accessibleChanges(const std::vector<AccessibleNode>& before,
                                                const std::vector<AccessibleNode>& after);

// Tells assistive technology of one change of `host`'s tree: what went while the tree before the
// rebuild is in place, the rest once the new one is. It hears only of elements it can know:
// those whose interface it has (`known`), and what came into the window or into such a group.
void announceAccessibleChange(Host& host, const AccessibleChange& change,
                              const std::function<bool(const QString&)>& known);

} // namespace ui
