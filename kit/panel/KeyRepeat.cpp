#include "kit/panel/KeyRepeat.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace KestraUI {

namespace {

class RepeatFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->isAutoRepeat() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void actOncePerPress(QObject& widget) {
    widget.installEventFilter(new RepeatFilter(&widget));
}

} // namespace KestraUI
