#include "kit/panel/KeyRepeat.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <optional>
#include <utility>

namespace KestraUI {

namespace {

class RepeatFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (repeats(*key) && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
                return true;
            break;
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Time 0 is no time: events made without one would all look alike.
            if (!key->isAutoRepeat() && key->timestamp() != 0)
                lastRelease_ = Release{identity(*key), key->timestamp()};
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A key as the keyboard knows it: its scan code where the platform gives one, else Qt's key.
    using Key = std::pair<bool, int>;
    struct Release {
        Key key;
        quint64 timestamp = 0;
    };

    static Key identity(const QKeyEvent& key) {
        if (key.nativeScanCode() != 0)
            return {true, int(key.nativeScanCode())};
        return {false, key.key()};
    }

    // Whether the press repeats one the key made before; else it is taken as the key's press.
    bool repeats(const QKeyEvent& key) {
        const Key pressed = identity(key);
        const bool pairedRelease = lastRelease_ && key.timestamp() != 0 &&
                                   lastRelease_->key == pressed &&
                                   lastRelease_->timestamp == key.timestamp();
        lastRelease_.reset();
        return key.isAutoRepeat() || pairedRelease;
    }

    std::optional<Release> lastRelease_;
};

} // namespace

void actOncePerPress(QObject& widget) {
    widget.installEventFilter(new RepeatFilter(&widget));
}

} // namespace KestraUI
