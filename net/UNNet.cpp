/*
 * Holds the network model: the task table, layer storage and layout, and training. SetTask looks a
 * task up in Tasks, and Build makes four layers from it, the hidden one with a neuron for each
 * input pattern. Recognize reads the input layer as a number, turns on that one hidden neuron and
 * copies its weight row to the output layer. Train rebuilds the network and steps through every
 * pattern twice, adding goal minus output to the active row. Recognize, Train and ListWeights need
 * the layers that Build makes for nonzero sizes.
 */
#include "UNNet.h"

#include <algorithm>
#include <cmath>

// Inputs counts input neurons and Outputs counts result bits; the 8-bit root needs five because
// sqrt(255) rounds to 16.
const std::array<TTaskInfo, TaskCount> Tasks = { {
    { "Логическое \"И\"", 2, 1 },
    { "Логическое \"ИЛИ\"", 2, 1 },
    { "Исключающее \"ИЛИ\"", 2, 1 },
    { "Умножение (2 бита)", 4, 4 },
    { "Умножение (4 бита)", 8, 8 },
    { "Корень (8 бит)", 8, 5 },
    { "Инверсия (8 бит)", 8, 8 },
} };

int RoundHalfEven(double x)
{
    // std::round takes halves away from zero; the column positions need
    // them to go to the even neighbour (72.5 -> 72).
    const double r = std::nearbyint(x); // default rounding mode is to-nearest-even
    return static_cast<int>(r);
}

std::unique_ptr<TNet> Net = std::make_unique<TNet>(0);

void FreeNet()
{
    Net.reset();
}

// ---- TLayer -------------------------------------------------------------

TLayer::TLayer(std::int32_t count, TImage* image)
{
    SetCount(count);
    Clear();
    // Image is set before Arrange so the column fits the image's height; a null image keeps Top at
    // 20.
    Image = image;
    Arrange();
}

TLayer::~TLayer()
{
    SetCount(0);
}

std::int32_t TLayer::Count() const
{
    return static_cast<std::int32_t>(Data.size());
}

void TLayer::SetCount(std::int32_t n)
{
    Data.resize(n > 0 ? static_cast<std::size_t>(n) : 0u, 0);
}

void TLayer::Clear()
{
    std::fill(Data.begin(), Data.end(), std::uint8_t { 0 });
}

void TLayer::SetValue(std::int32_t v)
{
    const auto bits = static_cast<std::uint32_t>(v);
    // The i < 32 guard keeps the shift inside 32 bits; v = 5 with four neurons gives states 1, 0,
    // 1, 0.
    for (std::int32_t i = 0; i < Count(); ++i)
        Data[i] = (i < 32 && ((bits >> i) & 1u)) ? 1 : 0;
}

std::uint8_t TLayer::Value() const
{
    std::uint8_t result = 0;
    // Only the first eight neurons have a bit in an 8-bit number.
    for (std::int32_t i = 0; i < Count() && i < 8; ++i)
        if (Data[i] != 0)
            result = static_cast<std::uint8_t>(result + (1u << i));
    return result;
}

std::string TLayer::AsText() const
{
    std::string text;
    for (std::int32_t i = Count() - 1; i >= 0; --i)
        text += std::to_string(Data[i]);
    return text;
}

void TLayer::Arrange()
{
    const std::int32_t n = Count();
    NeuronWidth = 20;
    NeuronHeight = 20;
    Gap = 10;
    Left = 20;
    Right = Left + NeuronWidth;
    if (!Image) {
        Top = 20;
    } else {
        const std::int32_t h = Image->ClientHeight();
        // Centres the column. With n = 16 and height 300 the default 470 pixels give Top = -85, so
        // the branch below picks 18-pixel neurons, no gap and Top 6.
        Top = (h - (n * NeuronHeight + (n - 1) * Gap)) / 2;
        if (Top < 1 && n > 0) {
            // Too tall for the defaults: share the height out equally. A
            // single neuron has no gap to divide the rest among.
            NeuronHeight = h / n;
            // Gap takes what the integer division left over; n = 256 at height 200 gives
            // NeuronHeight 0, Gap 0 and Top equal to Bottom.
            Gap = n > 1 ? (h - n * NeuronHeight) / (n - 1) : 0;
            Top = (h - (n * NeuronHeight + (n - 1) * Gap)) / 2;
        }
        if (Top < 0) // only with a negative client height
            Top = 0;
    }
    Bottom = n * NeuronHeight + Top + (n - 1) * Gap;
}

// ---- TNet ---------------------------------------------------------------

TNet::TNet(std::uint8_t task)
    : Task(task)
{
}

TNet::~TNet()
{
    Build(0, 0);
}

void TNet::Build(std::int32_t inCount, std::int32_t outCount)
{
    InLayer.reset();
    HiddenLayer.reset();
    OutLayer.reset();
    GoalLayer.reset();
    // There is one hidden neuron per input pattern: 2 inputs give 4 and 8 give 256. HiddenCount is
    // set even for zero sizes.
    HiddenCount = static_cast<std::int32_t>(std::trunc(std::pow(2.0, inCount)));
    InCount = inCount;
    OutCount = outCount;
    if (inCount == 0 || outCount == 0) {
        Weights.clear();
        return;
    }
    InLayer = std::make_unique<TLayer>(inCount, Image);
    HiddenLayer = std::make_unique<TLayer>(HiddenCount, Image);
    OutLayer = std::make_unique<TLayer>(outCount, Image);
    GoalLayer = std::make_unique<TLayer>(outCount, Image);
    Weights.assign(
        static_cast<std::size_t>(HiddenCount), std::vector<std::int32_t>(static_cast<std::size_t>(outCount), 0));
    ClearNet();
}

void TNet::ClearNet()
{
    for (TLayer* layer : { InLayer.get(), HiddenLayer.get(), OutLayer.get(), GoalLayer.get() })
        if (layer)
            layer->Clear();
    for (auto& row : Weights)
        std::fill(row.begin(), row.end(), 0);
}

void TNet::SetTask(std::uint8_t task)
{
    Task = task;
    // at throws std::out_of_range for task 7 or more, and Task has already been stored by then.
    const TTaskInfo& info = Tasks.at(task);
    Build(info.Inputs, info.Outputs);
}

void TNet::SelectTask(std::uint8_t task)
{
    SetTask(task);
    Redraw();
}

std::uint8_t TNet::Goal(std::uint8_t task, std::uint8_t v)
{
    const bool a = (v & 1) != 0;
    const bool b = (v & 2) != 0;
    switch (task) {
    case tsAnd:
        return a && b;
    case tsOr:
        return a || b;
    case tsXor:
        return a != b;
    case tsMul2:
        // The low two bits times the next two: v = 11 (binary 1011) gives 3 * 2 = 6.
        return static_cast<std::uint8_t>((v & 3) * ((v & 12) >> 2));
    case tsMul4:
        return static_cast<std::uint8_t>((v & 15) * ((v & 240) >> 4));
    case tsRoot8:
        // v = 7 gives 2.65, so 3; an integer's root is never an exact half.
        return static_cast<std::uint8_t>(RoundHalfEven(std::sqrt(static_cast<double>(v))));
    case tsInv8:
        // v is promoted to int before ~, and the cast keeps the low eight bits: 5 gives 250.
        return static_cast<std::uint8_t>(~v);
    default:
        return 0;
    }
}

std::uint8_t TNet::Recognize()
{
    // v stays below HiddenCount because Value reads only the input layer's bits, so the at below
    // always finds a neuron.
    const std::uint8_t v = InLayer->Value();
    HiddenLayer->Clear();
    HiddenLayer->Data.at(v) = 1;
    OutLayer->Clear();
    for (std::int32_t i = 0; i < OutCount; ++i)
        OutLayer->Data[i] = static_cast<std::uint8_t>(OutLayer->Data[i] + HiddenLayer->Data[v] * Weights[v][i]);
    GoalLayer->SetValue(Goal(Task, v));
    return OutLayer->Value();
}

void TNet::Train()
{
    SetTask(Task);
    std::int32_t errors = 0;
    if (Memo)
        Memo->Clear();
    std::uint8_t p = 0;
    // This makes 2 * HiddenCount + 1 steps: every pattern twice, then pattern 0 again. The second
    // pass shows what was learned.
    for (std::int32_t step = 0; step <= 2 * HiddenCount; ++step) {
        InLayer->SetValue(p);
        const std::uint8_t g = Goal(Task, p);
        GoalLayer->SetValue(g);
        std::string text = InLayer->AsText() + "=" + std::to_string(g);
        const std::uint8_t o = Recognize();
        text += " (" + std::to_string(o) + ")";
        // The picture is drawn before the correction, so it shows the answer the network gave.
        Redraw();
        for (std::int32_t i = 0; i < OutCount; ++i) {
            // Only row p of HiddenLayer is 1, so only pattern p's weights change. Because a
            // pattern's goal is fixed, each weight moves from 0 to its goal bit once and stays
            // there.
            const std::int32_t diff = std::int32_t { GoalLayer->Data[i] } - std::int32_t { OutLayer->Data[i] };
            if (diff != 0) {
                for (std::int32_t j = 0; j < HiddenCount; ++j)
                    Weights[j][i] += diff * HiddenLayer->Data[j];
                // This counts wrong output bits, not wrong patterns.
                ++errors;
            }
        }
        if (Memo)
            Memo->Add("Шаг=" + std::to_string(step) + "  " + text);
        p = p < HiddenCount - 1 ? static_cast<std::uint8_t>(p + 1) : 0;
    }
    ListWeights();
    if (Memo)
        Memo->Add("Ошибок = " + std::to_string(errors));
}

void TNet::ListWeights()
{
    if (!Memo)
        return;
    Memo->Add("Обученные веса:");
    for (std::int32_t i = 0; i < HiddenLayer->Count(); ++i)
        for (std::int32_t j = 0; j < OutLayer->Count(); ++j)
            Memo->Add("W[" + std::to_string(i) + "," + std::to_string(j) + "]=" + std::to_string(Weights[i][j]));
}
