#include "ImageControl.h"

#include "LineRaster.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <algorithm>

TBitmapCanvas::TBitmapCanvas(QImage& bitmap)
    : Bitmap(bitmap)
    , Width(bitmap.width())
    , Height(bitmap.height())
    , Stride(bitmap.bytesPerLine())
{
}

TBitmapCanvas::~TBitmapCanvas()
{
    Finish();
}

void TBitmapCanvas::SetBrushColor(TColor color)
{
    Brush = QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

void TBitmapCanvas::FillRect(const TRect& r)
{
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    if (!Filling)
        Filling = FillPainter.begin(&Bitmap);
    // QRect's right and bottom are inclusive; built from a size it covers
    // exactly the columns Left..Right-1 and rows Top..Bottom-1.
    FillPainter.fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), Brush);
}

void TBitmapCanvas::SetPenColor(TColor color)
{
    Pen = qRgb((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

void TBitmapCanvas::MoveTo(int x, int y)
{
    PenX = x;
    PenY = y;
}

void TBitmapCanvas::LineTo(int x, int y)
{
    // Qt's own lines drop whichever end lies further along the major axis,
    // so a line drawn leftwards or upwards would lose its start pixel and
    // keep its end pixel; these are written straight into the scanlines.
    Finish();
    // bits() each time: it makes the bitmap our own again if a copy shares it.
    static_assert(sizeof(QRgb) == raster::PixelSize);
    const raster::TPixels pixels { Bitmap.bits(), Stride, Width, Height };
    const QRgb pen = Pen;
    raster::ForEachLinePixel(
        pixels, PenX, PenY, x, y, [pen](unsigned char* pixel) { *reinterpret_cast<QRgb*>(pixel) = pen; });
    PenX = x;
    PenY = y;
}

void TBitmapCanvas::Finish()
{
    if (Filling)
        FillPainter.end();
    Filling = false;
}

TImageControl::TImageControl(QWidget* parent)
    : QWidget(parent)
{
    // paintEvent covers every pixel itself, so Qt need not clear the
    // background first on each of the hundreds of repaints of a run.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TImageControl::~TImageControl() = default;

int TImageControl::ClientWidth() const
{
    return width();
}

int TImageControl::ClientHeight() const
{
    return height();
}

TCanvas& TImageControl::Canvas()
{
    if (!PictureCanvas) {
        Picture = QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
        Picture.fill(Qt::white);
        PictureCanvas = std::make_unique<TBitmapCanvas>(Picture);
    }
    return *PictureCanvas;
}

void TImageControl::Update()
{
    FinishDrawing();
    repaint();
}

void TImageControl::SetOnMouseDown(TMouseDownEvent handler)
{
    OnMouseDown = std::move(handler);
}

const QImage& TImageControl::Bitmap()
{
    FinishDrawing();
    return Picture;
}

void TImageControl::FinishDrawing()
{
    if (PictureCanvas)
        PictureCanvas->Finish();
}

void TImageControl::paintEvent(QPaintEvent* event)
{
    FinishDrawing();
    // The bitmap unscaled at the top left; where the control is larger,
    // only the window's own colour shows.
    QPainter painter(this);
    // On a scaled screen Qt blows the bitmap up; whole pixels, not a blend,
    // keep the 1-pixel lines sharp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRegion outside = QRegion(event->rect()) - QRegion(Picture.rect());
    for (const QRect& r : outside)
        painter.fillRect(r, palette().window());
    if (!Picture.isNull())
        painter.drawImage(event->rect().topLeft(), Picture, event->rect());
}

void TImageControl::mousePressEvent(QMouseEvent* event)
{
    Press(event);
}

void TImageControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt turns the second press of a double click into this event; it is
    // still a press.
    Press(event);
}

void TImageControl::Press(QMouseEvent* event)
{
    if (!OnMouseDown)
        return;
    TMouseButton button = TMouseButton::mbLeft;
    if (event->button() == Qt::RightButton)
        button = TMouseButton::mbRight;
    else if (event->button() == Qt::MiddleButton)
        button = TMouseButton::mbMiddle;
    const QPoint p = event->position().toPoint();
    OnMouseDown(this, button, static_cast<TShiftState>(event->modifiers().toInt()), p.x(), p.y());
}
