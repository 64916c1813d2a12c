/*
 * Keeps what a host's tree needs across passes, keyed by node identity: typed state cells, scroll
 * offsets, the pressed control and animations. A pass must run beginPass, then the lookups that
 * mark identities as used, then endPass. endPass drops cells and offsets that went unused or whose
 * identity is gone, clears the pressed control when its identity is gone, and lets the animation
 * store keep only present identities.
 */
#include "ui/HostContext.h"

namespace ui {

HostContext::HostContext(std::function<void()> invalidate, const DewlightPlatform::Clock& clock)
    : invalidate_(std::move(invalidate)), animations_(clock) {}

std::shared_ptr<void> HostContext::stateCell(const QString& identity, std::type_index type,
                                             const std::function<std::shared_ptr<void>()>& make) {
    // Marked as used even when an existing cell is returned, so endPass keeps it.
    used_.insert(identity);
    auto found = cells_.find(identity);
    // A cell of another type at the same identity is replaced: insert overwrites it with the newly
    // made one.
    if (found != cells_.end() && found->type == type)
        return found->value;
    std::shared_ptr<void> value = make();
    cells_.insert(identity, Cell{type, value});
    return value;
}

void HostContext::setScrollOffset(const QString& identity, double offset) {
    scrollOffsets_.insert(identity, offset);
}

void HostContext::beginPass() {
    used_.clear();
}

void HostContext::endPass(const std::function<bool(const QString&)>& present) {
    // Both conditions must hold; a present identity that was not asked for during the pass loses
    // its cell and offset.
    auto kept = [&](const QString& identity) {
        return used_.contains(identity) && present(identity);
    };
    for (auto it = cells_.begin(); it != cells_.end();)
        it = kept(it.key()) ? std::next(it) : cells_.erase(it);
    for (auto it = scrollOffsets_.begin(); it != scrollOffsets_.end();)
        it = kept(it.key()) ? std::next(it) : scrollOffsets_.erase(it);
    // The pressed control is dropped only when its identity leaves; it is not tied to use during
    // the pass.
    if (!pressed_.isEmpty() && !present(pressed_))
        pressed_.clear();
    animations_.retain(present);
}

} // namespace ui
