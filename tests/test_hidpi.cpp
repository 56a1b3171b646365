// The real windows at the scale given by QT_SCALE_FACTOR (ctest runs this at
// 100% and at 200%): the picture keeps its logical geometry and is painted
// with every bitmap pixel a crisp square of device pixels, and the icons are
// drawn from their SVGs at the device's resolution.
#include "UAbout.h"
#include "UNNet.h"
#include "UnitMain.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <cmath>

namespace {

TImageControl* Img()
{
    return FormMain->findChild<TImageControl*>(QStringLiteral("Img"));
}

QPoint NeuronCentre(const TLayer& layer, int i)
{
    return { layer.Left + layer.NeuronWidth / 2,
        layer.Top + i * (layer.NeuronHeight + layer.Gap) + layer.NeuronHeight / 2 };
}

// The first device pixel where the widget's painting differs from its bitmap
// scaled up by whole device pixels, or an empty string if there is none.
QString FirstBlurredPixel(const QImage& painted, const QImage& bitmap, int scale)
{
    if (painted.size() != bitmap.size() * scale)
        return QStringLiteral("painted %1x%2, bitmap %3x%4")
            .arg(painted.width())
            .arg(painted.height())
            .arg(bitmap.width())
            .arg(bitmap.height());
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) {
            const QRgb got = painted.pixel(x, y) & 0xFFFFFF;
            const QRgb want = bitmap.pixel(x / scale, y / scale) & 0xFFFFFF;
            if (got != want)
                return QStringLiteral("device pixel (%1, %2) is %3, bitmap pixel (%4, %5) is %6")
                    .arg(x)
                    .arg(y)
                    .arg(got, 6, 16, QLatin1Char('0'))
                    .arg(x / scale)
                    .arg(y / scale)
                    .arg(want, 6, 16, QLatin1Char('0'));
        }
    return {};
}

// The SVG drawn straight at size device pixels.
QImage RenderSvg(const QString& file, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(file);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return image;
}

int Difference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j);
            const QRgb q = y.pixel(i, j);
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
        }
    return worst;
}

} // namespace

class TestHiDpi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pictureKeepsLogicalGeometry();
    void picturePaintedCrisp_data();
    void picturePaintedCrisp();
    void iconsDrawnFromSvg_data();
    void iconsDrawnFromSvg();

private:
    int Scale = 1;
};

void TestHiDpi::initTestCase()
{
    // ctest sets the scale; without it in effect this test would prove nothing.
    Scale = qEnvironmentVariableIntValue("QT_SCALE_FACTOR");
    QVERIFY2(Scale == 1 || Scale == 2, "run with QT_SCALE_FACTOR=1 or 2");
}

void TestHiDpi::init()
{
    Net = std::make_unique<TNet>(0);
    CreateForms();
    QTRY_COMPARE(FormMain->NewCount(), 1);
    QCOMPARE(FormMain->devicePixelRatio(), qreal(Scale));
}

void TestHiDpi::cleanup()
{
    FreeForms();
    FreeNet();
}

// Sizes, the network's positions and mouse coordinates are all in logical
// pixels, whatever the scale.
void TestHiDpi::pictureKeepsLogicalGeometry()
{
    TImageControl* img = Img();
    const int w = img->width();
    const int h = img->height();
    QCOMPARE(img->ClientWidth(), w);
    QCOMPARE(img->ClientHeight(), h);
    QCOMPARE(img->Bitmap().size(), QSize(w, h));
    QCOMPARE(img->Bitmap().devicePixelRatio(), 1.0);
    QCOMPARE(Net->InX, std::lrint(w * 10 / 100.0)); // an exact half goes to the even neighbour
    QCOMPARE(Net->WeightsX, std::lrint(w * 70 / 100.0));
    QCOMPARE(Net->InLayer->Top, (h - 50) / 2); // two 20-pixel neurons, a 10-pixel gap

    // A press at a neuron's logical centre flips that neuron.
    QTest::mouseClick(img, Qt::LeftButton, {}, NeuronCentre(*Net->InLayer, 1));
    QCOMPARE(Net->InLayer->Data[0], std::uint8_t { 0 });
    QCOMPARE(Net->InLayer->Data[1], std::uint8_t { 1 });
    const QPoint lit = NeuronCentre(*Net->InLayer, 1);
    QCOMPARE(img->Bitmap().pixel(lit) & 0xFFFFFF, 0xFF0000u);
}

void TestHiDpi::picturePaintedCrisp_data()
{
    QTest::addColumn<bool>("run");
    QTest::newRow("untrained AND") << false;
    QTest::newRow("trained AND") << true;
}

void TestHiDpi::picturePaintedCrisp()
{
    QFETCH(bool, run);
    if (run)
        FormMain->findChild<QAction*>(QStringLiteral("acRun"))->trigger();
    const QImage bitmap = Img()->Bitmap();

    // Some link is blue; find a pixel of it with no blue above or below, where
    // the line is one pixel thick.
    QPoint blue(-1, -1);
    for (int y = 1; y + 1 < bitmap.height() && blue.x() < 0; ++y)
        for (int x = 1; x + 1 < bitmap.width(); ++x)
            if ((bitmap.pixel(x, y) & 0xFFFFFF) == 0x0000FF && (bitmap.pixel(x, y - 1) & 0xFFFFFF) != 0x0000FF
                && (bitmap.pixel(x, y + 1) & 0xFFFFFF) != 0x0000FF) {
                blue = QPoint(x, y);
                break;
            }
    QVERIFY(blue.x() >= 0);

    const QPixmap grabbed = Img()->grab();
    QCOMPARE(grabbed.devicePixelRatio(), qreal(Scale));
    const QImage painted = grabbed.toImage();
    const QString blurred = FirstBlurredPixel(painted, bitmap, Scale);
    QVERIFY2(blurred.isEmpty(), qPrintable(blurred));
    for (int dy = 0; dy < Scale; ++dy)
        for (int dx = 0; dx < Scale; ++dx)
            QCOMPARE(painted.pixel(blue.x() * Scale + dx, blue.y() * Scale + dy) & 0xFFFFFF, 0x0000FFu);
}

void TestHiDpi::iconsDrawnFromSvg_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("size"); // logical
    QTest::newRow("New") << ":/new.svg" << 16;
    QTest::newRow("Run") << ":/run.svg" << 16;
    QTest::newRow("program icon in About") << ":/velmaris.svg" << 48;
}

// At 200% the tool bar and menu ask for the 16-pixel icon at 32 device
// pixels; it must be the SVG drawn at 32, not a 16-pixel bitmap blown up.
void TestHiDpi::iconsDrawnFromSvg()
{
    QFETCH(QString, file);
    QFETCH(int, size);
    const int device = size * Scale;
    QPixmap pixmap;
    if (file == QLatin1String(":/velmaris.svg")) {
        pixmap = FormAbout->findChild<QLabel*>(QStringLiteral("ProgramIcon"))->pixmap();
    } else {
        const char* action = file == QLatin1String(":/new.svg") ? "acNew" : "acRun";
        const QIcon icon = FormMain->findChild<QAction*>(QString::fromLatin1(action))->icon();
        pixmap = icon.pixmap(QSize(size, size), FormMain->devicePixelRatio());
    }
    QCOMPARE(pixmap.devicePixelRatio(), qreal(Scale));
    QCOMPARE(pixmap.size(), QSize(device, device));
    const QImage direct = RenderSvg(file, device);
    QVERIFY(!direct.isNull());
    // Same drawing, same resolution: only rounding may differ.
    QVERIFY2(Difference(pixmap.toImage(), direct) <= 2, qPrintable(file));
}

QTEST_MAIN(TestHiDpi)
#include "test_hidpi.moc"
