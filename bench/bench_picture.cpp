// The network picture on the real image control (offscreen Qt platform):
// one redraw of every task at the designed and at a full-screen size, and a
// complete task-4 run with the picture. Beside them, the same task-4 scene
// drawn with plain QPainter::drawLine (the peer) and the same pixels stored
// with no drawing logic at all (the floor). Ratios are printed at the end.
#include "ImageControl.h"
#include "LineRaster.h"
#include "UNNet.h"

#include <QApplication>
#include <QPen>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

QRgb ToRgb(TColor c)
{
    return qRgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// A shown, exposed image control of the given size, so that every redraw
// also pays for its repaint.
std::unique_ptr<TImageControl> MakeControl(int width, int height)
{
    auto control = std::make_unique<TImageControl>();
    control->resize(width, height);
    control->show();
    if (!QTest::qWaitForWindowExposed(control.get())) {
        std::fprintf(stderr, "the image control was never exposed\n");
        std::exit(1);
    }
    return control;
}

// An offscreen image whose canvas is a QImage and whatever canvas the bench
// gives it; nothing is shown.
class TBenchImage : public TImage {
public:
    TBenchImage(int width, int height)
        : Bitmap(width, height, QImage::Format_RGB32)
    {
        Bitmap.fill(Qt::white);
    }
    int ClientWidth() const override { return Bitmap.width(); }
    int ClientHeight() const override { return Bitmap.height(); }
    TCanvas& Canvas() override { return *Surface; }
    void Update() override { }
    void SetOnMouseDown(TMouseDownEvent) override { }

    QImage Bitmap;
    TCanvas* Surface = nullptr;
};

// What a Qt programmer would write first: one painter, fillRect for fills
// and drawLine for lines, a one-pixel pen with a flat cap.
class TPainterCanvas : public TCanvas {
public:
    explicit TPainterCanvas(QImage& bitmap)
        : Painter(&bitmap)
    {
    }
    void SetBrushColor(TColor color) override { Brush = QColor::fromRgb(ToRgb(color)); }
    void FillRect(const TRect& r) override
    {
        Painter.fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), Brush);
    }
    void SetPenColor(TColor color) override
    {
        QPen pen(QColor::fromRgb(ToRgb(color)), 1);
        pen.setCapStyle(Qt::FlatCap);
        Painter.setPen(pen);
    }
    void MoveTo(int x, int y) override { Pen = QPoint(x, y); }
    void LineTo(int x, int y) override
    {
        const QPoint to(x, y);
        Painter.drawLine(Pen, to);
        Pen = to;
    }
    // Makes everything drawn so far visible in the bitmap.
    void Flush() { Painter.end(); }

private:
    QPainter Painter;
    QColor Brush;
    QPoint Pen;
};

// A canvas that paints nothing but notes the place (pixel index from the
// bitmap's start) and colour of every pixel store the real canvas makes, in
// the same order.
struct TStore {
    std::uint32_t Index;
    QRgb Color;
};

class TRecordingCanvas : public TCanvas {
public:
    explicit TRecordingCanvas(QImage& bitmap)
        : Bitmap(bitmap)
    {
    }
    void SetBrushColor(TColor color) override { Brush = ToRgb(color); }
    void FillRect(const TRect& r) override
    {
        const QRect area = QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top) & Bitmap.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                Stores.push_back({ Pixel(x, y), Brush });
    }
    void SetPenColor(TColor color) override { Pen = ToRgb(color); }
    void MoveTo(int x, int y) override
    {
        PenX = x;
        PenY = y;
    }
    void LineTo(int x, int y) override
    {
        const raster::TPixels pixels { Bitmap.bits(), Bitmap.bytesPerLine(), Bitmap.width(), Bitmap.height() };
        raster::ForEachLinePixel(pixels, PenX, PenY, x, y, [this, &pixels](unsigned char* pixel) {
            Stores.push_back({ static_cast<std::uint32_t>((pixel - pixels.Origin) / sizeof(QRgb)), Pen });
            ++LinePixels;
        });
        PenX = x;
        PenY = y;
    }
    std::uint32_t Pixel(int x, int y) const
    {
        return static_cast<std::uint32_t>(y * Bitmap.bytesPerLine() / sizeof(QRgb) + x);
    }

    std::vector<TStore> Stores;
    long LinePixels = 0;

private:
    QImage& Bitmap;
    QRgb Brush = 0;
    QRgb Pen = 0;
    int PenX = 0;
    int PenY = 0;
};

void BM_Redraw(benchmark::State& state)
{
    const auto task = static_cast<std::uint8_t>(state.range(0));
    auto control = MakeControl(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    TNet net(task);
    net.SetImage(control.get());
    net.SelectTask(task);
    for (auto _ : state) {
        net.Redraw();
        benchmark::ClobberMemory();
    }
    state.SetLabel(Tasks[task].Text);
}

// The task-4 scene, drawn into a plain QImage by the given kind of canvas.
template <class Canvas> struct TScene {
    TScene(int width, int height)
        : Image(width, height)
        , Surface(Image.Bitmap)
        , Net(tsMul4)
    {
        Image.Surface = &Surface;
        Net.SetImage(&Image);
        Net.SetTask(tsMul4);
    }
    TBenchImage Image;
    Canvas Surface;
    TNet Net;
};

// The pixels in which two pictures of the same size differ.
long DifferingPixels(const QImage& a, const QImage& b)
{
    long count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

void BM_PeerDrawLine(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    TScene<TPainterCanvas> scene(width, height);
    for (auto _ : state) {
        scene.Net.Redraw();
        benchmark::ClobberMemory();
    }
    // How far Qt's own line ends are from the picture the control draws.
    TImageControl control;
    control.resize(width, height);
    TNet net(tsMul4);
    net.SetImage(&control);
    net.SelectTask(tsMul4);
    scene.Surface.Flush();
    state.counters["differing_pixels"] = static_cast<double>(DifferingPixels(scene.Image.Bitmap, control.Bitmap()));
}

// The same scene drawn by the image control's canvas without showing it, to
// compare drawing alone with the peer and the floor.
void BM_RedrawUnshown(benchmark::State& state)
{
    TImageControl control;
    control.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    TNet net(tsMul4);
    net.SetImage(&control);
    net.SelectTask(tsMul4);
    for (auto _ : state) {
        net.Redraw();
        benchmark::ClobberMemory();
    }
}

// The stores one redraw of the task-4 scene makes, replayed once into the
// scene's bitmap; false unless that rebuilds the control's picture exactly.
bool RecordStores(TScene<TRecordingCanvas>& scene)
{
    scene.Net.Redraw();
    TImageControl control;
    control.resize(scene.Image.ClientWidth(), scene.Image.ClientHeight());
    TNet net(tsMul4);
    net.SetImage(&control);
    net.SelectTask(tsMul4);
    QRgb* const pixels = reinterpret_cast<QRgb*>(scene.Image.Bitmap.bits());
    for (const TStore& s : scene.Surface.Stores)
        pixels[s.Index] = s.Color;
    return scene.Image.Bitmap == control.Bitmap();
}

// The floor: a list of pixel addresses and colours, and nothing but the stores.
void BM_Floor(benchmark::State& state)
{
    TScene<TRecordingCanvas> scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!RecordStores(scene)) {
        state.SkipWithError("recorded pixels differ from the control's picture");
        return;
    }
    struct TAddressStore {
        QRgb* Address;
        QRgb Color;
    };
    QRgb* const pixels = reinterpret_cast<QRgb*>(scene.Image.Bitmap.bits());
    std::vector<TAddressStore> stores;
    for (const TStore& s : scene.Surface.Stores)
        stores.push_back({ pixels + s.Index, s.Color });
    for (auto _ : state) {
        for (const TAddressStore& s : stores)
            *s.Address = s.Color;
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(stores.size());
    state.counters["line_pixels"] = static_cast<double>(scene.Surface.LinePixels);
}

// A lower floor still: 32-bit indices instead of addresses halve the list's
// own memory traffic.
void BM_FloorIndexed(benchmark::State& state)
{
    TScene<TRecordingCanvas> scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!RecordStores(scene)) {
        state.SkipWithError("recorded pixels differ from the control's picture");
        return;
    }
    QRgb* const pixels = reinterpret_cast<QRgb*>(scene.Image.Bitmap.bits());
    const std::vector<TStore>& stores = scene.Surface.Stores;
    for (auto _ : state) {
        for (const TStore& s : stores)
            pixels[s.Index] = s.Color;
        benchmark::ClobberMemory();
    }
}

void BM_TrainTask4WithPicture(benchmark::State& state)
{
    auto control = MakeControl(723, 418);
    TNet net(tsMul4);
    TStringList log;
    net.Memo = &log;
    net.SetImage(control.get());
    for (auto _ : state) {
        net.Train();
        benchmark::DoNotOptimize(log.Lines.data());
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({ 723, 418 })->Args({ 1920, 1040 });
}

void TasksAndSizes(benchmark::internal::Benchmark* b)
{
    for (int task = 0; task < TaskCount; ++task)
        b->Args({ task, 723, 418 })->Args({ task, 1920, 1040 });
}

BENCHMARK(BM_Redraw)->Apply(TasksAndSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawUnshown)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerDrawLine)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorIndexed)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrainTask4WithPicture)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the real time of every benchmark so the ratios can be printed: the
// median when repetitions give one, else the mean of the runs.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& run : reports) {
            if (run.error_occurred)
                continue;
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    Medians[name] = seconds;
            } else {
                auto& [sum, count] = Runs[name];
                sum += seconds;
                ++count;
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

    // Seconds per iteration, or 0 if the benchmark did not run.
    double Seconds(const std::string& name) const
    {
        if (const auto it = Medians.find(name); it != Medians.end())
            return it->second;
        const auto it = Runs.find(name);
        return it == Runs.end() ? 0.0 : it->second.first / it->second.second;
    }

private:
    std::map<std::string, double> Medians;
    std::map<std::string, std::pair<double, int>> Runs;
};

void PrintRatios(const TRatioReporter& r)
{
    for (const char* size : { "723/418", "1920/1040" }) {
        const std::string s = size;
        const double ours = r.Seconds("BM_Redraw/4/" + s);
        const double drawOnly = r.Seconds("BM_RedrawUnshown/" + s);
        const double peer = r.Seconds("BM_PeerDrawLine/" + s);
        const double floor = r.Seconds("BM_Floor/" + s);
        const double indexed = r.Seconds("BM_FloorIndexed/" + s);
        if (ours == 0 || drawOnly == 0 || peer == 0 || floor == 0 || indexed == 0)
            continue;
        std::printf("task 4 at %s: peer/ours %.1fx (drawing only %.1fx); ours/floor %.2fx (drawing only %.2fx); "
                    "against the indexed floor %.2fx (%.2fx)\n",
            size, peer / ours, peer / drawOnly, ours / floor, drawOnly / floor, ours / indexed, drawOnly / indexed);
    }
    if (const double train = r.Seconds("BM_TrainTask4WithPicture/min_time:2.000"); train > 0)
        std::printf("complete task-4 run with the picture: %.3f s\n", train);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
