// The network picture on the real image control: pixels of the bitmap,
// real mouse events on the widget, and the canvas's line rule.
#include "ImageControl.h"
#include "UNNet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Compared with exact equality against QImage::pixel, which returns ARGB with alpha 255 for RGB32
// images; qRgb also sets alpha 255, so these values match painted pixels directly.
constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Silver = qRgb(192, 192, 192);
constexpr QRgb Blue = qRgb(0, 0, 255);

// Half-open range: Span(184, 204) yields the 20 rows 184..203, the height of one neuron rectangle;
// it is empty when to <= from.
std::vector<int> Span(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i < to; ++i)
        v.push_back(i);
    return v;
}

// Parts are appended in the given order, so callers list them top to bottom to match the order
// RowsOf returns.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// The rows of column x with the given colour, top to bottom.
std::vector<int> RowsOf(const QImage& image, int x, QRgb color)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) == color)
            rows.push_back(y);
    return rows;
}

// The rows of column x that are not white.
std::vector<int> PaintedRows(const QImage& image, int x)
{
    // Silver, red and blue all count here, so comparing with RowsOf proves a column holds nothing
    // but the colour RowsOf found.
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) != White)
            rows.push_back(y);
    return rows;
}

// A network drawn on a real image control of the given size.
struct TPicture {
    TPicture(int width, int height, std::uint8_t task)
    {
        // The control is sized before the network is attached and a task selected, so the layout
        // and the first drawing use this size.
        Control.resize(width, height);
        Net.SetImage(&Control);
        Net.SelectTask(task);
    }
    const QImage& Bitmap() { return Control.Bitmap(); }
    // Reads the control's bitmap on every call, so it sees the picture after any later redraw.
    QRgb At(int x, int y) { return Control.Bitmap().pixel(x, y); }

    // Control is declared before Net, so it is built first and destroyed last, outliving the
    // network that SetImage points at it.
    TImageControl Control;
    TNet Net { 0 };
};

// Counts the paints that reach the control and notes, for each, the input
// pattern its picture shows.
class TPaintWatcher : public QObject {
public:
    explicit TPaintWatcher(TImageControl& control)
        : Control(control)
    {
        // The filter is installed here, so only paints after the watcher exists are recorded.
        Control.installEventFilter(this);
    }
    // Removing the filter keeps the control from calling into a destroyed watcher when the control
    // lives longer.
    ~TPaintWatcher() override { Control.removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // Encodes each paint as bit 0 for input neuron 0 red at (82, 190) plus bit 1 for input
        // neuron 1 red at (82, 220), so 3 means both inputs on.
        if (event->type() == QEvent::Paint) {
            const QImage& bitmap = Control.Bitmap();
            // Input neurons of a 2-input network at height 418.
            Patterns.push_back((bitmap.pixel(82, 190) == Red ? 1 : 0) + (bitmap.pixel(82, 220) == Red ? 2 : 0));
        }
        // Returning false lets the paint continue to the control, so watching does not change what
        // is drawn.
        return false;
    }

    TImageControl& Control;
    std::vector<int> Patterns;
};

// Paints reach only a shown, exposed widget; processEvents then flushes the paints caused by
// showing, so a watcher made afterwards counts only later ones. The ASSERT returns from this
// helper only, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
void ShowAndWait(QWidget& widget)
{
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QCoreApplication::processEvents();
}

// ---- Column positions ---------------------------------------------------

struct ColumnCase {
    int width;
    const char* name;
    // Pointer to the TNet field holding the column's left edge, so one test body checks InX,
    // HiddenX, OutX, GoalX and WeightsX.
    std::int32_t TNet::*field;
    int x;
    int probeY; // a row inside the column's first rectangle with no link on either side
};

// gtest calls this to print a failing parameter, e.g. "OutX_at_width_723".
void PrintTo(const ColumnCase& c, std::ostream* os)
{
    *os << c.name << "_at_width_" << c.width;
}

class ColumnPositionTest : public testing::TestWithParam<ColumnCase> { };

TEST_P(ColumnPositionTest, ColumnCoversTwentyPixelsFromItsLeftEdge)
{
    const ColumnCase c = GetParam();
    TPicture p(c.width, 418, tsAnd);
    // The column is exactly 20 pixels wide: x and x + 19 are silver, x - 1 and x + 20 white.
    EXPECT_EQ(p.Net.*c.field, c.x);
    EXPECT_EQ(p.At(c.x - 1, c.probeY), White);
    EXPECT_EQ(p.At(c.x, c.probeY), Silver);
    EXPECT_EQ(p.At(c.x + 19, c.probeY), Silver);
    EXPECT_EQ(p.At(c.x + 20, c.probeY), White);
}

// Expected edges are the width times 0.1, 0.3, 0.5, 0.6 and 0.7, rounded: at 723 these are 72.3,
// 216.9, 361.5, 433.8 and 506.1, giving 72, 217, 362, 434 and 506; at 725, 217.5 and 507.5 also go
// to 218 and 508.
INSTANTIATE_TEST_SUITE_P(Widths, ColumnPositionTest,
    testing::Values(ColumnCase { 723, "InX", &TNet::InX, 72, 184 },
        ColumnCase { 723, "HiddenX", &TNet::HiddenX, 217, 154 }, ColumnCase { 723, "OutX", &TNet::OutX, 362, 199 },
        ColumnCase { 723, "GoalX", &TNet::GoalX, 434, 199 }, ColumnCase { 723, "WeightsX", &TNet::WeightsX, 506, 154 },
        // 72.5 and 362.5 go to the even neighbour.
        ColumnCase { 725, "InX", &TNet::InX, 72, 184 }, ColumnCase { 725, "HiddenX", &TNet::HiddenX, 218, 154 },
        ColumnCase { 725, "OutX", &TNet::OutX, 362, 199 }, ColumnCase { 725, "GoalX", &TNet::GoalX, 435, 199 },
        ColumnCase { 725, "WeightsX", &TNet::WeightsX, 508, 154 }),
    [](const testing::TestParamInfo<ColumnCase>& info) {
        // Builds names such as "GoalX_725"; gtest needs each name unique and made of letters,
        // digits and underscores.
        return std::string(info.param.name) + "_" + std::to_string(info.param.width);
    });

// ---- The AND network ----------------------------------------------------

TEST(AndPicture, ColumnsSpanTheirRowsAndNothingElseIsPainted)
{
    // Every column is centred on row 209, half of 418: two 20-pixel input rectangles with a
    // 10-pixel gap span 50 rows from 184, four hidden ones 110 rows from 154, one output 20 rows
    // from 199.
    TPicture p(723, 418, tsAnd);
    const QImage& bitmap = p.Bitmap();
    ASSERT_EQ(bitmap.size(), QSize(723, 418));
    const std::vector<int> hidden = Join({ Span(154, 174), Span(184, 204), Span(214, 234), Span(244, 264) });
    // Each probe x is a column's left edge plus 10, its middle.
    EXPECT_EQ(RowsOf(bitmap, 82, Silver), Join({ Span(184, 204), Span(214, 234) })) << "input";
    EXPECT_EQ(RowsOf(bitmap, 227, Silver), hidden) << "hidden";
    EXPECT_EQ(RowsOf(bitmap, 372, Silver), Span(199, 219)) << "output";
    EXPECT_EQ(RowsOf(bitmap, 444, Silver), Span(199, 219)) << "goal";
    EXPECT_EQ(RowsOf(bitmap, 516, Silver), hidden) << "weights";
    // Only silver appears along each column's middle, so no link or other colour is drawn across a
    // column's interior.
    for (int x : { 82, 227, 372, 444, 516 })
        EXPECT_EQ(PaintedRows(bitmap, x), RowsOf(bitmap, x, Silver)) << "x " << x;
    // No line touches the goal column, and nothing lies right of the grid.
    for (int x = 382; x < 434; ++x)
        ASSERT_EQ(PaintedRows(bitmap, x), std::vector<int> {}) << "x " << x;
    for (int x = 454; x < 506; ++x)
        ASSERT_EQ(PaintedRows(bitmap, x), std::vector<int> {}) << "x " << x;
    for (int x = 526; x < 723; ++x)
        ASSERT_EQ(PaintedRows(bitmap, x), std::vector<int> {}) << "x " << x;
}

TEST(AndPicture, LinksLeaveAndArriveOnTheirRowsWithFivePixelStubs)
{
    TPicture p(723, 418, tsAnd);
    const QImage& bitmap = p.Bitmap();
    // Input neuron k has top 184 + 30k and four links leaving at its top plus 4, 8, 12 and 16,
    // spacing 20 div (4 + 1) = 4: 188..200 for neuron 0, 218..230 for neuron 1.
    const std::vector<int> inStarts = { 188, 192, 196, 200, 218, 222, 226, 230 };
    // Hidden neuron e has top 154 + 30e and two links arriving at its top plus 6 and 12, spacing
    // 20 div (2 + 1) = 6: 160 and 166 for neuron 0, up to 250 and 256 for neuron 3.
    const std::vector<int> inEnds = { 160, 166, 190, 196, 220, 226, 250, 256 };
    // The input column covers 72..91, so 92..96 are the five-pixel stubs, and blue is the only
    // paint there.
    for (int x = 92; x < 97; ++x) {
        EXPECT_EQ(RowsOf(bitmap, x, Blue), inStarts) << "x " << x;
        EXPECT_EQ(PaintedRows(bitmap, x), inStarts) << "x " << x;
    }
    // At x 97 each slant begins on its stub's row.
    for (int y : inStarts)
        EXPECT_EQ(p.At(97, y), Blue) << "slant starts where the stub ends, y " << y;
    // The hidden column starts at 217, so its arriving stubs occupy 212..216.
    for (int x = 212; x < 217; ++x)
        EXPECT_EQ(PaintedRows(bitmap, x), inEnds) << "x " << x;
    for (int y : inEnds) {
        EXPECT_EQ(p.At(216, y), Blue);
        EXPECT_EQ(p.At(217, y), Silver) << "end pixel left to the column, y " << y;
    }

    // With one output, hidden links leave at top + 20 div 2 = 10, giving 164, 194, 224, 254, and
    // arrive at output top 199 + 4(i + 1), giving 203..215.
    const std::vector<int> outStarts = { 164, 194, 224, 254 };
    const std::vector<int> outEnds = { 203, 207, 211, 215 };
    for (int x = 237; x < 242; ++x)
        EXPECT_EQ(RowsOf(bitmap, x, Silver), outStarts) << "x " << x;
    for (int x = 357; x < 362; ++x)
        EXPECT_EQ(RowsOf(bitmap, x, Silver), outEnds) << "x " << x;
    // At x 242 the four slants still sit on the stub rows, so exactly four silver pixels.
    EXPECT_EQ(RowsOf(bitmap, 242, Silver).size(), 4u) << "slants start at the stubs' ends";
}

TEST(AndPicture, OnlyAStateOfExactlyOneIsRed)
{
    TPicture p(723, 418, tsAnd);
    // Only the value 1 shows red; 2, though nonzero, is drawn silver.
    p.Net.InLayer->Data = { 2, 1 };
    p.Net.Redraw();
    EXPECT_EQ(p.At(82, 190), Silver);
    EXPECT_EQ(p.At(82, 220), Red);
}

TEST(AndPicture, CompleteRunLeavesOneRedCellAndOneBlueLink)
{
    TPicture p(723, 418, tsAnd);
    TStringList log;
    p.Net.Memo = &log;
    p.Net.Train();
    const QImage& bitmap = p.Bitmap();
    // Only the weight cell of hidden neuron 3 (rows 244..263) is red after training; cells 0..2
    // stay silver.
    EXPECT_EQ(RowsOf(bitmap, 516, Red), Span(244, 264)) << "weight cell of row 3";
    EXPECT_EQ(RowsOf(bitmap, 516, Silver), Join({ Span(154, 174), Span(184, 204), Span(214, 234) }));
    // The link leaving hidden neuron 3 on row 254 is blue, the other three silver; it arrives on
    // row 215, which is 199 + 4 * 4.
    for (int x = 237; x < 242; ++x) {
        EXPECT_EQ(RowsOf(bitmap, x, Blue), std::vector<int> { 254 }) << "x " << x;
        EXPECT_EQ(RowsOf(bitmap, x, Silver), (std::vector<int> { 164, 194, 224 })) << "x " << x;
    }
    EXPECT_EQ(p.At(242, 254), Blue);
    for (int x = 357; x < 362; ++x) {
        EXPECT_EQ(RowsOf(bitmap, x, Blue), std::vector<int> { 215 }) << "x " << x;
        EXPECT_EQ(RowsOf(bitmap, x, Silver), (std::vector<int> { 203, 207, 211 })) << "x " << x;
    }
    EXPECT_EQ(p.At(362, 215), Silver) << "the blue link's end pixel belongs to the output column";
    // The last presentation, pattern 0, stays on the picture.
    EXPECT_EQ(p.At(82, 190), Silver);
    EXPECT_EQ(p.At(82, 220), Silver);
    // Hidden neuron 0, lit by pattern 0, is red, and the output at (372, 205) stays silver.
    EXPECT_EQ(RowsOf(bitmap, 227, Red), Span(154, 174));
    EXPECT_EQ(p.At(372, 205), Silver);
}

// ---- The 8-bit networks -------------------------------------------------

struct EightBitCase {
    std::uint8_t task;
    // Number of output neurons; output, goal and weight columns each hold this many 20-pixel cells
    // 30 apart.
    int outputs;
    // Top row of the first output, 209 minus half the column height: eight outputs span 230 rows
    // from 94, five span 140 rows from 139.
    int outTop;
};

void PrintTo(const EightBitCase& c, std::ostream* os)
{
    *os << "task" << int { c.task };
}

class EightBitPictureTest : public testing::TestWithParam<EightBitCase> {
protected:
    // Pattern 0xA5 shown, and the weights of the first and last hidden
    // neuron's corner cells set, so that single rows can be told apart.
    void SetUp() override
    {
        const EightBitCase c = GetParam();
        p.Net.SelectTask(c.task);
        // The first index is the hidden neuron, the second the output, matching the weight grid's
        // rows and cell columns checked below.
        p.Net.Weights[0][0] = 1;
        p.Net.Weights[255][c.outputs - 1] = 1;
        p.Net.Weights[0xA5][2] = 1;
        p.Net.InLayer->SetValue(0xA5);
        p.Net.Recognize();
        p.Net.Redraw();
    }
    // Built before SetUp runs, with AND; SetUp then switches it to the case's task.
    TPicture p { 723, 418, tsAnd };
};

TEST_P(EightBitPictureTest, ColumnsAndOnePixelHiddenNeurons)
{
    const EightBitCase c = GetParam();
    const QImage& bitmap = p.Bitmap();
    // The 256 hidden neurons are one pixel tall from row 81 (209 - 128), so neuron 0xA5, that is
    // 165, sits on row 246.
    EXPECT_EQ(RowsOf(bitmap, 227, Red), std::vector<int> { 81 + 0xA5 }) << "hidden neuron 0xA5 alone is on";
    EXPECT_EQ(PaintedRows(bitmap, 227), Span(81, 337)) << "256 one-pixel neurons with no gap";
    std::vector<int> inputOn;
    // Bits 0, 2, 5 and 7 of 0xA5 are set; the input neuron for bit b spans rows 94 + 30b to 113 +
    // 30b, bit 0 at the top.
    for (int bit = 0; bit < 8; ++bit)
        if ((0xA5 >> bit) & 1)
            inputOn = Join({ inputOn, Span(94 + 30 * bit, 114 + 30 * bit) });
    EXPECT_EQ(RowsOf(bitmap, 82, Red), inputOn);
    std::vector<int> outRows;
    for (int j = 0; j < c.outputs; ++j)
        outRows = Join({ outRows, Span(c.outTop + 30 * j, c.outTop + 30 * j + 20) });
    EXPECT_EQ(PaintedRows(bitmap, 372), outRows) << "output";
    EXPECT_EQ(PaintedRows(bitmap, 444), outRows) << "goal";
}

TEST_P(EightBitPictureTest, LinksMeetTheirNeuronsOnTheComputedRows)
{
    const EightBitCase c = GetParam();
    const QImage& bitmap = p.Bitmap();
    // Every input link leaves its neuron at the neuron's top edge.
    std::vector<int> inStarts;
    // With 256 hidden neurons the spacing is 20 div 257 = 0, so all links of an input leave on its
    // top row.
    for (int in = 0; in < 8; ++in)
        inStarts.push_back(94 + 30 * in);
    for (int x = 92; x < 97; ++x)
        EXPECT_EQ(RowsOf(bitmap, x, Blue), inStarts) << "x " << x;
    // The link from input c reaches hidden e at 83 + e + 2c: rows 83..352.
    // Column 212 also holds the last pixels of the steepest slants.
    for (int x = 212; x < 217; ++x)
        EXPECT_EQ(RowsOf(bitmap, x, Blue), Span(83, 353)) << "x " << x;
    // The 2 in that rule is 20 div (8 + 1); ends run down to 83 + 255 + 14 = 352, past the hidden
    // column's last row 336, so at x 217 those ends show white.
    EXPECT_EQ(p.At(217, 345), White) << "end pixel below the hidden column not painted";
    EXPECT_EQ(p.At(217, 200), Silver) << "end pixel inside the column shows the neuron";

    // Hidden i to output j leaves at 81 + i + a(j + 1), a = 20 div (outputs + 1),
    // and arrives at output j's top edge (20 div 257 = 0).
    const int a = 20 / (c.outputs + 1);
    // a is 2 for eight outputs and 3 for five, so lastStart is 352 or 351.
    const int firstStart = 81 + a;
    const int lastStart = 81 + 255 + a * c.outputs;
    for (int x = 237; x < 242; ++x) {
        EXPECT_EQ(PaintedRows(bitmap, x), Span(firstStart, lastStart + 1)) << "x " << x;
        // Links (0, 0) and (255, last) carry the weights set to 1 in SetUp and are blue; the link
        // just below the first is silver.
        EXPECT_EQ(p.At(x, firstStart), Blue) << "only link (0, 0) leaves on the first row";
        EXPECT_EQ(p.At(x, lastStart), Blue) << "only the last link leaves on the last row";
        EXPECT_EQ(p.At(x, firstStart + 1), Silver);
    }
    // Arriving links end on each output's top row, since the spacing is again 20 div 257 = 0.
    std::vector<int> outEnds;
    for (int j = 0; j < c.outputs; ++j)
        outEnds.push_back(c.outTop + 30 * j);
    // Column 357, where stubs and slants meet, also holds the last pixels
    // of the steepest slants.
    for (int x = 358; x < 362; ++x)
        EXPECT_EQ(PaintedRows(bitmap, x), outEnds) << "x " << x;
    // At x 357 only paint is required, because slant ends can share these rows.
    for (int y : outEnds)
        EXPECT_NE(p.At(357, y), White) << "y " << y;
}

TEST_P(EightBitPictureTest, WeightCellsAreOnePixelRowsAndTheGridStopsAtTheEdge)
{
    const EightBitCase c = GetParam();
    const QImage& bitmap = p.Bitmap();
    ASSERT_EQ(bitmap.width(), 723);
    // Cell (i, j) is row 81 + i in the 20-pixel cell starting at 506 + 30j, middle 516 + 30j; 516
    // + 60 is output 2.
    EXPECT_EQ(RowsOf(bitmap, 516, Red), std::vector<int> { 81 }) << "cell (0, 0)";
    EXPECT_EQ(RowsOf(bitmap, 516 + 60, Red), std::vector<int> { 81 + 0xA5 }) << "cell (0xA5, 2)";
    // Eight outputs put the last cell at 716, whose 20 pixels would reach 736, so only 716..722
    // lie on the 723-wide bitmap; five outputs give 626..645.
    const int lastLeft = 506 + 30 * (c.outputs - 1);
    const int lastRight = std::min(lastLeft + 20, 723);
    for (int x = lastLeft; x < lastRight; ++x) {
        EXPECT_EQ(RowsOf(bitmap, x, Red), std::vector<int> { 336 }) << "cell (255, last), x " << x;
        EXPECT_EQ(PaintedRows(bitmap, x), Span(81, 337)) << "x " << x;
    }
    // Left of the last cell lies the 10-pixel gap, unpainted.
    EXPECT_EQ(PaintedRows(bitmap, lastLeft - 1), std::vector<int> {});
    // The column right of the last cell is checked only when it lies on the bitmap.
    if (lastRight < 723) {
        EXPECT_EQ(PaintedRows(bitmap, lastRight), std::vector<int> {});
    }
}

INSTANTIATE_TEST_SUITE_P(Tasks, EightBitPictureTest,
    testing::Values(EightBitCase { tsMul4, 8, 94 }, EightBitCase { tsRoot8, 5, 139 }, EightBitCase { tsInv8, 8, 94 }),
    [](const testing::TestParamInfo<EightBitCase>& info) { return "task" + std::to_string(info.param.task); });

// ---- The mouse ----------------------------------------------------------

class ClickTest : public testing::TestWithParam<Qt::MouseButton> { };

TEST_P(ClickTest, InputZeroThenOneOfTrainedAndTurnsTheOutputRed)
{
    TPicture p(723, 418, tsAnd);
    p.Net.Train();
    // After training, a press on input neuron 0 flips it from 0 to 1; hidden neuron 1 lights and
    // the output stays silver.
    QTest::mousePress(&p.Control, GetParam(), {}, QPoint(82, 190));
    EXPECT_EQ(p.Net.InLayer->Data, (TBytes { 1, 0 }));
    EXPECT_EQ(p.At(82, 190), Red);
    EXPECT_EQ(p.At(372, 205), Silver);
    EXPECT_EQ(RowsOf(p.Bitmap(), 227, Red), Span(184, 204)) << "hidden neuron 1";

    // A press on input neuron 1 makes pattern 3, turning hidden neuron 3, the output and the goal
    // red.
    QTest::mousePress(&p.Control, GetParam(), {}, QPoint(82, 220));
    EXPECT_EQ(p.Net.InLayer->Data, (TBytes { 1, 1 }));
    EXPECT_EQ(p.At(372, 205), Red);
    EXPECT_EQ(p.At(444, 205), Red) << "goal";
    EXPECT_EQ(RowsOf(p.Bitmap(), 227, Red), Span(244, 264)) << "hidden neuron 3";
}

// All three buttons give the same flips, so a press acts whatever the button.
INSTANTIATE_TEST_SUITE_P(Buttons, ClickTest, testing::Values(Qt::LeftButton, Qt::RightButton, Qt::MiddleButton),
    [](const testing::TestParamInfo<Qt::MouseButton>& info) {
        return info.param == Qt::LeftButton ? "left" : info.param == Qt::RightButton ? "right" : "middle";
    });

TEST(DoubleClick, FlipsTwiceWithTwoRedraws)
{
    TPicture p(723, 418, tsAnd);
    // Showing the control lets paint events reach the watcher.
    ASSERT_NO_FATAL_FAILURE(ShowAndWait(p.Control));
    TPaintWatcher watcher(p.Control);
    // As the window system delivers it: the second press becomes a double click.
    QTest::mouseDClick(p.Control.windowHandle(), Qt::LeftButton, {}, QPoint(82, 190));
    // Each of the two presses flips input 0 and repaints once: the watcher sees it on (1), then
    // off (0).
    EXPECT_EQ(p.Net.InLayer->Data, (TBytes { 0, 0 }));
    EXPECT_EQ(watcher.Patterns, (std::vector<int> { 1, 0 }));

    // Clearing keeps only the paints of the second gesture.
    watcher.Patterns.clear();
    QTest::mousePress(&p.Control, Qt::LeftButton, {}, QPoint(82, 220));
    QTest::mouseRelease(&p.Control, Qt::LeftButton, {}, QPoint(82, 220));
    // On the widget, an explicit press and release followed by mouseDClick again give two flips,
    // patterns 2 then 0.
    QTest::mouseDClick(&p.Control, Qt::LeftButton, {}, QPoint(82, 220));
    EXPECT_EQ(p.Net.InLayer->Data, (TBytes { 0, 0 }));
    EXPECT_EQ(watcher.Patterns, (std::vector<int> { 2, 0 }));
}

struct PressCase {
    int x;
    int y;
    TBytes after;
};

void PrintTo(const PressCase& c, std::ostream* os)
{
    *os << "(" << c.x << "," << c.y << ")";
}

class PressBandTest : public testing::TestWithParam<PressCase> { };

// Input column of AND at 723x418: Left 72, Right 92, Top 184, Bottom 234.
TEST_P(PressBandTest, PicksTheNeuronByItsBand)
{
    const PressCase c = GetParam();
    TPicture p(723, 418, tsAnd);
    // The column's 50 rows are split into two bands of 25: neuron 0 takes 184..208 and neuron 1
    // 209..233, each including half of the gap; x counts from Left 72 to Right 92 inclusive.
    QTest::mousePress(&p.Control, Qt::LeftButton, {}, QPoint(c.x, c.y));
    EXPECT_EQ(p.Net.InLayer->Data, c.after);
    // Each neuron's picture follows its value: red at 1, silver at 0.
    EXPECT_EQ(p.At(82, 190), c.after[0] ? Red : Silver);
    EXPECT_EQ(p.At(82, 220), c.after[1] ? Red : Silver);
}

// Rows 183 and 234 and columns 71 and 93 lie just outside the column; (227, 160) is in the hidden
// column and flips no input.
INSTANTIATE_TEST_SUITE_P(AndInputs, PressBandTest,
    testing::Values(PressCase { 82, 184, { 1, 0 } }, PressCase { 82, 208, { 1, 0 } }, PressCase { 82, 209, { 0, 1 } },
        PressCase { 82, 233, { 0, 1 } }, PressCase { 82, 234, { 0, 0 } }, PressCase { 82, 183, { 0, 0 } },
        PressCase { 72, 190, { 1, 0 } }, PressCase { 71, 190, { 0, 0 } }, PressCase { 92, 190, { 1, 0 } },
        PressCase { 93, 190, { 0, 0 } }, PressCase { 227, 160, { 0, 0 } }));

struct FlatColumnCase {
    std::uint8_t task;
    int height;
};

void PrintTo(const FlatColumnCase& c, std::ostream* os)
{
    *os << "task" << int { c.task } << "_height" << c.height;
}

class FlatColumnTest : public testing::TestWithParam<FlatColumnCase> { };

TEST_P(FlatColumnTest, PressOnAColumnWithNoHeightFlipsNothing)
{
    const FlatColumnCase c = GetParam();
    TPicture p(723, c.height, c.task);
    const TLayer& in = *p.Net.InLayer;
    // Confirms the case really leaves the input column one row high before any press.
    ASSERT_EQ(in.Bottom, in.Top);
    // Presses at both edges and in between, all on the only row.
    for (int x : { in.Left, in.Left + 10, in.Right }) {
        QTest::mousePress(&p.Control, Qt::LeftButton, {}, QPoint(x, in.Top));
        EXPECT_EQ(p.Net.InLayer->Value(), 0) << "x " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, FlatColumnTest,
    testing::Values(FlatColumnCase { tsAnd, 0 }, FlatColumnCase { tsMul4, 5 }, FlatColumnCase { tsRoot8, 3 }));

// ---- The bitmap ---------------------------------------------------------

TEST(Bitmap, KeepsItsFirstSizeWhenTheControlGrows)
{
    TPicture p(400, 300, tsAnd);
    // At 400x300 the input column starts at 40, and its first rectangle starts at row 125, which
    // is 150 - 25.
    EXPECT_EQ(p.At(40, 125), Silver) << "input column placed for 400x300";
    p.Control.resize(723, 418);
    // Redraw lays out for 723x418 (InX 72) but keeps the 400x300 bitmap, so parts past it are cut
    // off.
    p.Net.Redraw();
    ASSERT_EQ(p.Bitmap().size(), QSize(400, 300));
    EXPECT_EQ(p.Net.InX, 72);
    // The old drawing is gone: (40, 125) is white again.
    EXPECT_EQ(p.At(40, 125), White);
    EXPECT_EQ(RowsOf(p.Bitmap(), 82, Silver), Join({ Span(184, 204), Span(214, 234) }));
    EXPECT_EQ(RowsOf(p.Bitmap(), 372, Silver), Span(199, 219));

    // On screen the part beyond the bitmap shows no picture.
    const QImage shown = p.Control.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(723, 418));
    const QRgb background = p.Control.palette().window().color().rgb();
    // The background must differ from silver, or the outside checks could not tell picture from
    // background.
    ASSERT_NE(background, Silver);
    EXPECT_EQ(shown.pixel(82, 190), Silver);
    EXPECT_EQ(shown.pixel(372, 205), Silver);
    EXPECT_EQ(shown.pixel(444, 205), background) << "goal column lies outside the bitmap";
    EXPECT_EQ(shown.pixel(82, 350), background);
    // (399, 299) is the bitmap's last pixel, white; x 400 is just past it.
    EXPECT_EQ(shown.pixel(399, 299), White);
    EXPECT_EQ(shown.pixel(400, 299), background);

    // Presses use the geometry of the last redraw.
    QTest::mousePress(&p.Control, Qt::LeftButton, {}, QPoint(82, 220));
    // Row 220 falls in neuron 1's band of the 723x418 layout.
    EXPECT_EQ(p.Net.InLayer->Data, (TBytes { 0, 1 }));
}

// ---- Repaints and the slow mode -----------------------------------------

TEST(Repaint, EveryStepOfARunReachesThePaintEvent)
{
    TPicture p(723, 418, tsAnd);
    ASSERT_NO_FATAL_FAILURE(ShowAndWait(p.Control));
    TPaintWatcher watcher(p.Control);
    p.Net.Train();
    // Patterns 0..3 twice and a final 0, each reaching a paint; no events are processed after
    // Train returns, so these paints arrive during the run.
    EXPECT_EQ(watcher.Patterns, (std::vector<int> { 0, 1, 2, 3, 0, 1, 2, 3, 0 }));
}

TEST(SlowMode, RedrawPausesHalfASecond)
{
    TPicture p(723, 418, tsAnd);
    p.Net.Slow = true;
    QElapsedTimer timer;
    timer.start();
    p.Net.Redraw();
    // QElapsedTimer is monotonic; at least 500 ms must pass inside Redraw.
    EXPECT_GE(timer.elapsed(), 500);
}

// ---- The line rule ------------------------------------------------------

// A bitmap inside a larger buffer, so that a stray store outside it shows.
class TGuardedBitmap {
public:
    // Pixels of margin on each side, filled with GuardColor, a colour none of these tests draws.
    static constexpr int Guard = 8;
    static constexpr QRgb GuardColor = qRgb(1, 2, 3);

    // Members are initialized in declaration order, so Stride is ready for Buffer and Buffer for
    // Image, and Image is destroyed before the memory it views. The QImage starts Guard rows down
    // and Guard pixels in, with Stride pixels of 4 bytes per row for RGB32, and does not own
    // Buffer.
    TGuardedBitmap(int width, int height)
        : Width(width)
        , Height(height)
        , Stride(width + 2 * Guard)
        , Buffer(static_cast<std::size_t>(Stride * (height + 2 * Guard)), GuardColor)
        , Image(reinterpret_cast<uchar*>(&Buffer[static_cast<std::size_t>(Guard * Stride + Guard)]), width, height,
              Stride * 4, QImage::Format_RGB32)
    {
        // Fills only the inner rectangle, leaving the guard untouched.
        Image.fill(White);
    }

    bool GuardIntact() const
    {
        // Any changed pixel outside the inner rectangle means a store strayed off the bitmap.
        for (int y = 0; y < Height + 2 * Guard; ++y)
            for (int x = 0; x < Stride; ++x) {
                const bool inside = x >= Guard && x < Guard + Width && y >= Guard && y < Guard + Height;
                if (!inside && Buffer[static_cast<std::size_t>(y * Stride + x)] != GuardColor)
                    return false;
            }
        return true;
    }

    const int Width;
    const int Height;
    const int Stride;
    std::vector<QRgb> Buffer;
    QImage Image;
};

// An extent from INT_MIN to INT_MAX is 2^32 - 1, and offBy multiplies two such values and 2, near
// 2^66, beyond 64 bits; __extension__ silences the pedantic warning for this compiler extension.
__extension__ typedef __int128 TWide;

// Checks the line from (x0, y0) to (x1, y1) against its true course: at each
// step along the longer axis from the start up to but not including the end,
// exactly one pixel at most half a pixel off the true line when that lies on
// the bitmap, nothing elsewhere.
void ExpectLine(const QImage& image, int x0, int y0, int x1, int y1)
{
    const TWide dx = TWide { x1 } - x0;
    const TWide dy = TWide { y1 } - y0;
    // Equal extents take x as the major axis, as for the 45-degree cases.
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    // n and m are signed extents along the major and minor axes, so t / n runs from 0 at the start
    // toward 1 at the end.
    const TWide n = xMajor ? dx : dy; // signed
    const TWide m = xMajor ? dy : dx;
    const TWide a0 = xMajor ? x0 : y0;
    const TWide b0 = xMajor ? y0 : x0;
    const int majorSize = xMajor ? image.width() : image.height();
    const int minorSize = xMajor ? image.height() : image.width();
    auto painted = [&](int a, int b) { return (xMajor ? image.pixel(a, b) : image.pixel(b, a)) != White; };
    // Only major coordinates on the bitmap are scanned; parts of the line off the bitmap leave
    // nothing to check.
    for (int a = 0; a < majorSize; ++a) {
        std::vector<int> hits;
        for (int b = 0; b < minorSize; ++b)
            if (painted(a, b))
                hits.push_back(b);
        const TWide t = a - a0; // steps from the start, in the line's direction when t / n >= 0
        // The end is excluded: for n = 12, t runs 0..11, and n = 0 allows no pixel at all.
        const bool onLine = n != 0 && (n > 0 ? t >= 0 && t < n : t <= 0 && t > n);
        if (!onLine) {
            ASSERT_EQ(hits.size(), 0u) << (xMajor ? "column " : "row ") << a;
            continue;
        }
        // True minor coordinate: b0 + t * m / n. Distance of pixel b from it,
        // scaled by 2|n|: |2 (b - b0) n - 2 t m|.
        auto offBy = [&](TWide b) {
            TWide d = 2 * (b - b0) * n - 2 * t * m;
            return d < 0 ? -d : d;
        };
        // limit is |n|, half a pixel at the 2|n| scale. For (20, 20) to (30, 25), n 10 and m 5: at
        // column 21, t 1, the true row is 20.5; rows 20 and 21 are both off by 10, equal to limit,
        // so neither is strictly nearer and at most one may be painted.
        const TWide limit = n < 0 ? -n : n;
        bool nearbyOnBitmap = false;
        for (int b = 0; b < minorSize; ++b)
            if (offBy(b) < limit)
                nearbyOnBitmap = true;
        // A pixel strictly within half a pixel forces exactly one hit; a tie, or a course outside
        // the minor range, allows at most one.
        if (nearbyOnBitmap) {
            ASSERT_EQ(hits.size(), 1u) << (xMajor ? "column " : "row ") << a;
        } else {
            ASSERT_LE(hits.size(), 1u) << (xMajor ? "column " : "row ") << a;
        }
        if (!hits.empty()) {
            // The hit may be at most half a pixel off, ties included.
            ASSERT_LE(offBy(hits[0]), limit) << (xMajor ? "column " : "row ") << a << " hit " << hits[0];
        }
    }
}

struct LineCase {
    const char* name;
    int x0, y0, x1, y1;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string LineName(const testing::TestParamInfo<LineCase>& info)
{
    // The case name becomes the test name, so names must be unique within a suite.
    return info.param.name;
}

class LineDirectionTest : public testing::TestWithParam<LineCase> { };

TEST_P(LineDirectionTest, PaintsTheStartButNotTheEnd)
{
    const LineCase c = GetParam();
    // A 41x41 bitmap with the start at (20, 20) leaves room for lines of up to 12 pixels in every
    // direction.
    TGuardedBitmap bitmap(41, 41);
    TBitmapCanvas canvas(bitmap.Image);
    canvas.SetPenColor(clBlue);
    canvas.MoveTo(c.x0, c.y0);
    canvas.LineTo(c.x1, c.y1);
    EXPECT_EQ(bitmap.Image.pixel(c.x0, c.y0), Blue) << "start";
    EXPECT_EQ(bitmap.Image.pixel(c.x1, c.y1), White) << "end";
    int count = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            count += bitmap.Image.pixel(x, y) == Blue;
    // One pixel per major step: "right" from 20 to 32 paints 12 pixels, 20..31.
    EXPECT_EQ(count, std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0)));
    ExpectLine(bitmap.Image, c.x0, c.y0, c.x1, c.y1);
    EXPECT_TRUE(bitmap.GuardIntact());
}

// Every case starts at (20, 20); the tie cases have slope one half, e.g. (20, 20) to (30, 25), so
// every other step lands exactly between two pixels.
INSTANTIATE_TEST_SUITE_P(SixteenWays, LineDirectionTest,
    testing::Values(LineCase { "right", 20, 20, 32, 20 }, LineCase { "left", 20, 20, 8, 20 },
        LineCase { "down", 20, 20, 20, 32 }, LineCase { "up", 20, 20, 20, 8 },
        LineCase { "down_right", 20, 20, 29, 29 }, LineCase { "down_left", 20, 20, 11, 29 },
        LineCase { "up_right", 20, 20, 29, 11 }, LineCase { "up_left", 20, 20, 11, 11 },
        LineCase { "shallow_down_right", 20, 20, 32, 25 }, LineCase { "shallow_down_left", 20, 20, 8, 25 },
        LineCase { "shallow_up_right", 20, 20, 32, 15 }, LineCase { "shallow_up_left", 20, 20, 8, 15 },
        LineCase { "steep_down_right", 20, 20, 25, 32 }, LineCase { "steep_down_left", 20, 20, 15, 32 },
        LineCase { "steep_up_right", 20, 20, 25, 8 }, LineCase { "steep_up_left", 20, 20, 15, 8 },
        // Slopes whose true course passes exactly between two pixels.
        LineCase { "tie_right", 20, 20, 30, 25 }, LineCase { "tie_up_left", 20, 20, 10, 15 },
        LineCase { "tie_steep_up", 20, 20, 17, 14 }),
    LineName);

TEST(Line, ZeroLengthPaintsNothingAndLeavesThePenThere)
{
    TGuardedBitmap bitmap(16, 16);
    TBitmapCanvas canvas(bitmap.Image);
    canvas.SetPenColor(clRed);
    canvas.MoveTo(5, 5);
    canvas.LineTo(5, 5);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(bitmap.Image.pixel(x, y), White) << x << "," << y;
    // The pen stayed at (5, 5), so this paints columns 5..8 on row 5 and nothing else.
    canvas.LineTo(9, 5);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(RowsOf(bitmap.Image, x, Red), x >= 5 && x < 9 ? std::vector<int> { 5 } : std::vector<int> {}) << x;
    EXPECT_TRUE(bitmap.GuardIntact());
}

class LineClipTest : public testing::TestWithParam<LineCase> { };

TEST_P(LineClipTest, PaintsOnlyTheVisiblePartOfTheLine)
{
    const LineCase c = GetParam();
    // Many endpoints lie off the 40x30 bitmap; ExpectLine checks the visible part and GuardIntact
    // that nothing was stored beyond it.
    TGuardedBitmap bitmap(40, 30);
    TBitmapCanvas canvas(bitmap.Image);
    canvas.SetPenColor(clBlue);
    canvas.MoveTo(c.x0, c.y0);
    canvas.LineTo(c.x1, c.y1);
    ExpectLine(bitmap.Image, c.x0, c.y0, c.x1, c.y1);
    EXPECT_TRUE(bitmap.GuardIntact());
}

class LineWindowTest : public testing::TestWithParam<LineCase> { };

// The same line on a bitmap large enough to hold it whole, cut to the
// small bitmap's window, gives the very same pixels.
TEST_P(LineWindowTest, ClippedLineMatchesTheWholeLine)
{
    const LineCase c = GetParam();
    // Coordinates of NearLines lie between -150 and 190, so shifted by 200 every case fits on the
    // 440x430 bitmap.
    constexpr int Margin = 200;
    TGuardedBitmap small(40, 30);
    TGuardedBitmap large(40 + 2 * Margin, 30 + 2 * Margin);
    TBitmapCanvas smallCanvas(small.Image);
    TBitmapCanvas largeCanvas(large.Image);
    smallCanvas.SetPenColor(clBlue);
    largeCanvas.SetPenColor(clBlue);
    smallCanvas.MoveTo(c.x0, c.y0);
    smallCanvas.LineTo(c.x1, c.y1);
    largeCanvas.MoveTo(c.x0 + Margin, c.y0 + Margin);
    largeCanvas.LineTo(c.x1 + Margin, c.y1 + Margin);
    // Confirms the shifted start really lies on the large bitmap.
    ASSERT_EQ(large.Image.pixel(c.x0 + Margin, c.y0 + Margin), Blue) << "whole line drawn from its start";
    // Equality shows that clipping only removes pixels and never moves the course of the visible
    // part.
    EXPECT_EQ(small.Image, large.Image.copy(Margin, Margin, 40, 30));
}

// Within 200 pixels of the 40x30 bitmap.
const LineCase NearLines[] = { LineCase { "across_right", -10, 5, 50, 20 }, LineCase { "across_left", 50, 20, -10, 5 },
    LineCase { "across_down", 5, -10, 20, 50 }, LineCase { "across_up", 20, 50, 5, -10 },
    LineCase { "diagonal_through", -100, -100, 100, 100 }, LineCase { "steep_through", -3, -40, 45, 70 },
    LineCase { "shallow_through", -150, 40, 190, -12 }, LineCase { "steep_back_through", 41, 120, 2, -90 },
    LineCase { "last_pixel_out", 39, 29, 40, 30 }, LineCase { "ends_on_corner", -1, -1, 0, 0 },
    LineCase { "wholly_above", -100, -5, 100, -1 }, LineCase { "wholly_left", -5, -100, -1, 100 },
    LineCase { "grazes_corner", -20, 10, 10, -20 }, LineCase { "level_across", 50, 12, -10, 12 },
    LineCase { "plumb_across", 7, -10, 7, 40 } };

// These stay out of the window test: their coordinates cannot be shifted by the margin without
// overflowing int.
const LineCase FarLines[] = { LineCase { "far_end", 20, 15, 1000000000, 15 },
    LineCase { "far_start", 1000000000, 7, 20, 7 }, LineCase { "far_slant", 3, 4, 1000000000, 999999937 },
    LineCase { "min_to_max_row", INT_MIN, 10, INT_MAX, 10 }, LineCase { "max_to_min_row", INT_MAX, 10, INT_MIN, 10 },
    LineCase { "min_to_max_column", 10, INT_MIN, 10, INT_MAX },
    LineCase { "min_to_max_diagonal", INT_MIN, INT_MIN, INT_MAX, INT_MAX },
    LineCase { "max_to_min_antidiagonal", INT_MAX, INT_MIN, INT_MIN, INT_MAX },
    LineCase { "min_to_max_gentle", INT_MIN, 0, INT_MAX, 29 }, LineCase { "max_to_min_steep", 39, INT_MAX, 0, INT_MIN },
    // Slopes a hair under one half, long enough that the true course passes
    // within a billionth of a pixel of a tie; walked both ways across 40 columns.
    LineCase { "near_tie_long", 0, 0, 53687091, 26843545 }, LineCase { "near_tie_long_back", 53687091, 26843545, 0, 0 },
    LineCase { "near_tie_longer", 0, 0, 53687093, 26843546 },
    LineCase { "near_tie_from_outside", -7, -3, 53687084, 26843542 },
    LineCase { "near_tie_steep", 0, 0, 26843545, 53687091 },
    // At column 39 these pass 1/300000000 of a pixel short of a tie, closer
    // than 32 fraction bits stepped 39 times can tell.
    LineCase { "tie_trap", 0, 0, 150000001, 59615385 }, LineCase { "tie_trap_gentler", 0, 0, 150000023, 44230776 } };

// Near and Far share LineClipTest under different prefixes.
INSTANTIATE_TEST_SUITE_P(Near, LineClipTest, testing::ValuesIn(NearLines), LineName);
INSTANTIATE_TEST_SUITE_P(Far, LineClipTest, testing::ValuesIn(FarLines), LineName);
INSTANTIATE_TEST_SUITE_P(Near, LineWindowTest, testing::ValuesIn(NearLines), LineName);

} // namespace

int main(int argc, char** argv)
{
    // Without a display the offscreen platform still lets widgets be built and painted; a platform
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication must exist before any test builds a widget; it and gtest each may remove the
    // arguments they recognise from argv.
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
