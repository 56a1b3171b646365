// The network's picture: columns of neurons, the weight grid and the links,
// and the mouse on the input column.
#include "UNNet.h"

#include <chrono>
#include <cmath>
#include <thread>

// Row i starts at Top + i * (NeuronHeight + Gap), the spacing Arrange used for Bottom; only a
// state of exactly 1 paints red.
void TLayer::Draw()
{
    if (!Image)
        return;
    TCanvas& canvas = Image->Canvas();
    for (std::int32_t i = 0; i < Count(); ++i) {
        canvas.SetBrushColor(Data[i] == 1 ? clRed : clSilver);
        const int y = Top + i * (NeuronHeight + Gap);
        canvas.FillRect({ Left, y, Right, y + NeuronHeight });
    }
}

bool TLayer::ToggleAt(int x, int y)
{
    // Unlike TRect, the right and bottom edges count as inside here.
    if (x < Left || x > Right || y < Top || y > Bottom)
        return false;
    // A column squeezed to no height has no bands to choose from.
    if (Bottom == Top)
        return false;
    // Bands split the whole column evenly, gaps included, so a press in a
    // gap still picks the nearer neuron.
    const double k = std::trunc(Count() * (static_cast<double>(y - Top) / (Bottom - Top)));
    if (k < 0 || k >= Count())
        return false;
    const auto i = static_cast<std::size_t>(k);
    Data[i] = static_cast<std::uint8_t>(1 - Data[i]);
    return true;
}

void TNet::SetImage(TImage* image)
{
    Image = image;
    if (Image)
        Image->SetOnMouseDown([this](TImage* sender, TMouseButton button, TShiftState shift, int x, int y) {
            ImageMouseDown(sender, button, shift, x, y);
        });
}

void TNet::ImageMouseDown(TImage*, TMouseButton, TShiftState, int x, int y)
{
    // Any button flips a neuron. InLayer exists only when Build made all four layers, which
    // Recognize and Redraw need.
    if (InLayer && InLayer->ToggleAt(x, y)) {
        Recognize();
        Redraw();
    }
}

void TNet::Redraw()
{
    if (!Image)
        return;
    TCanvas& canvas = Image->Canvas();
    canvas.SetBrushColor(clWhite);
    canvas.FillRect(Image->ClientRect());

    const int w = Image->ClientWidth();
    // Columns sit at fixed shares of the width; at width 725, HiddenX is 217.5 and rounds to 218.
    InX = RoundHalfEven(w * 10 / 100.0);
    HiddenX = RoundHalfEven(w * 30 / 100.0);
    OutX = RoundHalfEven(w * 50 / 100.0);
    GoalX = RoundHalfEven(w * 60 / 100.0);
    WeightsX = RoundHalfEven(w * 70 / 100.0);

    const bool built = InLayer && HiddenLayer && OutLayer && GoalLayer;
    if (built) {
        const std::pair<TLayer*, int> columns[] = { { InLayer.get(), InX }, { OutLayer.get(), OutX },
            { GoalLayer.get(), GoalX }, { HiddenLayer.get(), HiddenX } };
        // Arrange resets Left and Right, so the column's x must be set after it. Arranging on each
        // redraw follows the current client height.
        for (auto [layer, x] : columns) {
            layer->Arrange();
            layer->Left = x;
            layer->Right = layer->Left + layer->NeuronWidth;
            layer->Draw();
        }
        DrawWeights(WeightsX, Weights);
        DrawInLinks();
        DrawOutLinks();
    }

    // A training run keeps the event loop waiting, so paint now.
    Image->Update();
    if (Slow)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

void TNet::DrawWeights(int x, const TIntMatrix& weights)
{
    TCanvas& canvas = Image->Canvas();
    const TLayer& hidden = *HiddenLayer;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // Row i sits level with hidden neuron i; cells are 20 wide on a 30-pixel pitch.
        const int top = hidden.Top + static_cast<int>(i) * (hidden.NeuronHeight + hidden.Gap);
        for (std::size_t j = 0; j < weights[i].size(); ++j) {
            canvas.SetBrushColor(weights[i][j] > 0 ? clRed : clSilver);
            const int left = x + 30 * static_cast<int>(j);
            canvas.FillRect({ left, top, left + 20, top + hidden.NeuronHeight });
        }
    }
}

void TNet::DrawInLinks()
{
    TCanvas& canvas = Image->Canvas();
    const TLayer& in = *InLayer;
    const TLayer& hidden = *HiddenLayer;
    // Each side's spacing comes from the other side's layer.
    const int a = hidden.NeuronHeight / (hidden.Count() + 1);
    const int b = in.NeuronHeight / (in.Count() + 1);
    canvas.SetPenColor(clBlue);
    for (int c = 0; c < in.Count(); ++c)
        for (int e = 0; e < hidden.Count(); ++e) {
            const int y1 = in.Top + c * (in.NeuronHeight + in.Gap) + (e + 1) * a;
            const int y2 = hidden.Top + e * (hidden.NeuronHeight + hidden.Gap) + (c + 1) * b;
            // Each link is a 5-pixel stub, a slanted span and another stub.
            canvas.MoveTo(in.Right, y1);
            canvas.LineTo(in.Right + 5, y1);
            canvas.LineTo(hidden.Left - 5, y2);
            canvas.LineTo(hidden.Left, y2);
        }
}

void TNet::DrawOutLinks()
{
    TCanvas& canvas = Image->Canvas();
    const TLayer& hidden = *HiddenLayer;
    const TLayer& out = *OutLayer;
    // Spaced by the nominal neuron height, not the fitted one.
    const int a = LinkHeight / (out.Count() + 1);
    const int b = LinkHeight / (hidden.Count() + 1);
    for (int i = 0; i < hidden.Count(); ++i)
        for (int j = 0; j < out.Count(); ++j) {
            // Silver marks a link whose weight is still zero.
            canvas.SetPenColor(Weights[i][j] != 0 ? clBlue : clSilver);
            const int y1 = hidden.Top + i * (hidden.NeuronHeight + hidden.Gap) + (j + 1) * a;
            const int y2 = out.Top + j * (out.NeuronHeight + out.Gap) + (i + 1) * b;
            canvas.MoveTo(hidden.Right, y1);
            canvas.LineTo(hidden.Right + 5, y1);
            canvas.LineTo(out.Left - 5, y2);
            canvas.LineTo(out.Left, y2);
        }
}
