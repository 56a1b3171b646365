// The real windows, built the way the program builds them and driven through
// their controls: the start state, the commands, the slow-mode box, clicks
// on the picture and the About dialog.
#include "AndLog.h"
#include "UAbout.h"
#include "UNNet.h"
#include "UnitMain.h"
#include "WindowDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>

namespace {

// The picture's colours as 24-bit RGB with no alpha byte, so they compare equal to what Pixel
// returns once it has masked the alpha away.
constexpr QRgb Silver = 0xC0C0C0;
constexpr QRgb Red = 0xFF0000;
constexpr QRgb White = 0xFFFFFF;

// Converts each line with QString::fromStdString, which reads it as UTF-8, so the expected lines
// can be compared as a QStringList against LogLines().
QStringList ToQStrings(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const std::string& line : lines)
        list << QString::fromStdString(line);
    return list;
}

// Built once, during static initialisation, from AndLog: the memo's expected lines after one Run
// of the AND task. Several tests compare the whole log against it to show that a later action
// neither added nor removed a line.
const QStringList AndLogLines = ToQStrings(AndLog);

// The colour of the picture's bitmap at (x, y).
QRgb Pixel(int x, int y)
{
    // Reads the bitmap the control draws into, not the widget as shown on screen. The alpha byte
    // is dropped so the value matches the constants above. x and y must lie inside the bitmap.
    return Find<TImageControl>(FormMain, "Img")->Bitmap().pixel(x, y) & 0xFFFFFF;
}

// Centre of neuron i of a layer, as the picture places it.
QPoint NeuronCentre(const TLayer& layer, int i)
{
    // Rows are stacked down from Top with a stride of NeuronHeight + Gap. With 20-pixel neurons
    // and a 10-pixel gap, neuron 1's centre is Top + 30 + 10 = Top + 40, the probe startState
    // uses.
    return { layer.Left + layer.NeuronWidth / 2,
        layer.Top + i * (layer.NeuronHeight + layer.Gap) + layer.NeuronHeight / 2 };
}

QRgb NeuronPixel(const TLayer& layer, int i)
{
    const QPoint p = NeuronCentre(layer, i);
    return Pixel(p.x(), p.y());
}

// Centre of the weight cell of hidden neuron row, output 0.
QRgb WeightPixel(int row)
{
    const TLayer& hidden = *Net->HiddenLayer;
    // Uses the same row centre as NeuronCentre for the hidden layer, but at x = WeightsX + 10, the
    // weight cell's column.
    return Pixel(Net->WeightsX + 10, hidden.Top + row * (hidden.NeuronHeight + hidden.Gap) + hidden.NeuronHeight / 2);
}

// Chooses About from the menu; whileOpen runs inside the dialog's own loop
// and must close it. Returns the dialog's result.
int RunAbout(const std::function<void()>& whileOpen)
{
    bool ran = false;
    // This is queued before the trigger, so it can fire only once an event loop runs. The modal
    // dialog's exec() inside trigger() provides that loop. If the dialog opened without blocking,
    // trigger() would return first and ran would still be false. FormMain as context drops the
    // timer if the window is gone.
    QTimer::singleShot(0, FormMain, [&] {
        ran = true;
        whileOpen();
        // A failed check returns early: don't leave the test waiting.
        if (FormAbout->isVisible())
            FormAbout->done(-1);
    });
    // Returns only after the dialog has been closed, whether by whileOpen or by the fallback
    // above.
    Find<QAction>(FormMain, "mHelpAbout")->trigger();
    if (!ran)
        qFatal("the About dialog was not shown modally");
    // The code the dialog was closed with: Accepted or Rejected from accept, reject or close, or
    // -1 when the fallback closed it after a failed check.
    return FormAbout->result();
}

} // namespace

// QTest calls init and cleanup around each test function and again for each data row, so every row
// runs against its own windows and network.
class TestUi : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void designedControls_data();
    void designedControls();
    void commandsShareActions();
    void startState();
    void runLogsEveryStep_data();
    void runLogsEveryStep();
    void runAndDrawsTrainedNet();
    void taskChangeKeepsLogAndDrawsUntrainedNet();
    void newKeepsTaskAndClearsBoxAndLog();
    void slowFlagFollowsBox_data();
    void slowFlagFollowsBox();
    void inputClickShowsAnswer();
    void aboutTexts();
    void aboutPlacement_data();
    void aboutPlacement();
    void aboutCloses_data();
    void aboutCloses();
};

// Every test starts from a fresh program: the network as made at start-up,
// then the windows as main makes them, and New run by the first showing.
void TestUi::init()
{
    Net = std::make_unique<TNet>(0);
    CreateForms();
    // New runs only once the window is actually shown, so QTRY_COMPARE processes events until the
    // count reaches 1 or its timeout passes. Later tests compare NewCount against this 1 to tell
    // whether New ran again.
    QTRY_COMPARE(FormMain->NewCount(), 1);
}

void TestUi::cleanup()
{
    // Runs after every row, failed ones too, so the next init finds no windows left over. The
    // forms are freed before the network, the reverse of the order init made them in.
    FreeForms();
    FreeNet();
}

void TestUi::designedControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry"); // empty: not fixed by design

    QTest::newRow("ToolBar") << "ToolBar"
                             << "QToolBar" << QRect();
    QTest::newRow("GroupBox") << "GroupBox"
                              << "QGroupBox" << QRect();
    QTest::newRow("PanelCtrl") << "PanelCtrl"
                               << "QFrame" << QRect();
    QTest::newRow("PanelTop") << "PanelTop"
                              << "QFrame" << QRect();
    QTest::newRow("cList") << "cList"
                           << "QComboBox" << QRect();
    // The only row with a designed rectangle. The null QRect in every other row makes
    // designedControls skip its geometry check.
    QTest::newRow("chSpeed") << "chSpeed"
                             << "QCheckBox" << QRect(24, 48, 97, 17);
    QTest::newRow("Memo") << "Memo"
                          << "QPlainTextEdit" << QRect();
    QTest::newRow("Img") << "Img"
                         << "TImageControl" << QRect();
    QTest::newRow("Status") << "Status"
                            << "QStatusBar" << QRect();
    QTest::newRow("MainMenu") << "MainMenu"
                              << "QMenuBar" << QRect();
    QTest::newRow("tbNew") << "tbNew"
                           << "QToolButton" << QRect();
    QTest::newRow("tbRun") << "tbRun"
                           << "QToolButton" << QRect();
}

void TestUi::designedControls()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    // findChild searches all descendants by object name, so controls nested in panels, the tool
    // bar or the group box are found too.
    QWidget* widget = FormMain->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    // For this type, metaObject() would report an ancestor's class name, so the match is made with
    // dynamic_cast instead.
    if (className == QLatin1String("TImageControl"))
        QVERIFY(dynamic_cast<TImageControl*>(widget)); // a widget without a meta-object of its own
    else
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    // isVisible is true only when the widget and all its ancestors are shown, so this also proves
    // the control is not hidden inside a hidden panel.
    QVERIFY(widget->isVisible());
    if (!geometry.isNull())
        QCOMPARE(widget->geometry(), geometry);
}

void TestUi::commandsShareActions()
{
    QCOMPARE(FormMain->windowTitle(), QStringLiteral("Вельмарис"));
    QVERIFY(!FormMain->windowIcon().isNull());

    // Tool bar: separator 8 wide, New, separator, Run.
    auto* toolBar = Find<QToolBar>(FormMain, "ToolBar");
    QCOMPARE(toolBar->height(), 29);
    const QList<QAction*> buttons = toolBar->actions();
    QCOMPARE(buttons.size(), 4);
    QVERIFY(buttons[0]->isSeparator());
    QCOMPARE(buttons[0]->objectName(), QStringLiteral("ToolButton1"));
    // For a separator action, widgetForAction returns the separator widget itself, whose width is
    // checked here.
    QCOMPARE(toolBar->widgetForAction(buttons[0])->width(), 8);
    // Compared as pointers: the tool bar holds the very acNew and acRun objects that the menus
    // list. A change to the text or icon of one action therefore shows in both places.
    QCOMPARE(buttons[1], Find<QAction>(FormMain, "acNew"));
    QVERIFY(buttons[2]->isSeparator());
    QCOMPARE(buttons[2]->objectName(), QStringLiteral("ToolButton2"));
    QCOMPARE(buttons[3], Find<QAction>(FormMain, "acRun"));
    QCOMPARE(Find<QToolButton>(FormMain, "tbNew")->defaultAction(), buttons[1]);
    QCOMPARE(Find<QToolButton>(FormMain, "tbRun")->defaultAction(), buttons[3]);

    struct Expected {
        const char* name;
        QString text;
    };
    // Each command uses one string for its text, tool tip and status tip. Both commands must have
    // an icon and no keyboard shortcut.
    for (const Expected& e : { Expected { "acNew", "Новый" }, Expected { "acRun", "Запуск" } }) {
        auto* action = Find<QAction>(FormMain, e.name);
        QCOMPARE(action->text(), e.text);
        QCOMPARE(action->toolTip(), e.text);
        QCOMPARE(action->statusTip(), e.text);
        QVERIFY(action->shortcuts().isEmpty());
        QVERIFY(!action->icon().isNull());
    }

    // The menu shows the same two actions, and About.
    auto* menu = Find<QMenuBar>(FormMain, "MainMenu");
    // Exactly three top-level entries, each being the menuAction of one of the three QMenus, in
    // this order.
    QCOMPARE(menu->actions().size(), 3);
    auto* file = Find<QMenu>(FormMain, "mFile");
    auto* nnet = Find<QMenu>(FormMain, "mNNet");
    auto* help = Find<QMenu>(FormMain, "mHelp");
    QCOMPARE(menu->actions()[0], file->menuAction());
    QCOMPARE(menu->actions()[1], nnet->menuAction());
    QCOMPARE(menu->actions()[2], help->menuAction());
    QCOMPARE(file->title(), QStringLiteral("Файл"));
    QCOMPARE(nnet->title(), QStringLiteral("Нейросеть"));
    QCOMPARE(help->title(), QStringLiteral("Справка"));
    QCOMPARE(file->actions(), QList<QAction*> { Find<QAction>(FormMain, "acNew") });
    QCOMPARE(nnet->actions(), QList<QAction*> { Find<QAction>(FormMain, "acRun") });
    QCOMPARE(help->actions().size(), 1);
    QCOMPARE(help->actions()[0]->objectName(), QStringLiteral("mHelpAbout"));
    QCOMPARE(help->actions()[0]->text(), QStringLiteral("О программе"));
    QCOMPARE(help->actions()[0]->statusTip(), QStringLiteral("О программе"));
}

void TestUi::startState()
{
    QVERIFY(FormMain->isMaximized());
    // Maximised means the outer frame, decorations included, fills the screen's available area.
    QCOMPARE(FormMain->frameGeometry(), FormMain->screen()->availableGeometry());

    auto* list = Find<QComboBox>(FormMain, "cList");
    const QStringList tasks = { "Логическое \"И\"", "Логическое \"ИЛИ\"", "Исключающее \"ИЛИ\"", "Умножение (2 бита)",
        "Умножение (4 бита)", "Корень (8 бит)", "Инверсия (8 бит)" };
    QCOMPARE(list->count(), tasks.size());
    for (int i = 0; i < tasks.size(); ++i)
        QCOMPARE(list->itemText(i), tasks[i]);
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(list->pos(), QPoint(24, 16));
    QCOMPARE(list->width(), 145);
    QVERIFY(!list->isEditable());

    auto* speed = Find<QCheckBox>(FormMain, "chSpeed");
    QCOMPARE(speed->text(), QStringLiteral("Медленно"));
    QVERIFY(!speed->isChecked());
    QVERIFY(!Net->Slow);

    auto* memo = Find<QPlainTextEdit>(FormMain, "Memo");
    QVERIFY(LogLines().isEmpty());
    QVERIFY(!memo->isReadOnly());
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Keyboard focus starts in the memo, not in the combo box or the check box.
    QCOMPARE(QApplication::focusWidget(), memo);

    // The AND network, drawn on a bitmap made at the image's final size.
    auto* img = Find<TImageControl>(FormMain, "Img");
    // The bitmap was made after layout, at the control's final size.
    QCOMPARE(img->Bitmap().size(), img->size());
    QCOMPARE(Net->Task, std::uint8_t { 0 });
    QCOMPARE(Net->InLayer->Count(), 2);
    QCOMPARE(Net->HiddenLayer->Count(), 4);
    QCOMPARE(Net->OutLayer->Count(), 1);
    QCOMPARE(Net->GoalLayer->Count(), 1);
    const int w = img->width();
    const int h = img->height();
    // Input column at a tenth of the width, centred vertically: two 20-pixel
    // neurons with a 10-pixel gap.
    const int inX = qRound(w * 0.1);
    // Example: with h = 600, inTop = 275. Neuron 0 covers rows 275–294, the gap 295–304 and neuron
    // 1 305–324, so the probes at +10, +25 and +40 fall in neuron 0, the gap and neuron 1. qRound
    // rounds halves up, so w = 805 gives inX = 81.
    const int inTop = (h - 50) / 2;
    QCOMPARE(Pixel(inX + 10, inTop + 10), Silver);
    QCOMPARE(Pixel(inX + 10, inTop + 40), Silver);
    QCOMPARE(Pixel(inX + 10, inTop + 25), White); // the gap
    QCOMPARE(Pixel(inX - 2, inTop + 10), White);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(NeuronPixel(*Net->HiddenLayer, i), Silver);
        QCOMPARE(WeightPixel(i), Silver);
    }
    QCOMPARE(NeuronPixel(*Net->OutLayer, 0), Silver);
    QCOMPARE(NeuronPixel(*Net->GoalLayer, 0), Silver);
    // Points one pixel in from opposite corners stay background white.
    QCOMPARE(Pixel(1, 1), White);
    QCOMPARE(Pixel(w - 2, h - 2), White);
}

void TestUi::runLogsEveryStep_data()
{
    QTest::addColumn<int>("task");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    // The task numbers are combo-box indices in startState's order. Each row gives the memo's line
    // count after one Run, and its first and last lines.
    QTest::newRow("OR") << 1 << 15 << "Шаг=0  00=0 (0)"
                        << "Ошибок = 3";
    QTest::newRow("XOR") << 2 << 15 << "Шаг=0  00=0 (0)"
                         << "Ошибок = 2";
    QTest::newRow("2-bit multiplication") << 3 << 99 << "Шаг=0  0000=0 (0)"
                                          << "Ошибок = 14";
    QTest::newRow("8-bit inversion") << 6 << 2563 << "Шаг=0  00000000=255 (0)"
                                     << "Ошибок = 1024";
}

void TestUi::runLogsEveryStep()
{
    QFETCH(int, task);
    QFETCH(int, lines);
    QFETCH(QString, first);
    QFETCH(QString, last);
    ChooseTask(task);
    QCOMPARE(int(Net->Task), task);
    Trigger("acRun");
    const QStringList log = LogLines();
    QCOMPARE(log.size(), lines);
    QCOMPARE(log.first(), first);
    QCOMPARE(log.last(), last);

    // A second run starts afresh and logs the same.
    Find<QToolButton>(FormMain, "tbRun")->click();
    QCOMPARE(LogLines(), log);
}

void TestUi::runAndDrawsTrainedNet()
{
    Trigger("acRun");
    QCOMPARE(LogLines(), AndLogLines);
    // The picture shows the last step, pattern 00, with the learned weights.
    QCOMPARE(WeightPixel(0), Silver);
    QCOMPARE(WeightPixel(1), Silver);
    QCOMPARE(WeightPixel(2), Silver);
    // Red marks a weight of 1. After training, only hidden neuron 3, the one for input 11, feeds
    // output 0, which aboutCloses also checks through Weights[3][0].
    QCOMPARE(WeightPixel(3), Red);
    // Hidden neuron j is lit when the input value equals j, so pattern 00 lights neuron 0. Its
    // weight is 0, so the output stays silver.
    QCOMPARE(NeuronPixel(*Net->HiddenLayer, 0), Red);
    QCOMPARE(NeuronPixel(*Net->HiddenLayer, 3), Silver);
    QCOMPARE(NeuronPixel(*Net->OutLayer, 0), Silver);
}

void TestUi::taskChangeKeepsLogAndDrawsUntrainedNet()
{
    Trigger("acRun");
    QCOMPARE(WeightPixel(3), Red);
    // Choosing XOR resets the network for the new task without running New. Every weight goes back
    // to 0 and the picture is redrawn, while the memo keeps the AND run's lines.
    ChooseTask(2);
    QCOMPARE(LogLines(), AndLogLines);
    QCOMPARE(Net->Task, std::uint8_t { 2 });
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(Net->Weights[i][0], 0);
        QCOMPARE(WeightPixel(i), Silver);
        QCOMPARE(NeuronPixel(*Net->HiddenLayer, i), Silver);
    }
    QCOMPARE(FormMain->NewCount(), 1);
}

void TestUi::newKeepsTaskAndClearsBoxAndLog()
{
    Trigger("acRun");
    ChooseTask(5);
    QCOMPARE(LogLines().size(), AndLogLines.size());
    // A real mouse click, so the box's own click handling sets the flag.
    QTest::mouseClick(Find<QCheckBox>(FormMain, "chSpeed"), Qt::LeftButton);
    QVERIFY(Net->Slow);

    Find<QToolButton>(FormMain, "tbNew")->click();
    QCOMPARE(FormMain->NewCount(), 2);
    QVERIFY(LogLines().isEmpty());
    QVERIFY(!Find<QCheckBox>(FormMain, "chSpeed")->isChecked());
    QVERIFY(!Net->Slow);
    // New keeps the chosen task and rebuilds the network for it, rather than going back to task 0.
    QCOMPARE(Find<QComboBox>(FormMain, "cList")->currentIndex(), 5);
    QCOMPARE(Net->Task, std::uint8_t { 5 });
    QCOMPARE(Net->InLayer->Count(), 8);
    // There is one hidden neuron per input pattern, 2 to the power of the input count: 8 inputs
    // give 256, just as AND's 2 inputs give 4.
    QCOMPARE(Net->HiddenLayer->Count(), 256);
    QCOMPARE(Net->OutLayer->Count(), 5);
    for (const auto& row : Net->Weights)
        for (int weight : row)
            QCOMPARE(weight, 0);
    QCOMPARE(NeuronPixel(*Net->InLayer, 0), Silver);
    QCOMPARE(NeuronPixel(*Net->OutLayer, 4), Silver);
}

void TestUi::slowFlagFollowsBox_data()
{
    QTest::addColumn<bool>("clickFirst"); // the user checks the box first
    QTest::addColumn<int>("change"); // 0 none, 1 click again, 2 uncheck from code, 3 check from code
    QTest::addColumn<bool>("slow");

    // Changes made by code with setChecked must reach Net->Slow just as clicks do. The last row
    // checks that re-setting an unchanged box leaves Slow false.
    QTest::newRow("user checks") << true << 0 << true;
    QTest::newRow("user checks and unchecks") << true << 1 << false;
    QTest::newRow("code unchecks a checked box") << true << 2 << false;
    QTest::newRow("code checks") << false << 3 << true;
    QTest::newRow("code unchecks an unchecked box") << false << 2 << false;
}

void TestUi::slowFlagFollowsBox()
{
    QFETCH(bool, clickFirst);
    QFETCH(int, change);
    QFETCH(bool, slow);
    auto* speed = Find<QCheckBox>(FormMain, "chSpeed");
    if (clickFirst) {
        QTest::mouseClick(speed, Qt::LeftButton);
        QVERIFY(Net->Slow);
    }
    if (change == 1)
        QTest::mouseClick(speed, Qt::LeftButton);
    else if (change == 2)
        speed->setChecked(false);
    else if (change == 3)
        speed->setChecked(true);
    QCOMPARE(speed->isChecked(), slow);
    QCOMPARE(Net->Slow, slow);
}

void TestUi::inputClickShowsAnswer()
{
    Trigger("acRun");
    auto* img = Find<TImageControl>(FormMain, "Img");
    const TLayer& in = *Net->InLayer;

    // 01: AND says 0; hidden neuron 1 lights up.
    QTest::mouseClick(img, Qt::LeftButton, {}, NeuronCentre(in, 0));
    QCOMPARE(NeuronPixel(in, 0), Red);
    QCOMPARE(NeuronPixel(in, 1), Silver);
    QCOMPARE(NeuronPixel(*Net->HiddenLayer, 1), Red);
    QCOMPARE(NeuronPixel(*Net->OutLayer, 0), Silver);

    // 11: AND says 1, as does the goal.
    QTest::mouseClick(img, Qt::RightButton, {}, NeuronCentre(in, 1));
    QCOMPARE(Net->OutLayer->Data[0], std::uint8_t { 1 });
    QCOMPARE(NeuronPixel(*Net->HiddenLayer, 3), Red);
    QCOMPARE(NeuronPixel(*Net->OutLayer, 0), Red);
    QCOMPARE(NeuronPixel(*Net->GoalLayer, 0), Red);

    // Only the input column reacts, and nothing is logged.
    QTest::mouseClick(img, Qt::LeftButton, {}, NeuronCentre(*Net->HiddenLayer, 0));
    // A click outside the input column leaves the input unchanged, so the output still holds 1.
    QCOMPARE(Net->OutLayer->Data[0], std::uint8_t { 1 });
    QCOMPARE(LogLines(), AndLogLines);
}

void TestUi::aboutTexts()
{
    QVERIFY(FormAbout);
    QVERIFY(!FormAbout->isVisible());
    // Shown twice to prove the same dialog object can be opened again with the same contents.
    for (int showing = 0; showing < 2; ++showing) {
        RunAbout([] {
            QVERIFY(FormAbout->isVisible());
            QVERIFY(FormAbout->isModal());
            QCOMPARE(FormAbout->windowTitle(), QStringLiteral("О программе..."));
            QCOMPARE(FormAbout->size(), QSize(298, 234));
            // Equal minimum and maximum sizes make the dialog impossible to resize.
            QCOMPARE(FormAbout->minimumSize(), FormAbout->maximumSize());
            const Qt::WindowFlags flags = FormAbout->windowFlags();
            QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
            QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

            QCOMPARE(Find<QFrame>(FormAbout, "Panel1")->geometry(), QRect(8, 8, 281, 177));
            auto* icon = Find<QLabel>(FormAbout, "ProgramIcon");
            QCOMPARE(icon->geometry(), QRect(26, 26, 48, 48));
            QVERIFY(!icon->pixmap().isNull());
            auto* name = Find<QLabel>(FormAbout, "ProductName");
            QCOMPARE(name->text(), QStringLiteral("Вельмарис"));
            QVERIFY(name->font().bold());
            QCOMPARE(name->font().pixelSize(), 16);
            QCOMPARE(Find<QLabel>(FormAbout, "Version")->text(), QStringLiteral("Версия 1.0"));
            QCOMPARE(Find<QLabel>(FormAbout, "Version")->pos(), QPoint(104, 88));
            const QString copyright = Find<QLabel>(FormAbout, "Copyright")->text();
            QVERIFY(copyright.contains(QStringLiteral("Вельмарис")));
            const QString mail = Find<QLabel>(FormAbout, "Mail")->text();
            QVERIFY(mail.startsWith(QStringLiteral("E-mail: ")));
            QVERIFY(mail.endsWith(QStringLiteral("@example.org")));
            auto* ok = Find<QPushButton>(FormAbout, "OKButton");
            QCOMPARE(ok->text(), QStringLiteral("OK"));
            QCOMPARE(ok->geometry(), QRect(111, 196, 75, 25));
            QVERIFY(ok->isDefault());
            // Focus reaches OK only through events after the dialog shows, hence the retrying
            // compare.
            QTRY_COMPARE(QApplication::focusWidget(), ok);
            ok->click();
        });
        // OK's click closed the dialog, so the fallback inside RunAbout had nothing to do.
        QVERIFY(!FormAbout->isVisible());
    }
}

void TestUi::aboutPlacement_data()
{
    QTest::addColumn<QRect>("mainGeometry");

    QTest::newRow("even halves") << QRect(40, 30, 500, 400);
    QTest::newRow("odd halves") << QRect(13, 7, 501, 403);
    // Narrower and shorter than the dialog, so the centring numerators turn negative.
    QTest::newRow("narrower than the dialog") << QRect(300, 200, 201, 301);
}

void TestUi::aboutPlacement()
{
    QFETCH(QRect, mainGeometry);
    // First showing: centred on the screen, whatever the About command set.
    // Its frame is not known before it is first shown, so its own size counts.
    const QSize size = FormAbout->size();
    QRect first;
    RunAbout([&] {
        first = FormAbout->frameGeometry();
        FormAbout->accept();
    });
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // This uses the primary screen's full geometry, not its available area, and clamps each
    // coordinate at 0 for a dialog larger than the screen.
    QCOMPARE(first.topLeft(),
        QPoint(std::max(0, (screen.width() - size.width()) / 2), std::max(0, (screen.height() - size.height()) / 2)));

    // Later showings: centred over the main window's outer frame.
    FormMain->showNormal();
    FormMain->setGeometry(mainGeometry);
    QTRY_COMPARE(FormMain->geometry(), mainGeometry);
    // Checked on two showings, so the position is worked out again each time and not kept from the
    // first showing.
    for (int showing = 0; showing < 2; ++showing) {
        QRect about;
        RunAbout([&] {
            about = FormAbout->frameGeometry();
            FormAbout->accept();
        });
        // Truncation matters only for negative numerators. A width difference of -97 gives -48,
        // where flooring would give -49.
        const QRect main = FormMain->frameGeometry();
        // C++ division truncates toward zero, as the placement must.
        QCOMPARE(about.topLeft(),
            QPoint(
                (main.width() - about.width()) / 2 + main.left(), (main.height() - about.height()) / 2 + main.top()));
    }
}

void TestUi::aboutCloses_data()
{
    QTest::addColumn<int>("key"); // 0: the close box; -1: a click on OK
    QTest::addColumn<int>("result");

    // Enter and keypad Enter act through OK as the default button, and Escape rejects.
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(QDialog::Accepted);
    QTest::newRow("OK") << -1 << int(QDialog::Accepted);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    QTest::newRow("close box") << 0 << int(QDialog::Rejected);
}

void TestUi::aboutCloses()
{
    QFETCH(int, key);
    QFETCH(int, result);
    // A trained network in slow mode, and a log.
    Trigger("acRun");
    QTest::mouseClick(Find<QCheckBox>(FormMain, "chSpeed"), Qt::LeftButton);
    QVERIFY(Net->Slow);
    // copy() takes a separate image, so the final comparison is made against the picture as it
    // was, not against the live bitmap.
    const QImage picture = Find<TImageControl>(FormMain, "Img")->Bitmap().copy();

    const int got = RunAbout([key] {
        // Key presses go to the focus widget, so OK must hold focus before Enter or Escape is
        // sent.
        QTRY_COMPARE(QApplication::focusWidget(), Find<QPushButton>(FormAbout, "OKButton"));
        QWidget* focus = QApplication::focusWidget();
        if (key > 0)
            QTest::keyClick(focus, static_cast<Qt::Key>(key));
        else if (key < 0)
            QTest::mouseClick(focus, Qt::LeftButton);
        else
            FormAbout->close();
        // If the dialog is still open, RunAbout closes it with -1, and the result compare below
        // fails as well.
        QVERIFY2(!FormAbout->isVisible(), "the dialog stayed open");
    });
    QCOMPARE(got, result);
    QVERIFY(!FormAbout->isVisible());

    // Back in the main window, all as it was, and New has not run again.
    QTRY_COMPARE(QApplication::activeWindow(), FormMain);
    QCOMPARE(FormMain->NewCount(), 1);
    QCOMPARE(LogLines(), AndLogLines);
    QVERIFY(Find<QCheckBox>(FormMain, "chSpeed")->isChecked());
    QVERIFY(Net->Slow);
    QCOMPARE(Net->Weights[3][0], 1);
    // Opening and closing About must not redraw the picture differently.
    QCOMPARE(Find<TImageControl>(FormMain, "Img")->Bitmap(), picture);
}

// QTEST_MAIN makes the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestUi)
#include "test_ui.moc"
