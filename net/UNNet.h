// The network model: binary neuron layers, the seven tasks, and a
// one-hot lookup network that learns a task by error correction.
#pragma once

#include "Platform.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using TBytes = std::vector<std::uint8_t>;
using TIntMatrix = std::vector<std::vector<std::int32_t>>;

// Task numbers; the task list shows them in this order.
enum TTask : std::uint8_t { tsAnd, tsOr, tsXor, tsMul2, tsMul4, tsRoot8, tsInv8 };

struct TTaskInfo {
    const char* Text; // as the task list shows it
    int Inputs;
    int Outputs;
};

inline constexpr int TaskCount = 7;
extern const std::array<TTaskInfo, TaskCount> Tasks;

// Nearest integer, an exact half going to the even neighbour.
int RoundHalfEven(double x);

// One layer of binary neurons, drawn as a vertical column of rectangles.
class TLayer {
public:
    // Sizes the layer, clears it and fits its column to image (may be null).
    TLayer(std::int32_t count, TImage* image);
    ~TLayer();
    TLayer(const TLayer&) = delete;
    TLayer& operator=(const TLayer&) = delete;

    // Number of neurons.
    std::int32_t Count() const;
    // Resizes to n neurons; new ones are 0.
    void SetCount(std::int32_t n);
    // Sets every neuron to 0.
    void Clear();
    // Neuron i := bit i of v; bits at or above Count are ignored.
    void SetValue(std::int32_t v);
    // The neurons read as a number, neuron 0 lowest, modulo 256.
    std::uint8_t Value() const;
    // The states as digits, the highest-numbered neuron first.
    std::string AsText() const;
    // Fits the column to the image's client height.
    void Arrange();
    // Paints the neurons: red when on, silver otherwise.
    void Draw();
    // Flips the neuron whose band holds (x, y); true if one flipped.
    bool ToggleAt(int x, int y);

    TBytes Data;
    TImage* Image = nullptr; // not owned
    std::int32_t NeuronWidth = 20;
    std::int32_t NeuronHeight = 20;
    std::int32_t Gap = 10;
    std::int32_t Left = 20;
    std::int32_t Top = 20;
    std::int32_t Right = 40;
    std::int32_t Bottom = 40;
};

// The whole network: input, hidden, output and goal layers and the
// hidden-to-output weights.
class TNet {
public:
    // An empty network for task; nothing is built until SetTask.
    explicit TNet(std::uint8_t task);
    ~TNet();
    TNet(const TNet&) = delete;
    TNet& operator=(const TNet&) = delete;

    // Remakes the layers and a zero weight matrix for the given sizes.
    void Build(std::int32_t inCount, std::int32_t outCount);
    // Clears all layers and zeroes the weights.
    void ClearNet();
    // Stores the task and builds the network for it.
    void SetTask(std::uint8_t task);
    // SetTask, then Redraw.
    void SelectTask(std::uint8_t task);
    // Desired output of task for input pattern v.
    static std::uint8_t Goal(std::uint8_t task, std::uint8_t v);
    // Forward pass for the pattern in the input layer; returns the output.
    std::uint8_t Recognize();
    // One complete training run from zero weights, logged to Memo.
    void Train();
    // Writes the weights to Memo, one line each.
    void ListWeights();

    // Gives the network its image and binds the image's mouse presses.
    void SetImage(TImage* image);
    // A press on the image: flips an input neuron and shows the answer.
    void ImageMouseDown(TImage* sender, TMouseButton button, TShiftState shift, int x, int y);
    // Draws the whole picture, repaints, and pauses in slow mode.
    void Redraw();
    // The weight grid, its left edge at x.
    void DrawWeights(int x, const TIntMatrix& weights);
    // Lines from every input neuron to every hidden neuron.
    void DrawInLinks();
    // Lines from every hidden neuron to every output neuron.
    void DrawOutLinks();

    TImage* Image = nullptr; // not owned
    TStrings* Memo = nullptr; // not owned
    std::uint8_t Task = 0;
    std::unique_ptr<TLayer> InLayer;
    std::unique_ptr<TLayer> HiddenLayer;
    std::unique_ptr<TLayer> OutLayer;
    std::unique_ptr<TLayer> GoalLayer;
    TIntMatrix Weights;
    std::int32_t InCount = 0;
    std::int32_t HiddenCount = 0;
    std::int32_t OutCount = 0;
    std::int32_t LinkHeight = 20;
    std::int32_t InX = 0;
    std::int32_t HiddenX = 0;
    std::int32_t OutX = 0;
    std::int32_t GoalX = 0;
    std::int32_t WeightsX = 0;
    bool Slow = false;
};

// The program's one network. It exists from start-up; FreeNet ends it
// after the windows are gone and before the application object.
extern std::unique_ptr<TNet> Net;
void FreeNet();
