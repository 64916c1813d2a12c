/*
 * Owns one file descriptor and closes it exactly once: on destruction, on move-assignment over it,
 * or on close(). A move leaves the source at -1. `watch` attaches a Qt notifier that runs a
 * callback on the event loop whenever the descriptor is readable, or has exceptional data with
 * `priority`.
 */
#include "platform/runtime/OwnedDescriptor.h"

#include <QSocketNotifier>
#include <unistd.h>
#include <utility>

namespace DewlightPlatform {

// Every negative value, such as a failed call's -1, is stored as -1.
OwnedDescriptor::OwnedDescriptor(int descriptor) : descriptor_(descriptor < 0 ? -1 : descriptor) {}

OwnedDescriptor::~OwnedDescriptor() {
    close();
}

OwnedDescriptor::OwnedDescriptor(OwnedDescriptor&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), notifier_(std::move(other.notifier_)) {}

OwnedDescriptor& OwnedDescriptor::operator=(OwnedDescriptor&& other) noexcept {
    if (this != &other) {
        // Closes what this held first; the self-check keeps it from closing the descriptor it
        // takes.
        close();
        descriptor_ = std::exchange(other.descriptor_, -1);
        notifier_ = std::move(other.notifier_);
    }
    return *this;
}

void OwnedDescriptor::watch(std::function<void()> onReadable, bool priority) {
    if (descriptor_ < 0) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(descriptor_, priority ? QSocketNotifier::Exception
                                                                        : QSocketNotifier::Read);
    // The notifier is the context, so the callback dies with it.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [onReadable = std::move(onReadable)] { onReadable(); });
}

void OwnedDescriptor::stopWatching() {
    if (notifier_) {
        notifier_->setEnabled(false);
    }
}

void OwnedDescriptor::close() {
    // The notifier goes before the descriptor closes.
    notifier_.reset();
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

} // namespace DewlightPlatform
