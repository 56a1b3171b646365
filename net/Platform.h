// The two things the network needs from the windowing system: an image to
// draw on and a list of log lines. Kept free of any toolkit so the model,
// its tests and the command-line tool build without one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using TColor = std::uint32_t; // 0xRRGGBB

inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0xFF0000;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clBlue = 0x0000FF;

// Left/top edges belong to the rectangle, right/bottom edges to the neighbour.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = unsigned; // keyboard modifiers held during a press

// A bitmap's drawing surface.
class TCanvas {
public:
    virtual ~TCanvas() = default;
    // Colour of later fills.
    virtual void SetBrushColor(TColor color) = 0;
    // Fills r with the brush colour; the right and bottom edges stay unpainted.
    virtual void FillRect(const TRect& r) = 0;
    // Colour of later lines.
    virtual void SetPenColor(TColor color) = 0;
    // Moves the pen without painting.
    virtual void MoveTo(int x, int y) = 0;
    // One-pixel line from the pen to (x, y), end point not painted; the pen moves there.
    virtual void LineTo(int x, int y) = 0;
};

class TImage;
using TMouseDownEvent = std::function<void(TImage* sender, TMouseButton button, TShiftState shift, int x, int y)>;

// An image control: a bitmap shown on screen.
class TImage {
public:
    virtual ~TImage() = default;
    // Current client size; positions are computed from it even if the bitmap is smaller.
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    TRect ClientRect() const { return { 0, 0, ClientWidth(), ClientHeight() }; }
    // The bitmap's canvas; the bitmap is made at the first call.
    virtual TCanvas& Canvas() = 0;
    // Puts the bitmap on screen now, even while the event loop is not served.
    virtual void Update() = 0;
    // Handler for mouse presses of any button, in client coordinates.
    virtual void SetOnMouseDown(TMouseDownEvent handler) = 0;
};

// A list of text lines (UTF-8) that can be cleared and appended to.
class TStrings {
public:
    virtual ~TStrings() = default;
    virtual void Clear() = 0;
    virtual void Add(const std::string& line) = 0;
};

// TStrings kept in memory.
class TStringList : public TStrings {
public:
    void Clear() override { Lines.clear(); }
    void Add(const std::string& line) override { Lines.push_back(line); }
    std::vector<std::string> Lines;
};
