#include "kit/windows/KestraSnapshotWindow.h"

#include "kit/windows/FixedWindow.h"
#include "ui/Color.h"
#include "ui/Layout.h"
#include "ui/Render.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace KestraUI {

KeyableWindow::KeyableWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}

bool KeyableWindow::drops(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

bool KeyableWindow::closesOn(const QKeyEvent& key) {
    const Qt::KeyboardModifiers held = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
    return (key.key() == Qt::Key_Escape && held == Qt::NoModifier) ||
           key.matches(QKeySequence::Close);
}

bool KeyableWindow::closedBy(QEvent* event) {
    if (event->type() != QEvent::KeyPress || !closesOn(*static_cast<QKeyEvent*>(event)))
        return false;
    close();
    return true;
}

bool KeyableWindow::event(QEvent* event) {
    if (closedBy(event))
        return true;
    if (drops(event->type())) {
        event->accept(); // swallowed: nothing inside sees it, nothing outside gets it either
        return true;
    }
    return QWidget::event(event);
}

bool KeyableWindow::eventFilter(QObject* watched, QEvent* event) {
    if (closedBy(event) || drops(event->type()))
        return true;
    return QWidget::eventFilter(watched, event);
}

void KeyableWindow::childEvent(QChildEvent* event) {
    // Children get their input straight from the application: each one is filtered here.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

namespace KestraSnapshot {

namespace {

// Paints the frozen picture over the window, scaled down when the window is smaller than it, on
// the view's ground (which shows in the rounded corners); the window around it takes no input.
class FrozenView final : public QWidget {
public:
    FrozenView(QImage image, QColor ground, QWidget* parent)
        : QWidget(parent), image_(std::move(image)), ground_(ground) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), ground_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF own = image_.deviceIndependentSize();
        const double factor = std::min({1.0, width() / own.width(), height() / own.height()});
        painter.drawImage(QRectF(QPointF(0, 0), own * factor), image_);
    }

private:
    QImage image_;
    QColor ground_;
};

// Paints the view itself, at the frozen picture's size: for a window that is only ever painted
// into pictures, which then hold the same pixels as one frozen picture would, with no copy of it
// kept in the window.
class PaintedView final : public QWidget {
public:
    PaintedView(ui::Layout layout, QWidget* parent) : QWidget(parent), layout_(std::move(layout)) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        // A repaint asks for a part of the window: only what meets it is drawn.
        painter.setClipRegion(event->region());
        painter.scale(scale, scale);
        layout_.paint(painter);
    }

private:
    ui::Layout layout_;
};

// Drops the window's requests to repaint itself: a window that no screen shows would only paint
// into a backing store as large as itself that nothing ever reads.
class NoSelfPainting final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return event->type() == QEvent::UpdateRequest || QObject::eventFilter(watched, event);
    }
};

// Where a presented window keeps the device pixels of its picture.
constexpr const char* picturePixelsProperty = "kestraPicturePixels";

// A guarded pointer, not an owner: the application may be gone by the time statics are
// destroyed, and a widget must not outlive it.
QPointer<KeyableWindow>& presented() {
    static QPointer<KeyableWindow> window;
    return window;
}

} // namespace

QString windowTitle(const KestraBrand& brand) {
    return brand.name + QStringLiteral(" Snapshot"); // verbatim: the title windows are found by
}

void center(QWidget& window) {
    const std::vector<WindowGeometry::ScreenArea> screens = desktopScreens();
    const std::optional<std::size_t> sharpest = WindowGeometry::sharpestScreen(screens);
    if (!sharpest)
        return;
    window.move(
        WindowGeometry::centredOrigin(screens[*sharpest].available, window.frameGeometry().size()));
}

QSize wholePixels(QSizeF size, double scale) {
    const auto whole = [scale](double side) { return int(std::floor(side * scale + 1.0 / 256)); };
    return {whole(size.width()), whole(size.height())};
}

QSize picturePixels(const QWidget& window) {
    const QVariant held = window.property(picturePixelsProperty);
    return held.isValid() ? held.toSize() : wholePixels(window.size(), window.devicePixelRatioF());
}

void keepOffScreen(QWidget& window) {
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.installEventFilter(new NoSelfPainting(&window));
}

namespace {

// The view laid out on the window's ground, and the device pixels it covers whole at `pixels` per
// point. The ground is cut to those pixels: a row the view covers only in part would end the
// picture part clear, or in a seam of the ground's colour under the view's own ground.
struct Backed {
    ui::Layout layout;
    QSize pixels;
};

Backed backed(const ui::Node& view, const ui::Environment& environment, bool rounded,
              double pixels) {
    const ui::Layout measured(view, environment, ui::ProposedSize::unspecified());
    const QSize covered = wholePixels(measured.size(), pixels);
    const ui::Node grounded =
        view.frame(covered.width() / pixels, covered.height() / pixels, ui::Alignment::topLeading())
            .background(
                ui::fill(ui::Shape::roundedRectangle(rounded ? roundedRadius : squareRadius),
                         ui::Color::windowBackground()));
    return {ui::Layout(grounded, environment, ui::ProposedSize::unspecified()), covered};
}

} // namespace

QImage frozen(const ui::Node& view, const ui::Environment& environment, bool rounded,
              double devicePixelRatio) {
    const double pixels = scale * devicePixelRatio;
    const Backed measured = backed(view, environment, rounded, pixels);
    const QSize size = measured.pixels;
    QImage image = ui::clearImage(size.width(), size.height());
    {
        QPainter painter(&image);
        painter.scale(pixels, pixels); // anchored at the top-leading corner
        measured.layout.paint(painter);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

KeyableWindow* present(const ui::Node& view, const KestraBrand& brand, bool rounded,
                       const ui::Environment& environment, bool onScreen) {
    auto* window = new KeyableWindow();
    window->setWindowTitle(windowTitle(brand));
    window->setFocusPolicy(Qt::StrongFocus);
    const double ratio = window->devicePixelRatioF();
    QSize pixels;
    if (onScreen) {
        // A window for a person: framed, so that it can be moved and closed like any other, and
        // never larger than the screen it is centred on.
        const QImage image = frozen(view, environment, rounded, ratio);
        pixels = image.size();
        const std::vector<WindowGeometry::ScreenArea> screens = desktopScreens();
        const std::optional<std::size_t> sharpest = WindowGeometry::sharpestScreen(screens);
        QSizeF shown = image.deviceIndependentSize();
        if (sharpest)
            shown = WindowGeometry::fitPicture(shown, screens[*sharpest].available);
        const QSize logical(int(std::ceil(shown.width() - 1.0 / 256)),
                            int(std::ceil(shown.height() - 1.0 / 256)));
        auto* picture =
            new FrozenView(image, ui::Color::windowBackground().resolve(environment), window);
        picture->setGeometry(0, 0, logical.width(), logical.height());
        window->setFixedSize(logical);
    } else {
        keepOffScreen(*window);
        window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        window->setAttribute(Qt::WA_TranslucentBackground);
        Backed measured = backed(view, environment, rounded, scale * ratio);
        pixels = measured.pixels;
        const QSize logical(int(std::ceil(pixels.width() / ratio)),
                            int(std::ceil(pixels.height() / ratio)));
        auto* picture = new PaintedView(std::move(measured.layout), window);
        picture->setGeometry(0, 0, logical.width(), logical.height());
        window->setFixedSize(logical);
    }
    // The window is whole points; its picture need not be, and a capture takes only the picture.
    window->setProperty(picturePixelsProperty, pixels);
    // The one presented window: the one before it goes.
    delete presented().data();
    presented() = window;
    KeyableWindow* shown = window;
    center(*shown);
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

} // namespace KestraSnapshot

} // namespace KestraUI
