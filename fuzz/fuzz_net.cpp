// Feeds the network arbitrary window sizes and mouse presses on every task,
// trained and untrained, and checks what must hold whatever the user does:
// columns fit and stay inside the image, the picture is drawn where the
// geometry says, a press flips at most one input neuron, and a trained
// network answers every pattern with its goal.
//
// Input layout (FuzzedDataProvider): task, trained, image present, client
// size, painting on, then a sequence of operations until the data runs out.
#include "ImageControl.h"
#include "UNNet.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int MaxClient = 10000;
// The bitmap is made at the client size of its first use; larger windows
// only grow the client area. Capped so one input stays quick.
constexpr int MaxBitmap = 256;
constexpr int MaxOperations = 24;
constexpr std::array<int, 7> LayerCounts = { 1, 2, 4, 5, 8, 16, 256 };

// For the checks that walk every drawn operation: coverage there guides the
// search nowhere and costs a third of its time.
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))

// What the input has done so far, printed with a failure.
std::string Trail;

[[noreturn]] void Fail(const char* file, int line, const char* what)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n  after: %s\n", file, line, what, Trail.c_str());
    std::fflush(stderr);
    std::abort();
}

#define CHECK(cond)                                                                                                    \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            Fail(__FILE__, __LINE__, #cond);                                                                           \
    } while (0)

void Note(const char* format, long long a = 0, long long b = 0, long long c = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c);
    Trail += text;
}

// ---- A canvas that records every call and paints into a real bitmap ----

enum class TOpKind { Fill, Move, Line };

struct TOp {
    TOpKind Kind;
    TColor Color; // brush for fills, pen for lines
    int X1, Y1, X2, Y2;
};

class TRecordingCanvas : public TCanvas {
public:
    TRecordingCanvas(QImage& bitmap, bool paint)
        : Ops(Store())
        , Real(bitmap)
        , Paint(paint)
    {
        Ops.clear();
    }
    NO_COVERAGE void SetBrushColor(TColor color) override
    {
        Brush = color;
        Real.SetBrushColor(color);
    }
    NO_COVERAGE void FillRect(const TRect& r) override
    {
        Ops.push_back({ TOpKind::Fill, Brush, r.Left, r.Top, r.Right, r.Bottom });
        if (Paint)
            Real.FillRect(r);
    }
    NO_COVERAGE void SetPenColor(TColor color) override
    {
        Pen = color;
        Real.SetPenColor(color);
    }
    NO_COVERAGE void MoveTo(int x, int y) override
    {
        Ops.push_back({ TOpKind::Move, Pen, x, y, x, y });
        PenX = x;
        PenY = y;
        Real.MoveTo(x, y);
    }
    NO_COVERAGE void LineTo(int x, int y) override
    {
        Ops.push_back({ TOpKind::Line, Pen, PenX, PenY, x, y });
        PenX = x;
        PenY = y;
        if (Paint)
            Real.LineTo(x, y);
    }

    std::vector<TOp>& Ops;

private:
    // Shared by every input so its memory is allocated once: an 8-bit task
    // draws about 19,000 operations per redraw.
    static std::vector<TOp>& Store()
    {
        static std::vector<TOp> ops;
        return ops;
    }
    TBitmapCanvas Real;
    // Painting the bitmap takes nine tenths of an input's time, so only
    // the inputs that ask for it pay for it.
    bool Paint;
    TColor Brush = 0;
    TColor Pen = 0;
    int PenX = 0;
    int PenY = 0;
};

class TFuzzImage : public TImage {
public:
    TFuzzImage(int width, int height, bool paint)
        : Width(width)
        , Height(height)
        , Bitmap(paint ? std::clamp(width, 1, MaxBitmap) : 1, paint ? std::clamp(height, 1, MaxBitmap) : 1,
              QImage::Format_RGB32)
        , Recorder(Bitmap, paint)
    {
        Bitmap.fill(0xFFFFFFFF);
    }
    int ClientWidth() const override { return Width; }
    int ClientHeight() const override { return Height; }
    TCanvas& Canvas() override { return Recorder; }
    void Update() override { ++Updates; }
    void SetOnMouseDown(TMouseDownEvent handler) override { OnMouseDown = std::move(handler); }

    int Width;
    int Height;
    int Updates = 0;
    QImage Bitmap;
    TRecordingCanvas Recorder;
    TMouseDownEvent OnMouseDown;
};

// ---- Trained networks, one per task, made once ---------------------------

struct TState {
    TBytes In, Hidden, Out, Goal;
    TIntMatrix Weights;
    bool operator==(const TState&) const = default;
};

TState Snapshot(const TNet& net)
{
    return { net.InLayer->Data, net.HiddenLayer->Data, net.OutLayer->Data, net.GoalLayer->Data, net.Weights };
}

const TState& Trained(int task)
{
    static std::array<std::optional<TState>, TaskCount> cache;
    if (!cache[task]) {
        TNet net(static_cast<std::uint8_t>(task));
        net.Train();
        cache[task] = Snapshot(net);
    }
    return *cache[task];
}

void Restore(TNet& net, const TState& state)
{
    net.InLayer->Data = state.In;
    net.HiddenLayer->Data = state.Hidden;
    net.OutLayer->Data = state.Out;
    net.GoalLayer->Data = state.Goal;
    net.Weights = state.Weights;
}

// ---- Geometry -------------------------------------------------------------

int NeuronTop(const TLayer& layer, int i)
{
    return layer.Top + i * (layer.NeuronHeight + layer.Gap);
}

// The column after Arrange with client height h (or no image).
void CheckArranged(const TLayer& layer, std::optional<int> h)
{
    const int n = layer.Count();
    CHECK(layer.NeuronWidth == 20);
    CHECK(layer.Right == layer.Left + layer.NeuronWidth);
    CHECK(layer.Top >= 0);
    CHECK(layer.NeuronHeight >= 0);
    CHECK(layer.Gap >= 0);
    CHECK(layer.Bottom == n * layer.NeuronHeight + layer.Top + (n - 1) * layer.Gap);
    CHECK(layer.Bottom >= layer.Top);
    if (!h) {
        CHECK(layer.Top == 20 && layer.NeuronHeight == 20 && layer.Gap == 10);
        return;
    }
    const int height = *h;
    // Centred, and never outside the client area.
    CHECK(layer.Bottom <= height);
    CHECK(layer.Top == (height - (layer.Bottom - layer.Top)) / 2);
    const int defaultTop = (height - (n * 20 + (n - 1) * 10)) / 2;
    if (defaultTop >= 1) {
        CHECK(layer.NeuronHeight == 20 && layer.Gap == 10);
    } else {
        // Refitted: equal shares of the height, the gap only what is left over.
        CHECK(layer.NeuronHeight == height / n);
        CHECK(layer.Gap <= 1);
        CHECK(n > 1 || layer.Gap == 0);
        if (height >= n)
            CHECK(layer.NeuronHeight >= 1);
    }
}

// The neuron a press at (x, y) must flip, in exact integer arithmetic.
std::optional<int> ExpectedBand(const TLayer& layer, int x, int y)
{
    if (x < layer.Left || x > layer.Right || y < layer.Top || y > layer.Bottom)
        return std::nullopt;
    if (layer.Bottom == layer.Top)
        return std::nullopt;
    const long long k = static_cast<long long>(layer.Count()) * (y - layer.Top) / (layer.Bottom - layer.Top);
    if (k >= layer.Count())
        return std::nullopt;
    // A press on a drawn rectangle always picks that rectangle's neuron.
    for (int i = 0; i < layer.Count(); ++i) {
        const int top = NeuronTop(layer, i);
        if (y >= top && y < top + layer.NeuronHeight)
            CHECK(k == i);
    }
    return static_cast<int>(k);
}

// ---- The picture ------------------------------------------------------------

class TOpReader {
public:
    explicit TOpReader(const std::vector<TOp>& ops)
        : Ops(ops)
    {
    }
    NO_COVERAGE const TOp& Next()
    {
        CHECK(Pos < Ops.size());
        return Ops[Pos++];
    }
    bool AtEnd() const { return Pos == Ops.size(); }

private:
    const std::vector<TOp>& Ops;
    std::size_t Pos = 0;
};

NO_COVERAGE void CheckFill(const TOp& op, TColor color, int left, int top, int right, int bottom)
{
    CHECK(op.Kind == TOpKind::Fill);
    CHECK(op.Color == color);
    CHECK(op.X1 == left && op.Y1 == top && op.X2 == right && op.Y2 == bottom);
    CHECK(op.X2 >= op.X1 && op.Y2 >= op.Y1);
}

NO_COVERAGE void CheckColumn(TOpReader& ops, const TLayer& layer, int x, int height)
{
    CHECK(layer.Left == x);
    CheckArranged(layer, height);
    for (int i = 0; i < layer.Count(); ++i) {
        const int top = NeuronTop(layer, i);
        CheckFill(
            ops.Next(), layer.Data[i] == 1 ? clRed : clSilver, layer.Left, top, layer.Right, top + layer.NeuronHeight);
        CHECK(top >= 0 && top + layer.NeuronHeight <= height);
    }
}

// One link: a 5-pixel stub out of the source, a slant, a 5-pixel stub in.
// Returns the two heights it runs at.
NO_COVERAGE std::pair<int, int> CheckLink(TOpReader& ops, TColor color, int fromX, int toX)
{
    const TOp& move = ops.Next();
    CHECK(move.Kind == TOpKind::Move && move.X1 == fromX);
    const int y1 = move.Y1;
    const TOp& out = ops.Next();
    CHECK(out.Kind == TOpKind::Line && out.Color == color);
    CHECK(out.X1 == fromX && out.Y1 == y1 && out.X2 == fromX + 5 && out.Y2 == y1);
    const TOp& slant = ops.Next();
    CHECK(slant.Kind == TOpKind::Line && slant.Color == color);
    CHECK(slant.X1 == fromX + 5 && slant.Y1 == y1 && slant.X2 == toX - 5);
    const int y2 = slant.Y2;
    const TOp& in = ops.Next();
    CHECK(in.Kind == TOpKind::Line && in.Color == color);
    CHECK(in.X1 == toX - 5 && in.Y1 == y2 && in.X2 == toX && in.Y2 == y2);
    return { y1, y2 };
}

// Everything one Redraw drew, in order, against the geometry it left.
NO_COVERAGE void CheckPicture(const TNet& net, const TFuzzImage& image)
{
    const int w = image.Width;
    const int h = image.Height;
    TOpReader ops(image.Recorder.Ops);
    CheckFill(ops.Next(), clWhite, 0, 0, w, h);

    // Column places: fractions of the width, rounded, left to right.
    const int xs[] = { net.InX, net.HiddenX, net.OutX, net.GoalX, net.WeightsX };
    const int tenths[] = { 1, 3, 5, 6, 7 };
    for (int i = 0; i < 5; ++i) {
        CHECK(xs[i] >= 0 && xs[i] <= w);
        CHECK(std::abs(xs[i] * 10.0 - w * tenths[i]) <= 5.0);
        if (i > 0)
            CHECK(xs[i - 1] <= xs[i]);
    }

    const TLayer& in = *net.InLayer;
    const TLayer& hidden = *net.HiddenLayer;
    const TLayer& out = *net.OutLayer;
    CheckColumn(ops, in, net.InX, h);
    CheckColumn(ops, out, net.OutX, h);
    CheckColumn(ops, *net.GoalLayer, net.GoalX, h);
    CheckColumn(ops, hidden, net.HiddenX, h);

    // Weight cells sit level with their hidden neuron.
    CHECK(net.Weights.size() == hidden.Data.size());
    for (int i = 0; i < hidden.Count(); ++i) {
        CHECK(net.Weights[i].size() == out.Data.size());
        const int top = NeuronTop(hidden, i);
        for (int j = 0; j < out.Count(); ++j) {
            const int left = net.WeightsX + 30 * j;
            CheckFill(
                ops.Next(), net.Weights[i][j] > 0 ? clRed : clSilver, left, top, left + 20, top + hidden.NeuronHeight);
        }
    }

    // Input links: each side spaced by the other side's neuron height, so an
    // end lies within that height below its neuron's top.
    for (int c = 0; c < in.Count(); ++c) {
        int lastY1 = INT_MIN;
        for (int e = 0; e < hidden.Count(); ++e) {
            const auto [y1, y2] = CheckLink(ops, clBlue, in.Right, hidden.Left);
            const int off1 = y1 - NeuronTop(in, c);
            const int off2 = y2 - NeuronTop(hidden, e);
            CHECK(off1 >= 0 && off1 < std::max(hidden.NeuronHeight, 1));
            CHECK(off2 >= 0 && off2 < std::max(in.NeuronHeight, 1));
            CHECK(y1 >= lastY1);
            lastY1 = y1;
        }
    }
    // Output links: spaced by the nominal height; blue where a weight is set.
    for (int i = 0; i < hidden.Count(); ++i)
        for (int j = 0; j < out.Count(); ++j) {
            const auto [y1, y2] = CheckLink(ops, net.Weights[i][j] != 0 ? clBlue : clSilver, hidden.Right, out.Left);
            const int off1 = y1 - NeuronTop(hidden, i);
            const int off2 = y2 - NeuronTop(out, j);
            CHECK(off1 >= 0 && off1 < net.LinkHeight);
            CHECK(off2 >= 0 && off2 < net.LinkHeight);
        }
    CHECK(ops.AtEnd());
}

void RedrawAndCheck(TNet& net, TFuzzImage& image)
{
    image.Recorder.Ops.clear();
    const int updates = image.Updates;
    net.Redraw();
    CHECK(image.Updates == updates + 1);
    CheckPicture(net, image);
}

// ---- Presses ----------------------------------------------------------------

int PressX(FuzzedDataProvider& data, const TLayer& layer)
{
    switch (data.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return data.ConsumeIntegral<int>();
    case 1:
        return data.PickValueInArray({ INT_MIN, -1, 0, 1, INT_MAX });
    default:
        return layer.Left + data.ConsumeIntegralInRange(-2, layer.NeuronWidth + 2);
    }
}

int PressY(FuzzedDataProvider& data, const TLayer& layer)
{
    switch (data.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return data.ConsumeIntegral<int>();
    case 1:
        return data.PickValueInArray({ INT_MIN, -1, 0, 1, INT_MAX });
    default:
        return layer.Top + data.ConsumeIntegralInRange(-2, layer.Bottom - layer.Top + 2);
    }
}

// A press on the picture, as the image control delivers it.
void PressAndCheck(FuzzedDataProvider& data, TNet& net, TFuzzImage* image, bool trained)
{
    const int x = PressX(data, *net.InLayer);
    const int y = PressY(data, *net.InLayer);
    const auto button = data.PickValueInArray({ TMouseButton::mbLeft, TMouseButton::mbRight, TMouseButton::mbMiddle });
    const auto shift = data.ConsumeIntegral<TShiftState>();
    Note("press(%lld,%lld) ", x, y);

    const TState before = Snapshot(net);
    const std::optional<int> flip = ExpectedBand(*net.InLayer, x, y);
    int updates = 0;
    if (image) {
        image->Recorder.Ops.clear();
        updates = image->Updates;
        CHECK(image->OnMouseDown);
        image->OnMouseDown(image, button, shift, x, y);
    } else {
        net.ImageMouseDown(nullptr, button, shift, x, y);
    }
    const TState after = Snapshot(net);

    if (!flip) {
        CHECK(after == before);
        if (image)
            CHECK(image->Updates == updates && image->Recorder.Ops.empty());
        return;
    }
    // Exactly that input neuron flipped; the weights are untouched.
    CHECK(after.In.size() == before.In.size());
    for (std::size_t i = 0; i < after.In.size(); ++i)
        CHECK(after.In[i] == (static_cast<int>(i) == *flip ? 1 - before.In[i] : before.In[i]));
    CHECK(after.Weights == before.Weights);

    // Then recognised: hidden neuron v alone, the output its weights, the goal beside it.
    const int v = net.InLayer->Value();
    for (std::size_t i = 0; i < after.Hidden.size(); ++i)
        CHECK(after.Hidden[i] == (static_cast<int>(i) == v ? 1 : 0));
    const int goal = TNet::Goal(net.Task, static_cast<std::uint8_t>(v));
    for (std::size_t j = 0; j < after.Out.size(); ++j) {
        CHECK(after.Out[j] == static_cast<std::uint8_t>(after.Weights[v][j]));
        CHECK(after.Goal[j] == ((goal >> j) & 1));
    }
    const int mask = (1 << net.OutLayer->Count()) - 1;
    const int answer = trained ? goal & mask : 0;
    CHECK(net.OutLayer->Value() == answer);
    // Asked again, it gives the same answer and changes nothing.
    CHECK(net.Recognize() == answer);
    CHECK(Snapshot(net) == after);

    if (image) {
        CHECK(image->Updates == updates + 1);
        CheckPicture(net, *image);
    }
}

// ---- A lone layer of every size the tasks use ------------------------------

void LoneLayer(FuzzedDataProvider& data)
{
    const int n = data.PickValueInArray(LayerCounts);
    const bool hasImage = data.ConsumeBool();
    const int h = data.ConsumeIntegralInRange(0, MaxClient);
    Note("layer(n=%lld,h=%lld,img=%lld) ", n, h, hasImage);
    TFuzzImage image(1, h, false);
    TLayer layer(n, hasImage ? &image : nullptr);
    CheckArranged(layer, hasImage ? std::optional<int>(h) : std::nullopt);
    CHECK(layer.Left == 20);

    // Placed as the picture places it, with some neurons on.
    layer.Left = data.ConsumeIntegralInRange(0, MaxClient);
    layer.Right = layer.Left + layer.NeuronWidth;
    layer.SetValue(data.ConsumeIntegral<std::int32_t>());
    for (int presses = data.ConsumeIntegralInRange(1, 4); presses > 0; --presses) {
        const int x = PressX(data, layer);
        const int y = PressY(data, layer);
        Note("at(%lld,%lld) ", x, y);
        const TBytes before = layer.Data;
        const std::optional<int> flip = ExpectedBand(layer, x, y);
        const bool flipped = layer.ToggleAt(x, y);
        CHECK(flipped == flip.has_value());
        for (int i = 0; i < n; ++i)
            CHECK(layer.Data[i] == (flip && *flip == i ? 1 - before[i] : before[i]));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const int task = data.ConsumeIntegralInRange(0, TaskCount - 1);
    const bool trained = data.ConsumeBool();
    const bool hasImage = data.ConsumeIntegralInRange(0, 7) != 0;
    const int w = data.ConsumeIntegralInRange(0, MaxClient);
    const int h = data.ConsumeIntegralInRange(0, MaxClient);
    const bool paint = data.ConsumeIntegralInRange(0, 3) == 0;
    Trail.clear();
    Note("task=%lld trained=%lld image=%lld ", task, trained, hasImage);
    Note("client=%lldx%lld paint=%lld ", w, h, paint);

    TFuzzImage image(w, h, paint);
    TNet net(static_cast<std::uint8_t>(task));
    if (hasImage)
        net.SetImage(&image);
    net.SetTask(static_cast<std::uint8_t>(task));
    CHECK(net.InLayer && net.HiddenLayer && net.OutLayer && net.GoalLayer);
    CHECK(net.InLayer->Count() == Tasks[task].Inputs);
    CHECK(net.OutLayer->Count() == Tasks[task].Outputs);
    CHECK(net.HiddenLayer->Count() == 1 << Tasks[task].Inputs);
    if (trained)
        Restore(net, Trained(task));
    if (hasImage)
        RedrawAndCheck(net, image);
    else
        CheckArranged(*net.InLayer, std::nullopt);

    for (int i = 0; i < MaxOperations && data.remaining_bytes() > 0; ++i) {
        switch (data.ConsumeIntegralInRange(0, 3)) {
        case 0: // the window is resized and the picture redrawn
            image.Width = data.ConsumeIntegralInRange(0, MaxClient);
            image.Height = data.ConsumeIntegralInRange(0, MaxClient);
            Note("redraw(%lldx%lld) ", image.Width, image.Height);
            if (hasImage)
                RedrawAndCheck(net, image);
            break;
        case 1: // resized only: presses still use the last redraw's geometry
            image.Width = data.ConsumeIntegralInRange(0, MaxClient);
            image.Height = data.ConsumeIntegralInRange(0, MaxClient);
            Note("resize(%lldx%lld) ", image.Width, image.Height);
            break;
        case 2:
            PressAndCheck(data, net, hasImage ? &image : nullptr, trained);
            break;
        default:
            LoneLayer(data);
            break;
        }
    }
    return 0;
}
