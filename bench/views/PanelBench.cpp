// What one glass recorded with the G key costs the panel's window: the rebuild, the count's
// spring, the drops' bounce and the feedback that goes away after three seconds, each frame laid
// out and painted as on screen (the offscreen platform), on a clock the bench moves frame by
// frame. The counters: the paints of the window and the wakes of the clock (each one a wake of
// the process on a desktop) per glass.
//
// With --glass-profile=N it records N glasses and exits, without Google Benchmark: the run to
// give valgrind (callgrind counts instructions, repeatably on a loaded machine):
//   valgrind --tool=callgrind --toggle-collect='*profiledGlasses*' bench_panel --glass-profile=10
#include "kit/panel/Panel.h"
#include "platform/calendar/Calendar.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/FakeClock.h"
#include "tests/support/PlainPanel.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Host.h"
#include "ui/Localization.h"
#include "ui/Shape.h"
#include "ui/SymbolCatalogue.h"
#include "views/DewlightViewModel.h"
#include "views/MenuView.h"
#include "views/ViewEnvironment.h"

#include <QApplication>
#include <QKeyEvent>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

using namespace DewlightViews;

constexpr double unlimited = std::numeric_limits<double>::infinity();

// The paints of the window, counted from its events.
struct Counts {
    long long paints = 0;
};

class PaintCounter final : public QObject {
public:
    explicit PaintCounter(Counts& counts) : counts_(counts) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++counts_.paints;
        return false;
    }

private:
    Counts& counts_;
};

// A model that records a glass as the live one shows it: the count goes up by four quarters, the
// glass row shows "+1" and the undo row the group, and the feedback ends three seconds later.
class GlassModel final : public DewlightViewModel {
public:
    GlassModel(RozivPanelState panel, DewlightPlatform::Clock& clock)
        : DewlightViewModel(std::move(panel)), clock_(clock) {}

    void send(const RozivViewAction& action) override {
        if (action.kind() != RozivViewAction::Kind::drinkGlass)
            return;
        RozivPanelState next = panel();
        next.quarters += 4;
        next.groupedAddition = 1;
        next.feedbackRevision += 1;
        next.undo = RozivUndoState{RozivUndoState::Drink::glass, 1, 800'000'000.0};
        publishPanel(next);
        feedbackEnd_ = clock_.after(3.0, [this] {
            RozivPanelState ended = panel();
            ended.groupedAddition = 0;
            publishPanel(ended);
        });
    }
    // The count set back, as an undo would.
    void setQuarters(std::int64_t quarters) {
        RozivPanelState next = panel();
        next.quarters = quarters;
        publishPanel(next);
    }

private:
    DewlightPlatform::Clock& clock_;
    DewlightPlatform::Timer feedbackEnd_;
};

// The panel as the app shows it: a popup window 368 pixels wide with its edge, the fonts, symbols
// and texts it uses, and the count at `quarters` of a day from three to five glasses.
struct Panel {
    explicit Panel(std::int64_t quarters)
        : model(DewlightTest::plainPanel(800'003'600.0, quarters), clock) {
        ui::Environment env;
        env.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        env.localizer = ui::shippedLocalizer(env.locale);
        env.symbols = std::make_shared<ui::SymbolCatalogue>();
        env.set(CalendarKey, std::make_shared<const DewlightPlatform::Calendar>(
                                 DewlightPlatform::Calendar::gregorian("UTC")));
        host = std::make_unique<ui::Host>(
            [this] {
                return KestraUI::withPopupEdge(
                    MenuView(model)
                        .frame(ui::FrameLimits{.maxWidth = unlimited, .maxHeight = unlimited})
                        .background(
                            ui::fill(ui::Shape::rectangle(), ui::Color::windowBackground())));
            },
            env, clock);
        // As the app's panel: the view paints every pixel of the window.
        host->setAttribute(Qt::WA_OpaquePaintEvent);
        host->resize(368, int(std::ceil(host->idealSize(368).height())));
        host->installEventFilter(&counter);
        host->show();
        DewlightPlatform::runUntilIdle();
        // The first glass fills what a window keeps from then on.
        recordGlass();
        counts = {};
    }

    // Presses G and moves the clock on until the feedback is over and the animations rest.
    void recordGlass() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_G, Qt::NoModifier, QStringLiteral("g"));
        QApplication::sendEvent(host.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_G, Qt::NoModifier, QStringLiteral("g"));
        QApplication::sendEvent(host.get(), &release);
        DewlightPlatform::runUntilIdle();
        clock.advance(3.5);
    }

    DewlightPlatform::FakeClock clock;
    GlassModel model;
    Counts counts;
    PaintCounter counter{counts};
    std::unique_ptr<ui::Host> host;
};

// `quarters` where the count starts: within the day's range the drops fill as the count moves;
// past it (as in the desktop bench, after its many glasses) they are full already. The count is
// set back after each glass, outside the measure, so that every glass starts there.
void glassUntilIdle(benchmark::State& state) {
    Panel panel(state.range(0));
    const std::int64_t start = panel.model.panel().quarters;
    long long paints = 0;
    std::size_t wakes = 0;
    for (auto _ : state) {
        const long long paintsBefore = panel.counts.paints;
        const std::size_t wakesBefore = panel.clock.wakes();
        panel.recordGlass();
        paints += panel.counts.paints - paintsBefore;
        wakes += panel.clock.wakes() - wakesBefore;
        state.PauseTiming();
        panel.model.setQuarters(start);
        panel.clock.advance(1);
        state.ResumeTiming();
    }
    const double glasses = double(state.iterations());
    state.counters["paints"] = double(paints) / glasses;
    state.counters["wakes"] = double(wakes) / glasses;
}
BENCHMARK(glassUntilIdle)->Arg(4)->Arg(200)->Unit(benchmark::kMillisecond);

// The glasses a profile counts, after the first one that fills what the window keeps.
[[gnu::noinline]] void profiledGlasses(Panel& panel, int glasses) {
    for (int i = 0; i < glasses; ++i)
        panel.recordGlass();
}

} // namespace

// The application object lives in main, as in the other benchmarks of the interface.
int main(int argc, char** argv) {
    int profiled = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--glass-profile=", 16) != 0)
            continue;
        profiled = QByteArray(argv[i] + 16).toInt();
        if (profiled <= 0) {
            std::fprintf(stderr, "--glass-profile wants a number of glasses\n");
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication application(argc, argv);
    ui::loadUiFonts();
    if (profiled > 0) {
        Panel panel(200);
        const std::size_t wakes = panel.clock.wakes();
        profiledGlasses(panel, profiled);
        std::printf("%d glasses: %lld paints, %zu wakes\n", profiled, panel.counts.paints,
                    panel.clock.wakes() - wakes);
        return 0;
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
