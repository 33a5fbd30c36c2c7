// Opening the tests-and-actions editor with every test of both sequences and five actions each,
// from the window's creation to its first paint, beside the main window's creation and Load to
// its first paint; the editor again on a machine with 3,000 mounts (tmpfs mounts in a user and
// mount namespace of the benchmark's own); and the action editor's file chooser listing a folder of
// 50,000 files under "All Executables", beside Qt's own name filter on the same folder. Offscreen,
// in process; wall-clock milliseconds per run (manual time).
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>

#include "dialogs/ChooserBackendQt.h"
#include "dialogs/frmTestsAndActions.h"
#include "foundation/CSettings.h"
#include "sequencer/frmMain.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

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
    foundation::CSettings settings;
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
        state.SetIterationTime(openToFirstPaint<dialogs::frmTestsAndActions>(
            [] { return std::make_unique<dialogs::frmTestsAndActions>(); }));
}
BENCHMARK(BM_EditorOpenToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(4);

void BM_MainWindowStartToFirstPaint(benchmark::State& state)
{
    testsupport::TempPrefix prefix;
    for (auto _ : state)
        state.SetIterationTime(openToFirstPaint<sequencer::frmMain>([] {
            sequencer::frmMain::Surroundings surroundings;
            surroundings.notificationArea = [] { return false; };
            auto window = std::make_unique<sequencer::frmMain>(std::move(surroundings));
            window->Load();
            return window;
        }));
}
BENCHMARK(BM_MainWindowStartToFirstPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Iterations(4);

// A user and mount namespace of the process's own, so that it may mount; false where the kernel
// does not allow one. Must run while the process has a single thread.
bool enterMountNamespace()
{
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool g_mountNamespace = false;

void BM_EditorOpenWith3000Mounts(benchmark::State& state)
{
    if (!g_mountNamespace) {
        state.SkipWithError("no user and mount namespace here");
        return;
    }
    testsupport::TempPrefix prefix;
    fillBothSequences();
    QTemporaryDir mounts;
    int mounted = 0;
    for (; mounted < 3000; ++mounted) {
        const std::string point = mounts.path().toStdString() + "/" + std::to_string(mounted);
        if (mkdir(point.c_str(), 0700) != 0 || mount("none", point.c_str(), "tmpfs", 0, "size=16k") != 0)
            break;
    }
    if (mounted < 3000)
        state.SkipWithError("could not mount 3000 tmpfs");
    else
        for (auto _ : state)
            state.SetIterationTime(openToFirstPaint<dialogs::frmTestsAndActions>(
                [] { return std::make_unique<dialogs::frmTestsAndActions>(); }));
    for (int i = 0; i < mounted; ++i)
        umount2((mounts.path().toStdString() + "/" + std::to_string(i)).c_str(), MNT_DETACH);
}
BENCHMARK(BM_EditorOpenWith3000Mounts)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(2);

// A folder of 50,000 files: one in ten a Windows program by its name, one in ten a host program by
// its run bit, the rest data files.
QString fiftyThousandFiles()
{
    static QTemporaryDir folder;
    static bool made = false;
    if (!made) {
        made = true;
        for (int i = 0; i < 50000; ++i) {
            const char* suffix = i % 10 == 0 ? ".exe" : i % 10 == 1 ? "" : ".dat";
            const std::string name = folder.path().toStdString() + "/file" + std::to_string(i) + suffix;
            const int fd = open(name.c_str(), O_CREAT | O_WRONLY, i % 10 == 1 ? 0700 : 0600);
            if (fd >= 0)
                close(fd);
        }
    }
    return folder.path();
}

const QStringList kAllExecutables = {"*.exe", "*.bat", "*.com", "*.scp", "*.vbs"};

// The seconds from pointing a file-system model at the folder to the listed rows being known, with
// the chooser's filter (proxy) or Qt's own name filter (nullptr).
double listFolder(QSortFilterProxyModel* proxy)
{
    const QString folder = fiftyThousandFiles();
    const auto start = Clock::now();
    QFileSystemModel files;
    bool loaded = false;
    QObject::connect(&files, &QFileSystemModel::directoryLoaded, &files, [&loaded] { loaded = true; });
    if (proxy)
        proxy->setSourceModel(&files);
    else {
        files.setNameFilters(kAllExecutables);
        files.setNameFilterDisables(false);
    }
    const QModelIndex root = files.setRootPath(folder);
    while (!loaded)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // The rows arrive in batches after the folder is read; the list is complete once they stop.
    int rows = -1;
    for (int quiet = 0; quiet < 20;) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const int now = proxy ? proxy->rowCount(proxy->mapFromSource(root)) : files.rowCount(root);
        quiet = now == rows ? quiet + 1 : 0;
        rows = now;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (proxy)
        proxy->setSourceModel(nullptr);
    return elapsed;
}

// The chooser's list under "All Executables".
class ChooserList final : public QSortFilterProxyModel {
protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        return dialogs::ChooserBackendQt::listsFile(files->fileInfo(files->index(row, 0, parent)), kAllExecutables);
    }
};

void BM_ChooserAllExecutablesIn50000Files(benchmark::State& state)
{
    for (auto _ : state) {
        ChooserList proxy;
        state.SetIterationTime(listFolder(&proxy));
    }
}
BENCHMARK(BM_ChooserAllExecutablesIn50000Files)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->Iterations(1);

void BM_QtNameFilterIn50000Files(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(listFolder(nullptr));
}
BENCHMARK(BM_QtNameFilterIn50000Files)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    g_mountNamespace = enterMountNamespace();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
