#include "app/SnapshotWindow.h"

#include "kit/windows/FixedWindowContent.h"
#include "kit/windows/KestraSnapshotWindow.h"
#include "ui/Host.h"
#include "ui/Render.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <cerrno>
#include <cmath>
#include <cstring>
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

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool isSnapshotPath(const QString& output) {
    if (!output.startsWith(u'/'))
        return false;
    const QString name = output.mid(output.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // ".png" alone is a hidden file with no extension.
    return dot > 0 && name.mid(dot + 1).toLower() == u"png";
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

// The window as PNG into `out`, through Qt's writer; why not when it cannot be painted or
// written, and `out` may then hold part of the file.
std::optional<QString> writeWindow(QWidget& window, QIODevice& out) {
    const QImage image = painted(window);
    if (image.isNull())
        return QStringLiteral("the picture could not be drawn");
    QImageWriter writer(&out, "png");
    if (!writer.write(image))
        return writer.errorString();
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

bool SnapshotWindow::writePNG(const QString& output, const KestraUI::KestraBrand& brand) {
    const bool toStandardOutput = output == u"-";
    if (!toStandardOutput && !isSnapshotPath(output)) {
        reportFailure(QStringLiteral("--snapshot-file needs an absolute path ending in .png"));
        return false;
    }
    QWidget* window = find(brand);
    if (!window) {
        reportFailure(QStringLiteral("the view was not shown"));
        return false;
    }
    if (toStandardOutput) {
        // Whole before any of it goes out: a failed encoding writes nothing to the output.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (const std::optional<QString> failed = writeWindow(*window, buffer)) {
            reportFailure(*failed);
            return false;
        }
        if (!writeAll(STDOUT_FILENO, png.constData(), png.size())) {
            reportFailure(QStringLiteral("standard output: ") + systemError(errno));
            return false;
        }
        return true;
    }
    const QString named = output + QStringLiteral(": ");
    // QSaveFile words these two cases its own way; the system's words are the ones a user knows.
    const QByteArray path = QFile::encodeName(output);
    if (QFileInfo(output).isDir()) {
        reportFailure(named + systemError(EISDIR));
        return false;
    }
    if (QFileInfo::exists(output) && ::access(path.constData(), W_OK) != 0) {
        reportFailure(named + systemError(errno));
        return false;
    }
    // Written into a temporary file beside the target, then renamed over it: a reader sees the
    // old picture or the new one, never half of one, and a failed write leaves the old one.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly)) {
        reportFailure(named + file.errorString());
        return false;
    }
    if (const std::optional<QString> failed = writeWindow(*window, file)) {
        // A write error of the file says more than the encoder's "device error".
        reportFailure(file.error() != QFileDevice::NoError ? named + file.errorString() : *failed);
        return false;
    }
    if (!file.commit()) {
        reportFailure(named + file.errorString());
        return false;
    }
    return true;
}

void SnapshotWindow::reportFailure(const QString& reason) {
    QByteArray text(failureLine);
    text += reason.toLocal8Bit();
    text += '\n';
    writeAll(STDERR_FILENO, text.constData(), text.size());
}

} // namespace DewlightApp
