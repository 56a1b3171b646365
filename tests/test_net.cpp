// The network model: layers, goals, geometry and complete training logs.
#include "AndLog.h"
#include "Fakes.h"
#include "UNNet.h"

#include <gtest/gtest.h>
#include <numeric>

namespace {

// ---- Goal values --------------------------------------------------------

struct GoalCase {
    // Task number, input pattern and the goal value expected for that pattern.
    int task;
    int v;
    int goal;
};

// Names each case like "task3_v15" in gtest output.
void PrintTo(const GoalCase& c, std::ostream* os)
{
    *os << "task" << c.task << "_v" << c.v;
}

class GoalTest : public testing::TestWithParam<GoalCase> { };

TEST_P(GoalTest, MatchesHandWorkedValue)
{
    const GoalCase c = GetParam();
    // Goal takes bytes, so the ints are narrowed first; every value here fits in 0..255.
    EXPECT_EQ(TNet::Goal(static_cast<std::uint8_t>(c.task), static_cast<std::uint8_t>(c.v)), c.goal);
}

// Inputs wider than the task, such as 0xFF for a two-input task, must give the same goal as their
// low bits (0xFF as 3). For task 4 the expected values match the product of the high and low four
// bits: 255 gives 15*15 = 225, 0x1F gives 1*15 = 15.
INSTANTIATE_TEST_SUITE_P(AllTasks, GoalTest,
    testing::Values(GoalCase { 0, 3, 1 }, GoalCase { 0, 1, 0 }, GoalCase { 0, 0xFF, 1 }, GoalCase { 1, 2, 1 },
        GoalCase { 1, 0, 0 }, GoalCase { 2, 3, 0 }, GoalCase { 2, 2, 1 }, GoalCase { 2, 0xFD, 1 },
        GoalCase { 3, 15, 9 }, GoalCase { 3, 6, 2 }, GoalCase { 4, 255, 225 }, GoalCase { 4, 0x1F, 15 },
        GoalCase { 4, 0x10, 0 }, GoalCase { 5, 0, 0 }, GoalCase { 5, 2, 1 }, GoalCase { 5, 3, 2 }, GoalCase { 5, 6, 2 },
        GoalCase { 5, 7, 3 }, GoalCase { 5, 255, 16 }, GoalCase { 6, 0, 255 }, GoalCase { 6, 255, 0 },
        GoalCase { 6, 1, 254 }));

TEST(GoalOnes, SumOverPatternsGivesEachTasksErrorCount)
{
    // These are the same error counts the training logs end with (see the RunCase table). For task
    // 6, inverting all 256 eight-bit patterns gives half of the 2048 goal bits set, 1024.
    const int expected[TaskCount] = { 1, 3, 2, 14, 678, 615, 1024 };
    for (int task = 0; task < TaskCount; ++task) {
        const int patterns = 1 << Tasks[task].Inputs;
        const int mask = (1 << Tasks[task].Outputs) - 1;
        int ones = 0;
        for (int v = 0; v < patterns; ++v)
            ones += std::popcount(static_cast<unsigned>(TNet::Goal(task, v) & mask));
        EXPECT_EQ(ones, expected[task]) << "task " << task;
    }
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    // Only exact halves go to the even neighbour: 72.5 gives 72 and 73.5 gives 74, while 216.9 and
    // 506.1 round to the nearest.
    EXPECT_EQ(RoundHalfEven(72.5), 72);
    EXPECT_EQ(RoundHalfEven(73.5), 74);
    EXPECT_EQ(RoundHalfEven(361.5), 362);
    EXPECT_EQ(RoundHalfEven(216.9), 217);
    EXPECT_EQ(RoundHalfEven(506.1), 506);
    EXPECT_EQ(RoundHalfEven(0.5), 0);
}

// ---- Layer operations ---------------------------------------------------

TEST(Layer, SetValueValueAndAsText)
{
    TLayer four(4, nullptr);
    four.SetValue(1);
    // AsText prints the last neuron first, so Data[0], bit 0 of the value, is the rightmost
    // character.
    EXPECT_EQ(four.AsText(), "0001");
    EXPECT_EQ(four.Value(), 1);
    four.SetValue(6);
    EXPECT_EQ(four.AsText(), "0110");
    EXPECT_EQ(four.Value(), 6);

    TLayer two(2, nullptr);
    // 5 is binary 101; only bit 0 lands in a neuron, so Data is {1, 0} and Value reads back 1.
    two.SetValue(5); // bit 2 has no neuron
    EXPECT_EQ(two.Data, (TBytes { 1, 0 }));
    EXPECT_EQ(two.Value(), 1);

    TLayer eight(8, nullptr);
    eight.SetValue(255);
    EXPECT_EQ(eight.Value(), 255);
    EXPECT_EQ(eight.AsText(), "11111111");
    eight.Clear();
    EXPECT_EQ(eight.AsText(), "00000000");
    EXPECT_EQ(eight.Value(), 0);

    TLayer none(0, nullptr);
    EXPECT_EQ(none.AsText(), "");
    EXPECT_EQ(none.Value(), 0);
}

TEST(Layer, ValueWrapsAndCountsAnyNonzeroState)
{
    TLayer wide(12, nullptr);
    wide.SetValue(0xFFF);
    EXPECT_EQ(wide.Value(), 255); // neurons 8..11 have no 8-bit weight
    wide.Clear();
    // Value counts any nonzero byte as a set bit, while AsText prints the raw byte as a digit,
    // here the "7" second from the right.
    wide.Data[1] = 7; // not a state the network writes, but still "on"
    EXPECT_EQ(wide.Value(), 2);
    EXPECT_EQ(wide.AsText(), "000000000070");
}

TEST(Layer, SetValueOnALongLayerSetsOnlyTheBitsOfV)
{
    TLayer hidden(256, nullptr);
    // An int has 32 bits, so Data[0..31] become 1 and neurons 32..255 stay 0.
    hidden.SetValue(-1); // all 32 bits set
    EXPECT_EQ(std::accumulate(hidden.Data.begin(), hidden.Data.end(), 0), 32);
    EXPECT_EQ(hidden.Data[31], 1);
    EXPECT_EQ(hidden.Data[32], 0);
    EXPECT_EQ(hidden.Data[255], 0);
}

TEST(Layer, SetCountGrowsWithZeros)
{
    TLayer layer(2, nullptr);
    layer.SetValue(3);
    // Existing neuron states are kept; only the new neurons start at 0.
    layer.SetCount(4);
    EXPECT_EQ(layer.Data, (TBytes { 1, 1, 0, 0 }));
    EXPECT_EQ(layer.Count(), 4);
}

// ---- Arrange ------------------------------------------------------------

struct ArrangeCase {
    // The geometry Arrange should produce for count neurons in an image of the given height.
    int count;
    int height;
    int top;
    int bottom;
    int neuronHeight;
    int gap;
};

void PrintTo(const ArrangeCase& c, std::ostream* os)
{
    *os << "n" << c.count << "_h" << c.height;
}

class ArrangeTest : public testing::TestWithParam<ArrangeCase> { };

TEST_P(ArrangeTest, FitsTheColumn)
{
    const ArrangeCase c = GetParam();
    // Only the height matters here: Left and Right are 20 and 40 whatever the width. Constructing
    // the layer with an image arranges it at once.
    TFakeImage image(723, c.height);
    TLayer layer(c.count, &image);
    EXPECT_EQ(layer.Top, c.top);
    EXPECT_EQ(layer.Bottom, c.bottom);
    EXPECT_EQ(layer.NeuronHeight, c.neuronHeight);
    EXPECT_EQ(layer.Gap, c.gap);
    EXPECT_EQ(layer.Left, 20);
    EXPECT_EQ(layer.Right, 40);
}

// For 2 neurons in 418 pixels the column is 2*20 + 10 = 50 tall, so Top = (418 - 50)/2 = 184 and
// Bottom = 234. Sixteen 20-pixel neurons with gaps would not fit, so they become 26 pixels with no
// gap: Top 1, Bottom 417. 256 neurons of 1 pixel give Top (418 - 256)/2 = 81.
INSTANTIATE_TEST_SUITE_P(Heights, ArrangeTest,
    testing::Values(ArrangeCase { 1, 418, 199, 219, 20, 10 }, ArrangeCase { 2, 418, 184, 234, 20, 10 },
        ArrangeCase { 4, 418, 154, 264, 20, 10 }, ArrangeCase { 5, 418, 139, 279, 20, 10 },
        ArrangeCase { 8, 418, 94, 324, 20, 10 }, ArrangeCase { 16, 418, 1, 417, 26, 0 },
        ArrangeCase { 256, 418, 81, 337, 1, 0 },
        // Refits that end with Top 0: still inside the image.
        ArrangeCase { 16, 416, 0, 416, 26, 0 }, ArrangeCase { 256, 512, 0, 512, 2, 0 },
        ArrangeCase { 2, 51, 0, 51, 25, 1 },
        // One neuron that does not fit: no gap to divide, the neuron takes the height.
        ArrangeCase { 1, 21, 0, 21, 21, 0 }, ArrangeCase { 1, 0, 0, 0, 0, 0 },
        // Fewer pixels than neurons.
        ArrangeCase { 256, 100, 50, 50, 0, 0 }, ArrangeCase { 256, 255, 0, 255, 0, 1 }));

TEST(Arrange, WithoutImageUsesDefaults)
{
    // With no image the defaults give Top 20 and Bottom 20 + 2*20 + 10 = 70.
    TLayer layer(2, nullptr);
    EXPECT_EQ(layer.Top, 20);
    EXPECT_EQ(layer.Bottom, 70);
}

TEST(Arrange, EveryHeightLeavesUsableGeometry)
{
    for (int n : { 1, 2, 4, 5, 8, 16, 256 }) {
        TFakeImage image(723, 0);
        TLayer layer(n, &image);
        // The same layer is rearranged for each height, so every refit starts from the previous
        // result. The first ASSERT failure stops the sweep and names n and h.
        for (int h = 0; h <= 10000; ++h) {
            image.Height = h;
            layer.Arrange();
            ASSERT_GE(layer.Top, 0) << "n=" << n << " h=" << h;
            ASSERT_GE(layer.NeuronHeight, 0) << "n=" << n << " h=" << h;
            ASSERT_GE(layer.Gap, 0) << "n=" << n << " h=" << h;
            // Holds at every height, including those too small for the neurons.
            ASSERT_EQ(layer.Bottom, n * layer.NeuronHeight + layer.Top + (n - 1) * layer.Gap);
            if (h >= n) {
                ASSERT_GE(layer.NeuronHeight, 1) << "n=" << n << " h=" << h;
                ASSERT_LE(layer.Bottom, h) << "n=" << n << " h=" << h;
            }
        }
    }
}

// ---- Network ------------------------------------------------------------

TEST(Net, BuildSizesLayersAndZeroesWeights)
{
    // A freshly constructed network has no layers until SetTask builds them. The hidden layer gets
    // one neuron per input pattern, 2^Inputs, and the weights start as a zero matrix of hidden
    // rows by output columns.
    TNet net(0);
    EXPECT_FALSE(net.InLayer);
    EXPECT_TRUE(net.Weights.empty());
    for (int task = 0; task < TaskCount; ++task) {
        net.SetTask(task);
        const int hidden = 1 << Tasks[task].Inputs;
        EXPECT_EQ(net.Task, task);
        EXPECT_EQ(net.InLayer->Count(), Tasks[task].Inputs);
        EXPECT_EQ(net.HiddenLayer->Count(), hidden);
        EXPECT_EQ(net.OutLayer->Count(), Tasks[task].Outputs);
        EXPECT_EQ(net.GoalLayer->Count(), Tasks[task].Outputs);
        EXPECT_EQ(net.HiddenCount, hidden);
        ASSERT_EQ(net.Weights.size(), static_cast<std::size_t>(hidden));
        for (const auto& row : net.Weights)
            EXPECT_EQ(row, std::vector<std::int32_t>(Tasks[task].Outputs, 0));
    }
    // With zero inputs and outputs no layer is made, yet HiddenCount is 2^0 = 1.
    net.Build(0, 0);
    EXPECT_FALSE(net.InLayer || net.HiddenLayer || net.OutLayer || net.GoalLayer);
    EXPECT_TRUE(net.Weights.empty());
    EXPECT_EQ(net.HiddenCount, 1);
}

TEST(Net, RecognizeBeforeTrainingGivesZeroAndSetsGoal)
{
    // With all weights zero the output is 0. The hidden layer is one-hot at the input pattern, and
    // the goal layer holds Goal(tsMul2, 15), which is 9.
    TNet net(tsMul2);
    net.SetTask(tsMul2);
    net.InLayer->SetValue(15);
    EXPECT_EQ(net.Recognize(), 0);
    EXPECT_EQ(net.HiddenLayer->Data[15], 1);
    EXPECT_EQ(std::accumulate(net.HiddenLayer->Data.begin(), net.HiddenLayer->Data.end(), 0), 1);
    EXPECT_EQ(net.GoalLayer->Value(), 9);
}

TEST(Net, RedrawWithoutImageDoesNothingAndSlowDoesNotWait)
{
    TNet net(0);
    net.Slow = true;
    net.SelectTask(tsRoot8); // would pause 500 ms if it drew
    net.Redraw();
    EXPECT_EQ(net.InX, 0);
}

// A fresh network per call, with its log collected through Memo, so two calls can be compared line
// for line.
std::vector<std::string> TrainLog(int task)
{
    TNet net(static_cast<std::uint8_t>(task));
    TStringList log;
    net.Memo = &log;
    net.Train();
    return log.Lines;
}

TEST(Train, AndLogIsExact)
{
    EXPECT_EQ(TrainLog(tsAnd), AndLog);
}

TEST(Train, XorErrsOnlyAtStepsOneAndTwo)
{
    const std::vector<std::string> log = TrainLog(tsXor);
    // 9 step lines, one header, 4 weights and the error line make 15.
    ASSERT_EQ(log.size(), 15u);
    EXPECT_EQ(log[1], "Шаг=1  01=1 (0)");
    EXPECT_EQ(log[2], "Шаг=2  10=1 (0)");
    EXPECT_EQ(log[5], "Шаг=5  01=1 (1)");
    EXPECT_EQ(log[6], "Шаг=6  10=1 (1)");
    EXPECT_EQ(log[14], "Ошибок = 2");
}

TEST(Train, InversionFirstAndLastStepLines)
{
    const std::vector<std::string> log = TrainLog(tsInv8);
    // 513 step lines, one header, 256*8 = 2048 weights and the error line make 2563. Step 256
    // starts the second pass over the patterns, now answered as trained.
    ASSERT_EQ(log.size(), 2563u);
    EXPECT_EQ(log[0], "Шаг=0  00000000=255 (0)");
    EXPECT_EQ(log[1], "Шаг=1  00000001=254 (0)");
    EXPECT_EQ(log[256], "Шаг=256  00000000=255 (255)");
    EXPECT_EQ(log[512], "Шаг=512  00000000=255 (255)");
    EXPECT_EQ(log[513], "Обученные веса:");
    EXPECT_EQ(log[514], "W[0,0]=1");
    EXPECT_EQ(log[2561], "W[255,7]=0");
    EXPECT_EQ(log[2562], "Ошибок = 1024");
}

struct RunCase {
    int task;
    std::size_t lines;
    int errors;
    const char* lastStep;
    const char* lastWeight;
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << "task" << c.task;
}

class TrainRunTest : public testing::TestWithParam<RunCase> { };

TEST_P(TrainRunTest, LogHasTheRightShapeAndIsRepeatable)
{
    const RunCase c = GetParam();
    const std::vector<std::string> log = TrainLog(c.task);
    ASSERT_EQ(log.size(), c.lines);
    // Two passes over every pattern plus one more step. For AND that is 2*4 + 1 = 9 step lines, so
    // the header sits at index 9.
    const std::size_t steps = 2 * (std::size_t { 1 } << Tasks[c.task].Inputs) + 1;
    for (std::size_t s = 0; s < steps; ++s)
        ASSERT_EQ(log[s].rfind("Шаг=" + std::to_string(s) + "  ", 0), 0u) << log[s];
    EXPECT_EQ(log[steps - 1], c.lastStep);
    EXPECT_EQ(log[steps], "Обученные веса:");
    EXPECT_EQ(log[c.lines - 2], c.lastWeight);
    EXPECT_EQ(log.back(), "Ошибок = " + std::to_string(c.errors));
    // A second run must give the identical log, so training depends on nothing but the task.
    EXPECT_EQ(TrainLog(c.task), log);
}

// Line counts follow 2*2^in + 1 steps, one header, 2^in*out weights and one error line. Task 3
// gives 33 + 1 + 64 + 1 = 99, and task 5 gives 513 + 1 + 1280 + 1 = 1795.
INSTANTIATE_TEST_SUITE_P(AllTasks, TrainRunTest,
    testing::Values(RunCase { 0, 15, 1, "Шаг=8  00=0 (0)", "W[3,0]=1" },
        RunCase { 1, 15, 3, "Шаг=8  00=0 (0)", "W[3,0]=1" }, RunCase { 2, 15, 2, "Шаг=8  00=0 (0)", "W[3,0]=0" },
        RunCase { 3, 99, 14, "Шаг=32  0000=0 (0)", "W[15,3]=1" },
        RunCase { 4, 2563, 678, "Шаг=512  00000000=0 (0)", "W[255,7]=1" },
        RunCase { 5, 1795, 615, "Шаг=512  00000000=0 (0)", "W[255,4]=1" },
        RunCase { 6, 2563, 1024, "Шаг=512  00000000=255 (255)", "W[255,7]=0" }));

TEST(Train, TrainedNetworkAnswersEveryPattern)
{
    for (int task = 0; task < TaskCount; ++task) {
        TNet net(static_cast<std::uint8_t>(task));
        net.Train(); // no memo: nothing written, nothing breaks
        // Compared under the output mask, as in the goal sum above.
        const int outMask = (1 << Tasks[task].Outputs) - 1;
        for (int v = 0; v < (1 << Tasks[task].Inputs); ++v) {
            net.InLayer->SetValue(v);
            ASSERT_EQ(net.Recognize(), TNet::Goal(task, v) & outMask) << "task " << task << " v " << v;
        }
        for (const auto& row : net.Weights)
            for (int w : row)
                ASSERT_TRUE(w == 0 || w == 1);
    }
    TNet root(tsRoot8);
    root.Train();
    // The root of 255 is 16, which needs the fifth output neuron, printed most significant first.
    root.InLayer->SetValue(255);
    EXPECT_EQ(root.Recognize(), 16);
    EXPECT_EQ(root.OutLayer->AsText(), "10000");
}

TEST(Train, StartsFromZeroWhateverCameBefore)
{
    TNet net(tsAnd);
    TStringList log;
    net.Memo = &log;
    net.Train();
    // The second Train must drop this stray line and the tampered weight. Its log has to equal a
    // fresh run's exactly.
    log.Add("typed by the user");
    net.Weights[0][0] = 5;
    net.Train();
    EXPECT_EQ(log.Lines, TrainLog(tsAnd));
}

TEST(Train, RedrawsOncePerPresentation)
{
    TFakeImage image(723, 418);
    TNet net(tsXor);
    net.SetImage(&image);
    net.Train();
    // One image update per step line: XOR has 2*4 + 1 = 9 steps.
    EXPECT_EQ(image.Updates, 9);
}

TEST(GlobalNet, ExistsFromStartWithTaskZeroAndNoLayers)
{
    // The global network exists before any test runs: task 0, with no layers built yet.
    ASSERT_TRUE(Net);
    EXPECT_EQ(Net->Task, 0);
    EXPECT_FALSE(Net->InLayer);
    EXPECT_EQ(Net->LinkHeight, 20);
    EXPECT_FALSE(Net->Slow);
}

} // namespace
