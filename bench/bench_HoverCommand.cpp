// Cost of the hover button's full paint (classic and themed) and of one mouse move over it, beside
// a QPushButton repaint of the same size measured in the same run. Goal: at most twice the
// QPushButton figure. Reported, not asserted.

#include "hoverbutton/HoverCommand.h"
#include "platform/ui/Picture.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/ScaleUnits.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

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

// A shown form with one hover button as Korvale's windows load it.
struct HoverForm {
    explicit HoverForm(bool themed)
    {
        form.resize(200, 80);
        button = new Lumbra::HoverCommand(&form);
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
        form.show();
        QCoreApplication::processEvents();
    }

    QWidget form;
    Lumbra::HoverCommand* button = nullptr;
};

void HoverCommandPaintClassic(benchmark::State& state)
{
    HoverForm hover(false);
    for (auto _ : state)
        hover.button->repaint();
}
BENCHMARK(HoverCommandPaintClassic);

void HoverCommandPaintThemed(benchmark::State& state)
{
    HoverForm hover(true);
    for (auto _ : state)
        hover.button->repaint();
}
BENCHMARK(HoverCommandPaintThemed);

void HoverCommandMouseMove(benchmark::State& state)
{
    HoverForm hover(false);
    int x = 10;
    for (auto _ : state) {
        x = x == 10 ? 11 : 10;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 12), QPointF(x, 12), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(hover.button, &move);
    }
}
BENCHMARK(HoverCommandMouseMove);

void QPushButtonRepaint(benchmark::State& state)
{
    QWidget form;
    form.resize(200, 80);
    auto* button = new QPushButton(QIcon(QPixmap::fromImage(pictureImage())), QStringLiteral("&Settings"), &form);
    button->setGeometry(QRect(QPoint(10, 10), buttonSize));
    form.show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        button->repaint();
}
BENCHMARK(QPushButtonRepaint);

// Prints each hover figure as a multiple of the QPushButton repaint after the usual table.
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
        const auto reference = m_nanoseconds.find("QPushButtonRepaint");
        if (reference == m_nanoseconds.end() || reference->second <= 0)
            return;
        std::printf("\nRelative to a QPushButton repaint of %dx%d (goal: at most 2.0):\n", buttonSize.width(),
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
