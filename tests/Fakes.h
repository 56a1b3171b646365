// Stand-ins for the image control, so the model can be tested without a window.
#pragma once

#include "Platform.h"

// A canvas that only counts what is drawn on it.
class TCountingCanvas : public TCanvas {
public:
    void SetBrushColor(TColor) override { }
    void FillRect(const TRect&) override { ++Fills; }
    void SetPenColor(TColor) override { }
    void MoveTo(int, int) override { }
    void LineTo(int, int) override { ++Lines; }
    int Fills = 0;
    int Lines = 0;
};

// An image of a given client size that draws nowhere.
class TFakeImage : public TImage {
public:
    TFakeImage(int width, int height)
        : Width(width)
        , Height(height)
    {
    }
    int ClientWidth() const override { return Width; }
    int ClientHeight() const override { return Height; }
    TCanvas& Canvas() override { return Counter; }
    void Update() override { ++Updates; }
    void SetOnMouseDown(TMouseDownEvent handler) override { OnMouseDown = std::move(handler); }

    int Width;
    int Height;
    int Updates = 0;
    TCountingCanvas Counter;
    TMouseDownEvent OnMouseDown;
};
