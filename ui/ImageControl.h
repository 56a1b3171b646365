// The image control: a widget that keeps a bitmap and shows it unscaled at
// its top left, the network's drawing surface.
#pragma once

#include "Platform.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <memory>

// A canvas drawing straight into a QImage, which keeps its size for the
// canvas's life. Fills leave the right and bottom
// edges to the neighbour; lines paint their start pixel but not their end
// pixel, in every direction.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(QImage& bitmap);
    ~TBitmapCanvas() override;
    TBitmapCanvas(const TBitmapCanvas&) = delete;
    TBitmapCanvas& operator=(const TBitmapCanvas&) = delete;

    void SetBrushColor(TColor color) override;
    void FillRect(const TRect& r) override;
    void SetPenColor(TColor color) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    // Ends a run of fills, so the bitmap can be read or written directly.
    void Finish();

private:
    QImage& Bitmap;
    const int Width;
    const int Height;
    const qsizetype Stride;
    // Opened by the first fill of a run and kept open: a painter made for
    // each of the thousands of small fills of a redraw would cost more than
    // the fills themselves.
    QPainter FillPainter;
    bool Filling = false;
    QColor Brush = Qt::white;
    QRgb Pen = qRgb(0, 0, 0);
    int PenX = 0;
    int PenY = 0;
};

class TImageControl : public QWidget, public TImage {
public:
    explicit TImageControl(QWidget* parent = nullptr);
    ~TImageControl() override;

    int ClientWidth() const override;
    int ClientHeight() const override;
    // Makes the bitmap at the control's size on first use; never resized after.
    TCanvas& Canvas() override;
    // Repaints at once, without going through the event loop.
    void Update() override;
    void SetOnMouseDown(TMouseDownEvent handler) override;

    // The bitmap with every drawing so far in it; null until the canvas is first used.
    const QImage& Bitmap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Press(QMouseEvent* event);
    void FinishDrawing();

    QImage Picture;
    std::unique_ptr<TBitmapCanvas> PictureCanvas;
    TMouseDownEvent OnMouseDown;
};
