#include "app/SnapshotWindow.h"

#include "kit/windows/FixedWindowContent.h"
#include "kit/windows/KestraSnapshotWindow.h"
#include "platform/storage/AtomicWrite.h"
#include "ui/Host.h"
#include "ui/Render.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace DewlightApp {

namespace {

// The window hosted for capture; a guarded pointer, so that a closed window is not deleted twice.
QPointer<QWidget>& hosted() {
    static QPointer<QWidget> window;
    return window;
}

bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const auto written = ::write(fd, data, std::size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

bool isSnapshotPath(const QByteArray& output) {
    if (!output.startsWith('/'))
        return false;
    const QByteArray name = output.mid(output.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    // ".png" alone is a hidden file with no extension.
    return dot > 0 && name.mid(dot + 1).toLower() == "png";
}

QWidget* SnapshotWindow::host(const ui::Node& view, const KestraUI::KestraBrand& brand,
                              double width, const ui::Environment& environment,
                              DewlightPlatform::Clock& clock) {
    auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
    KestraUI::KestraSnapshot::keepOffScreen(*window);
    // The window is the view's height rounded up: its ground fills that last part of a point.
    auto* content =
        new ui::Host([view] { return KestraUI::onWindowGround(view); }, environment, clock, window);
    const QSizeF fitting = content->idealSize(width);
    const QSize size(int(std::ceil(width)), int(std::ceil(fitting.height())));
    content->setGeometry(QRect(QPoint(0, 0), size));
    window->setWindowTitle(KestraUI::KestraSnapshot::windowTitle(brand));
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setFixedSize(size);
    delete hosted().data();
    hosted() = window;
    KestraUI::KestraSnapshot::center(*window);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QWidget* SnapshotWindow::find(const KestraUI::KestraBrand& brand) {
    const QString title = KestraUI::KestraSnapshot::windowTitle(brand);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isWindow() && window->windowTitle() == title)
            return window;
    return nullptr;
}

namespace {

// The window's picture painted into an image at its own scale on a clear ground; null when it
// has no pixels or the image cannot be had. The image holds only the pixels the picture covers
// whole: at a scale such as 1.25 a window of whole points ends in part of a pixel.
QImage painted(QWidget& window) {
    const QSize size = KestraUI::KestraSnapshot::picturePixels(window);
    QImage image = ui::clearImage(size.width(), size.height());
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(window.devicePixelRatioF());
    QPainter painter(&image);
    window.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The window as PNG into `png`, through Qt's writer; why not when it cannot be painted or
// encoded. Encoded whole before any of it goes out: a failed encoding writes nothing, and a
// failed write is the system's to word.
std::optional<QByteArray> encode(QWidget& window, QByteArray& png) {
    const QImage image = painted(window);
    if (image.isNull())
        return "the picture could not be drawn";
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return writer.errorString().toLocal8Bit();
    return std::nullopt;
}

// Why `png` could not be written to the file `output` names, or none when it was.
std::optional<QByteArray> writeFile(const QByteArray& output, const QByteArray& png) {
    namespace AtomicWrite = DewlightPlatform::AtomicWrite;
    const auto named = [&](const char* reason) { return output + ": " + reason; };
    const std::optional<std::filesystem::path> target =
        AtomicWrite::linkTarget(std::filesystem::path(output.toStdString()));
    if (!target)
        return named("a link that cannot be followed");
    // A file there that may not be written is refused, as a shell's redirection refuses it,
    // though its folder would let a rename replace it.
    if (::access(target->c_str(), W_OK) != 0 && errno != ENOENT)
        return named(std::strerror(errno));
    const DewlightPlatform::FileResult written =
        AtomicWrite::write(*target, png, std::nullopt, {}, AtomicWrite::Permissions::usual);
    if (!written)
        return named(written.failure()->reason.c_str());
    return std::nullopt;
}

} // namespace

std::optional<QImage> SnapshotWindow::capture(const KestraUI::KestraBrand& brand) {
    QWidget* window = find(brand);
    if (!window)
        return std::nullopt;
    QImage image = painted(*window);
    if (image.isNull())
        return std::nullopt;
    return image;
}

bool SnapshotWindow::writePNG(const QByteArray& output, const KestraUI::KestraBrand& brand) {
    const bool toStandardOutput = output == "-";
    if (!toStandardOutput && !isSnapshotPath(output)) {
        reportFailure("--snapshot-file needs an absolute path ending in .png");
        return false;
    }
    QWidget* window = find(brand);
    if (!window) {
        reportFailure("the view was not shown");
        return false;
    }
    QByteArray bytes;
    if (const std::optional<QByteArray> failed = encode(*window, bytes)) {
        reportFailure(*failed);
        return false;
    }
    if (toStandardOutput) {
        if (!writeAll(STDOUT_FILENO, bytes.constData(), bytes.size())) {
            reportFailure(QByteArray("standard output: ") + std::strerror(errno));
            return false;
        }
        return true;
    }
    // Written into a temporary file beside the target, then renamed over it: a reader sees the
    // old picture or the new one, never half of one, and a failed write leaves the old one.
    if (const std::optional<QByteArray> failed = writeFile(output, bytes)) {
        reportFailure(*failed);
        return false;
    }
    return true;
}

void SnapshotWindow::reportFailure(const QByteArray& reason) {
    QByteArray text(failureLine);
    text += reason;
    text += '\n';
    writeAll(STDERR_FILENO, text.constData(), text.size());
}

} // namespace DewlightApp
