#include "ImageControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>

namespace {

QColor ToQColor(TColor c)
{
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

} // namespace

TBitmapCanvas::TBitmapCanvas(QImage& bitmap)
    : Bitmap(bitmap)
{
}

void TBitmapCanvas::SetBrushColor(TColor color)
{
    Brush = color;
}

void TBitmapCanvas::FillRect(const TRect& r)
{
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    QPainter painter(&Bitmap);
    painter.fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), ToQColor(Brush));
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
    // Bresenham from the pen to (x, y), stopping before the end point. Qt's
    // own lines drop whichever end lies further along the major axis, so a
    // line drawn leftwards or upwards would lose its start pixel instead.
    const int w = Bitmap.width();
    const int h = Bitmap.height();
    const qsizetype stride = Bitmap.bytesPerLine();
    uchar* bits = Bitmap.bits();
    int x0 = PenX;
    int y0 = PenY;
    const int dx = std::abs(x - x0);
    const int dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1;
    const int sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    while (x0 != x || y0 != y) {
        if (x0 >= 0 && x0 < w && y0 >= 0 && y0 < h)
            reinterpret_cast<QRgb*>(bits + y0 * stride)[x0] = Pen;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    PenX = x;
    PenY = y;
}

TImageControl::TImageControl(QWidget* parent)
    : QWidget(parent)
{
    // We paint every pixel we own from the bitmap; the rest stays the window colour.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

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
    repaint();
}

void TImageControl::SetOnMouseDown(TMouseDownEvent handler)
{
    OnMouseDown = std::move(handler);
}

void TImageControl::paintEvent(QPaintEvent*)
{
    if (Picture.isNull())
        return;
    QPainter painter(this);
    // On a scaled screen Qt blows the bitmap up; whole pixels, not a blend,
    // keep the 1-pixel lines sharp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(0, 0, Picture);
}

void TImageControl::mousePressEvent(QMouseEvent* event)
{
    Press(event);
}

void TImageControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click is a press of its own.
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
