#pragma once

#include "ui/AccessibilityTree.h"

#include <QAccessible>
#include <QString>
#include <utility>
#include <vector>

class QAccessibleInterface;

namespace ui {

class Host;

// Makes every Host answer assistive technology through one interface whose children are the
// virtual elements of its tree (ui/AccessibilityTree.h). Installed once per process.
void installHostAccessibleFactory();

// The interface of one virtual element; the caller registers it with QAccessible.
QAccessibleInterface* makeElementAccessible(Host* host, const QString& identity);

// What the bridge reads as an element's description: its value, then its hint.
QString accessibleDescription(const AccessibleNode& node);

// The elements of a host's tree whose name or description a rebuild changed in place, with the
// event that tells so: a reader keeps what it read of an element until told otherwise, and would
// go on hearing a menu at the time it held before a pick.
std::vector<std::pair<QString, QAccessible::Event>>
accessibleChanges(const std::vector<AccessibleNode>& before,
                  const std::vector<AccessibleNode>& after);

} // namespace ui
