// Cost of the hover button's update cycle (classic and themed) and of one mouse move over it, beside
// a QPushButton update cycle of the same size measured in the same run. Each cycle goes through the
// event loop: the change, then events until the button's paint event has run, so a paint that the
// event loop adds to the direct one counts. Goal: at most twice the QPushButton figure. Reported,
// not asserted.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QPushButton>

#include "hoverbutton/HoverCommand.h"
#include "platform/ui/Picture.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/ScaleUnits.h"

using namespace korvale;

namespace {

const QSize buttonSize(81, 25);

QImage pictureImage()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    for (int i = 2; i < 14; ++i)
        image.setPixelColor(i, i, Qt::darkBlue);
    return image;
}

// Counts the paint events of one widget, so that a cycle knows when its paint has run.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

    // Processes events until one more paint event has reached the widget; false after a second.
    bool processUntilPainted()
    {
        const quint64 target = m_paints + 1;
        const QDeadlineTimer deadline(1000);
        while (m_paints < target) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        return true;
    }

private:
    quint64 m_paints = 0;
};

// Shows a form and lets its first paints pass.
void showSettled(QWidget& form)
{
    form.show();
    const QDeadlineTimer deadline(200);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A shown form with one hover button as Korvale's windows load it.
struct HoverForm {
    explicit HoverForm(bool themed)
    {
        form.resize(200, 80);
        button = new hoverbutton::HoverCommand(&form);
        button->setObjectName(QStringLiteral("hovBench"));
        button->setGeometry(QRect(QPoint(10, 10), buttonSize));
        const platform::ui::PropertyBag bag{
            {QStringLiteral("_ExtentX"), platform::ui::ScaleUnits::pixelsToHimetric(buttonSize.width())},
            {QStringLiteral("_ExtentY"), platform::ui::ScaleUnits::pixelsToHimetric(buttonSize.height())},
            {QStringLiteral("Caption"), QStringLiteral("&Settings")},
            {QStringLiteral("Picture"), QVariant::fromValue(platform::ui::Picture::fromBitmap(pictureImage()))},
            {QStringLiteral("UseMaskColour"), true},
            {QStringLiteral("MaskColour"), 0x00FF00FFu},
            {QStringLiteral("Popup"), false},
            {QStringLiteral("XPThemed"), themed},
        };
        button->load(bag);
        showSettled(form);
    }

    QWidget form;
    hoverbutton::HoverCommand* button = nullptr;
};

// Full paints per cycle: the control counts every frame it draws.
void reportFramesPerCycle(benchmark::State& state, quint64 framesBefore, quint64 framesAfter)
{
    if (state.iterations() > 0)
        state.counters["paints"] = double(framesAfter - framesBefore) / double(state.iterations());
}

void updateCycles(benchmark::State& state, hoverbutton::HoverCommand* button)
{
    PaintWatch watch(button);
    const quint64 frames = button->frameCount();
    for (auto _ : state) {
        button->update();
        if (!watch.processUntilPainted()) {
            state.SkipWithError("no paint event arrived");
            return;
        }
    }
    reportFramesPerCycle(state, frames, button->frameCount());
}

void HoverCommandPaintClassic(benchmark::State& state)
{
    HoverForm hover(false);
    updateCycles(state, hover.button);
}
BENCHMARK(HoverCommandPaintClassic);

void HoverCommandPaintThemed(benchmark::State& state)
{
    HoverForm hover(true);
    updateCycles(state, hover.button);
}
BENCHMARK(HoverCommandPaintThemed);

// A move over an already hovered button: the state stays, the control paints at every move.
void HoverCommandMouseMove(benchmark::State& state)
{
    HoverForm hover(false);
    PaintWatch watch(hover.button);
    QMouseEvent enter(QEvent::MouseMove, QPointF(10, 12), QPointF(10, 12), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(hover.button, &enter);
    watch.processUntilPainted();
    const quint64 frames = hover.button->frameCount();
    int x = 10;
    for (auto _ : state) {
        x = x == 10 ? 11 : 10;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 12), QPointF(x, 12), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(hover.button, &move);
        if (!watch.processUntilPainted()) {
            state.SkipWithError("no paint event arrived");
            return;
        }
    }
    reportFramesPerCycle(state, frames, hover.button->frameCount());
}
BENCHMARK(HoverCommandMouseMove);

void QPushButtonUpdate(benchmark::State& state)
{
    QWidget form;
    form.resize(200, 80);
    auto* button = new QPushButton(QIcon(QPixmap::fromImage(pictureImage())), QStringLiteral("&Settings"), &form);
    button->setGeometry(QRect(QPoint(10, 10), buttonSize));
    showSettled(form);
    PaintWatch watch(button);
    for (auto _ : state) {
        button->update();
        if (!watch.processUntilPainted()) {
            state.SkipWithError("no paint event arrived");
            return;
        }
    }
}
BENCHMARK(QPushButtonUpdate);

// Prints each hover figure as a multiple of the QPushButton update cycle after the usual table.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            m_nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto reference = m_nanoseconds.find("QPushButtonUpdate");
        if (reference == m_nanoseconds.end() || reference->second <= 0)
            return;
        std::printf("\nRelative to a QPushButton update cycle of %dx%d (goal: at most 2.0):\n", buttonSize.width(),
                    buttonSize.height());
        for (const auto& [name, ns] : m_nanoseconds)
            if (name != reference->first)
                std::printf("  %-28s %8.0f ns  %5.2fx\n", name.c_str(), ns, ns / reference->second);
    }

private:
    std::map<std::string, double> m_nanoseconds;
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
