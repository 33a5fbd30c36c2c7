// Opening the tests-and-actions editor with every test of both sequences and five actions each,
// from the window's creation to its first paint, beside the main window's creation and Load to
// its first paint. Offscreen, in process; wall-clock milliseconds per run (manual time).
#include <chrono>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include "dialogs/frmTestsAndActions.h"
#include "foundation/CSettings.h"
#include "sequencer/frmMain.h"
#include "tests/support/TempPrefix.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes the first paint a window receives.
class FirstPaint final : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void fillBothSequences()
{
    CSettings settings;
    settings.SetUseAlternateSequence(true);
    const char* data[] = {"127.0.0.1", "C:\\", "C:\\", "30", "Test Output Device", "Test Input Device", ""};
    for (bool primary : {true, false}) {
        for (int type = 0; type < 7; ++type) {
            settings.SetTestEnabled(primary, type, true);
            settings.SetTestData(primary, type, data[type]);
        }
        settings.SetActionCount(primary, 5);
        for (int n = 1; n <= 5; ++n) {
            settings.SetActionName(primary, n, "Action " + std::to_string(n));
            settings.SetActionData(primary, n, "C:\\Program Files\\action" + std::to_string(n) + ".sh");
            settings.SetActionCommandLine(primary, n, "--option " + std::to_string(n));
        }
    }
}

template <typename Window>
double openToFirstPaint(const std::function<std::unique_ptr<Window>()>& open)
{
    FirstPaint paint;
    const auto start = Clock::now();
    std::unique_ptr<Window> window = open();
    window->installEventFilter(&paint);
    window->show();
    while (!paint.painted)
        QApplication::processEvents();
    const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    window->close();
    return elapsed;
}

void BM_EditorOpenToFirstPaint(benchmark::State& state)
{
    testsupport::TempPrefix prefix;
    fillBothSequences();
    for (auto _ : state)
        state.SetIterationTime(openToFirstPaint<korvale::dialogs::frmTestsAndActions>(
            [] { return std::make_unique<korvale::dialogs::frmTestsAndActions>(); }));
}
BENCHMARK(BM_EditorOpenToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(4);

void BM_MainWindowStartToFirstPaint(benchmark::State& state)
{
    testsupport::TempPrefix prefix;
    for (auto _ : state)
        state.SetIterationTime(openToFirstPaint<korvale::sequencer::frmMain>([] {
            korvale::sequencer::frmMain::Surroundings surroundings;
            surroundings.notificationArea = [] { return false; };
            auto window = std::make_unique<korvale::sequencer::frmMain>(std::move(surroundings));
            window->Load();
            return window;
        }));
}
BENCHMARK(BM_MainWindowStartToFirstPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
