// The least a glass can cost on this machine: a bare widget that, on each G key, wakes and sends
// as many pixels as the panel does for a glass past the day's range, and does nothing else.
//   - the key: one atomic save of a ledger-sized file into the folder given, as the app saves,
//     then the count's and the drops' regions painted, as the bounce starts;
//   - the drops' bounce: 22 frames 16 ms apart, each painting the drops' region;
//   - 3 s later, the feedback cleared: the context line's region painted.
// bench_desktop drinks measures it beside the app: what the app spends above this is its own.
#include "platform/storage/AtomicWrite.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

// The panel's regions, in the panel's own pixels.
const QRect countRegion(21, 66, 80, 17);
const QRect dropsRegion(21, 88, 162, 34);
const QRect lineRegion(21, 128, 162, 28);
constexpr int bounceFrames = 22;

class Floor final : public QWidget {
public:
    explicit Floor(QString folder) : folder_(std::move(folder)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(340, 450);
        frames_.setTimerType(Qt::PreciseTimer);
        connect(&frames_, &QTimer::timeout, this, [this] {
            // Every wake paints, the last at rest, in the same wake, as the panel's frames do.
            ++frame_;
            repaint(dropsRegion);
            if (frame_ >= bounceFrames)
                frames_.stop();
        });
        clear_.setSingleShot(true);
        connect(&clear_, &QTimer::timeout, this, [this] { update(lineRegion); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_G)
            return QWidget::keyPressEvent(event);
        ++count_;
        if (!save())
            std::fprintf(stderr, "the save into %s failed\n", qPrintable(folder_));
        update(countRegion);
        update(dropsRegion);
        frame_ = 0;
        frames_.start(16);
        clear_.start(3000);
    }

    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(event->rect(), QColor(237, 234, 223));
        painter.setPen(QColor(60, 60, 60));
        // Only what the region asks for is drawn: a frame of the bounce draws the drops alone.
        if (event->region().intersects(countRegion))
            painter.drawText(countRegion, Qt::AlignLeft, QStringLiteral("%1 glasses").arg(count_));
        if (event->region().intersects(dropsRegion)) {
            // The drops, scaled about their centre as a bounce scales them.
            const double scale = 1 + 0.15 * std::sin(M_PI * frame_ / bounceFrames);
            painter.translate(dropsRegion.center());
            painter.scale(scale, scale);
            painter.setBrush(QColor(120, 140, 160));
            for (int i = 0; i < 5; ++i)
                painter.drawEllipse(QRectF(-70 + 30 * i, -10, 18, 22));
            painter.resetTransform();
        }
        if (event->region().intersects(lineRegion))
            painter.drawText(lineRegion, Qt::AlignLeft, QStringLiteral("A line of text"));
    }

private:
    // The app's own atomic save, so the floor pays for the same system calls.
    bool save() const {
        const QByteArray content(1167, 'x'); // the size of a day's ledger here
        return static_cast<bool>(DewlightPlatform::AtomicWrite::write(
            std::filesystem::path(folder_.toStdString()) / "ledger.json", content));
    }

    QString folder_;
    QTimer frames_;
    QTimer clear_;
    int frame_ = bounceFrames;
    int count_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    // As the app runs: small regions go to the server in the request itself, without the shared
    // memory's wait for the server on every frame.
    qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_glass_floor <folder to save into>\n");
        return 2;
    }
    Floor floor(QString::fromLocal8Bit(argv[1]));
    floor.show();
    return application.exec();
}
