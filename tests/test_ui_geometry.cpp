// The real windows at extreme sizes: the picture a few pixels (or none) wide
// or high, or larger than a 4K screen, made so before its bitmap exists or
// changed after. New, task choice, Run and presses on the picture must work
// whatever the picture then shows.
#include "UAbout.h"
#include "UNNet.h"
#include "UnitMain.h"
#include "WindowDriver.h"

#include <QAction>
#include <QComboBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <set>

namespace {

TImageControl* Img()
{
    return Find<TImageControl>(FormMain, "Img");
}

// Only the picture's four colours may appear in the bitmap.
int ForeignPixels()
{
    const QImage& bitmap = Img()->Bitmap();
    int foreign = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb c = line[x] & 0xFFFFFF;
            if (c != 0xFFFFFF && c != 0xFF0000 && c != 0xC0C0C0 && c != 0x0000FF)
                ++foreign;
        }
    }
    return foreign;
}

// Every column lies within the picture's height, whatever that is.
void CheckColumns()
{
    const int h = Img()->height();
    for (const TLayer* layer :
        { Net->InLayer.get(), Net->HiddenLayer.get(), Net->OutLayer.get(), Net->GoalLayer.get() }) {
        QVERIFY(layer);
        QVERIFY2(layer->Top >= 0, qPrintable(QString("Top %1").arg(layer->Top)));
        QVERIFY(layer->NeuronHeight >= 0);
        QVERIFY(layer->Gap >= 0);
        QVERIFY2(layer->Bottom <= h, qPrintable(QString("Bottom %1 in a picture %2 high").arg(layer->Bottom).arg(h)));
        QCOMPARE(layer->Right - layer->Left, 20);
    }
    QCOMPARE(ForeignPixels(), 0);
}

// A click at any point, (0, 0) too, which QTest's own clicks would take for
// "the centre".
void Click(const QPoint& at, Qt::MouseButton button)
{
    for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, QPointF(at), Img()->mapToGlobal(QPointF(at)), button,
            type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Img(), &event);
    }
}

// A press anywhere flips at most one input neuron, and only where the input
// column is; the net then answers for the new pattern (the goal's bits once
// trained, nothing before); nothing is logged.
void CheckPress(const QPoint& at, Qt::MouseButton button, bool trained)
{
    const TBytes before = Net->InLayer->Data;
    const QStringList log = LogLines();
    Click(at, button);
    const TBytes& after = Net->InLayer->Data;
    int flipped = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        flipped += before[i] != after[i];
    const QString where = QString("press at %1,%2").arg(at.x()).arg(at.y());
    QVERIFY2(flipped <= 1, qPrintable(where));
    QCOMPARE(LogLines(), log);
    if (flipped == 0)
        return;
    const TLayer& in = *Net->InLayer;
    QVERIFY2(at.x() >= in.Left && at.x() <= in.Right && at.y() >= in.Top && at.y() <= in.Bottom, qPrintable(where));
    const std::uint8_t v = in.Value();
    const std::uint8_t mask = static_cast<std::uint8_t>((1u << Net->OutLayer->Count()) - 1);
    const std::uint8_t goal = TNet::Goal(Net->Task, v) & mask;
    QCOMPARE(Net->GoalLayer->Value(), goal);
    QCOMPARE(Net->OutLayer->Value(), trained ? goal : std::uint8_t { 0 });
    for (int j = 0; j < Net->HiddenLayer->Count(); ++j)
        QCOMPARE(Net->HiddenLayer->Data[j], std::uint8_t { j == v });
}

// Presses on every pixel of a small picture and just around it; on a large
// one, across the input column (every neuron, every gap, both ends) and at
// the corners, edges and far outside.
void CheckPresses(bool trained)
{
    const int w = Img()->width();
    const int h = Img()->height();
    std::set<std::pair<int, int>> points;
    if (w * h <= 40 * 40) {
        for (int x = -1; x <= w; ++x)
            for (int y = -1; y <= h; ++y)
                points.insert({ x, y });
    } else {
        const TLayer& in = *Net->InLayer;
        const int xs[]
            = { -100000, -1, 0, in.Left - 1, in.Left, in.Left + 10, in.Right, in.Right + 1, w / 2, w - 1, w, 100000 };
        std::vector<int> ys = { -100000, -1, 0, in.Top - 1, in.Top, in.Bottom, in.Bottom + 1, h / 2, h - 1, h, 100000 };
        for (int i = 0; i < in.Count(); ++i) {
            const int top = in.Top + i * (in.NeuronHeight + in.Gap);
            ys.insert(ys.end(), { top, top + in.NeuronHeight / 2, top + in.NeuronHeight, top + in.NeuronHeight + 1 });
        }
        for (int x : xs)
            for (int y : ys)
                points.insert({ x, y });
    }
    const Qt::MouseButton buttons[] = { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton };
    // A press inside a neuron's rectangle flips that neuron, however small.
    const TLayer& in = *Net->InLayer;
    if (in.NeuronHeight > 0)
        for (int i = 0; i < in.Count(); ++i) {
            const TBytes before = in.Data;
            const QPoint centre(in.Left + 10, in.Top + i * (in.NeuronHeight + in.Gap) + in.NeuronHeight / 2);
            CheckPress(centre, buttons[i % 3], trained);
            QVERIFY2(in.Data[i] != before[i], qPrintable(QString("neuron %1 not flipped").arg(i)));
        }
    int n = 0;
    for (const auto& [x, y] : points) {
        CheckPress(QPoint(x, y), buttons[n++ % 3], trained);
        if (QTest::currentTestFailed())
            return;
    }
}

} // namespace

class TestUiGeometry : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void commandsAtSize_data();
    void commandsAtSize();
};

void TestUiGeometry::cleanup()
{
    FreeForms();
    FreeNet();
}

void TestUiGeometry::commandsAtSize_data()
{
    QTest::addColumn<QSize>("first"); // the picture's size when its bitmap is made; invalid: as laid out
    QTest::addColumn<QSize>("later"); // its size for the commands; invalid: unchanged
    QTest::addColumn<bool>("smallestWindow"); // the main window shrunk as far as it goes, for the commands
    QTest::addColumn<QList<int>>("runs"); // tasks run, each followed by presses

    const QSize asLaidOut;
    const QList<int> small = { 0, 3 };
    const QList<int> all = { 0, 3, 5 };
    QTest::newRow("1x1 from the start") << QSize(1, 1) << asLaidOut << false << all;
    QTest::newRow("0x0 from the start") << QSize(0, 0) << asLaidOut << false << all;
    QTest::newRow("2 wide from the start") << QSize(2, 500) << asLaidOut << false << all;
    QTest::newRow("3 high from the start") << QSize(500, 3) << asLaidOut << false << all;
    QTest::newRow("0 high from the start") << QSize(500, 0) << asLaidOut << false << small;
    QTest::newRow("large, then 1x1") << asLaidOut << QSize(1, 1) << false << all;
    QTest::newRow("large, then 0 wide") << asLaidOut << QSize(0, 400) << false << small;
    QTest::newRow("large, then 4 high") << asLaidOut << QSize(700, 4) << false << all;
    QTest::newRow("large, then 9 high") << asLaidOut << QSize(700, 9) << false << small;
    QTest::newRow("large, then the smallest window") << asLaidOut << asLaidOut << true << all;
    QTest::newRow("1x1, then 4K") << QSize(1, 1) << QSize(3840, 2160) << false << small;
    QTest::newRow("4K from the start") << QSize(3840, 2160) << asLaidOut << false << small;
    QTest::newRow("large, then 4K") << asLaidOut << QSize(3840, 2160) << false << small;
    QTest::newRow("4K, then 2x2") << QSize(3840, 2160) << QSize(2, 2) << false << small;
}

void TestUiGeometry::commandsAtSize()
{
    QFETCH(QSize, first);
    QFETCH(QSize, later);
    QFETCH(bool, smallestWindow);
    QFETCH(QList<int>, runs);

    // Started as main starts the program, the picture's size set before the
    // window first shows and so before New makes the bitmap.
    Net = std::make_unique<TNet>(0);
    FormMain = new TFormMain;
    FormAbout = new TFormAbout(FormMain);
    if (first.isValid())
        Img()->setFixedSize(first);
    FormMain->ShowMaximizedActive();
    QTRY_COMPARE(FormMain->NewCount(), 1);
    const QSize bitmapSize = Img()->Bitmap().size();
    if (first.isValid())
        QCOMPARE(bitmapSize, first.expandedTo(QSize(1, 1)));
    CheckColumns();

    if (later.isValid()) {
        Img()->setFixedSize(later);
        QTRY_COMPARE(Img()->size(), later);
    }
    if (smallestWindow) {
        FormMain->showNormal();
        FormMain->resize(1, 1);
        QTRY_COMPARE(FormMain->size(), FormMain->minimumSize());
    }
    // The bitmap keeps the size it was made at.
    QCOMPARE(Img()->Bitmap().size(), bitmapSize);
    qInfo("picture %dx%d, bitmap %dx%d", Img()->width(), Img()->height(), bitmapSize.width(), bitmapSize.height());

    Find<QToolButton>(FormMain, "tbNew")->click();
    QCOMPARE(FormMain->NewCount(), 2);
    QVERIFY(LogLines().isEmpty());
    CheckColumns();

    for (int task = 0; task < TaskCount; ++task) {
        ChooseTask(task);
        QCOMPARE(int(Net->Task), task);
        QCOMPARE(Net->InLayer->Count(), Tasks[task].Inputs);
        QCOMPARE(Net->OutLayer->Count(), Tasks[task].Outputs);
        CheckColumns();
    }

    // Each task's log: its line count and its last line, as at any size.
    const QMap<int, QPair<int, QString>> logs = {
        { 0, { 15, "Ошибок = 1" } },
        { 3, { 99, "Ошибок = 14" } },
        { 5, { 1795, "Ошибок = 615" } },
    };
    for (int task : runs) {
        ChooseTask(task);
        CheckPresses(false);
        if (QTest::currentTestFailed())
            return;
        Find<QToolButton>(FormMain, "tbRun")->click();
        const QStringList log = LogLines();
        QCOMPARE(log.size(), logs[task].first);
        QCOMPARE(log.last(), logs[task].second);
        CheckColumns();
        CheckPresses(true);
        if (QTest::currentTestFailed())
            return;
        CheckColumns();
    }
    QCOMPARE(Img()->Bitmap().size(), bitmapSize);
}

QTEST_MAIN(TestUiGeometry)
#include "test_ui_geometry.moc"
