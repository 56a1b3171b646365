#include "UnitMain.h"

#include "UAbout.h"
#include "UNNet.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

TFormMain* FormMain = nullptr;

QFont DesignedFont(int pixelSize)
{
    const QString family = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::families().contains(family) ? QFont(family)
                                                            : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    return font;
}

// The picture is a graphic to a screen reader, not a blank client area.
static QAccessibleInterface* ImageAccessible(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && dynamic_cast<TImageControl*>(widget))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    return nullptr;
}

// ---- TMemoLines ---------------------------------------------------------

TMemoLines::TMemoLines(QPlainTextEdit* memo)
    : Memo(memo)
{
}

void TMemoLines::Clear()
{
    Memo->clear();
}

void TMemoLines::Add(const std::string& line)
{
    Memo->appendPlainText(QString::fromStdString(line));
}

// ---- TFormMain ----------------------------------------------------------

TFormMain::TFormMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Вельмарис"));
    setWindowIcon(QIcon(QStringLiteral(":/velmaris.svg")));
    setFont(DesignedFont(11));
    // No tool bar menu on right click.
    setContextMenuPolicy(Qt::NoContextMenu);
    // Designed at 928 x 542 outside; this is the inside of such a frame.
    move(508, 195);
    resize(912, 503);

    acNew = new QAction(QIcon(QStringLiteral(":/new.svg")), QStringLiteral("Новый"), this);
    acNew->setObjectName(QStringLiteral("acNew"));
    acNew->setToolTip(QStringLiteral("Новый"));
    acNew->setStatusTip(QStringLiteral("Новый"));
    connect(acNew, &QAction::triggered, this, [this] { acNewExecute(acNew); });

    acRun = new QAction(QIcon(QStringLiteral(":/run.svg")), QStringLiteral("Запуск"), this);
    acRun->setObjectName(QStringLiteral("acRun"));
    acRun->setToolTip(QStringLiteral("Запуск"));
    acRun->setStatusTip(QStringLiteral("Запуск"));
    connect(acRun, &QAction::triggered, this, [this] { acRunExecute(acRun); });

    // Menu.
    MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    mFile = MainMenu->addMenu(QStringLiteral("Файл"));
    mFile->setObjectName(QStringLiteral("mFile"));
    mFile->addAction(acNew);
    mNew = acNew;
    mNNet = MainMenu->addMenu(QStringLiteral("Нейросеть"));
    mNNet->setObjectName(QStringLiteral("mNNet"));
    mNNet->menuAction()->setToolTip(QStringLiteral("Нейросеть"));
    mNNet->menuAction()->setStatusTip(QStringLiteral("Нейросеть"));
    mNNet->addAction(acRun);
    mRun = acRun;
    mHelp = MainMenu->addMenu(QStringLiteral("Справка"));
    mHelp->setObjectName(QStringLiteral("mHelp"));
    mHelp->menuAction()->setToolTip(QStringLiteral("Справка"));
    mHelp->menuAction()->setStatusTip(QStringLiteral("Справка"));
    mHelpAbout = mHelp->addAction(QStringLiteral("О программе"));
    mHelpAbout->setObjectName(QStringLiteral("mHelpAbout"));
    mHelpAbout->setToolTip(QStringLiteral("О программе"));
    mHelpAbout->setStatusTip(QStringLiteral("О программе"));
    connect(mHelpAbout, &QAction::triggered, this, [this] { mHelpAboutClick(mHelpAbout); });

    // Tool bar: separator, New, separator, Run.
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setFixedHeight(29);
    addToolBar(Qt::TopToolBarArea, ToolBar);
    ToolButton1 = ToolBar->addSeparator();
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolBar->widgetForAction(ToolButton1)->setFixedWidth(8);
    ToolBar->addAction(acNew);
    tbNew = qobject_cast<QToolButton*>(ToolBar->widgetForAction(acNew));
    tbNew->setObjectName(QStringLiteral("tbNew"));
    ToolButton2 = ToolBar->addSeparator();
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolBar->addAction(acRun);
    tbRun = qobject_cast<QToolButton*>(ToolBar->widgetForAction(acRun));
    tbRun->setObjectName(QStringLiteral("tbRun"));

    // The group box takes all between tool bar and status bar.
    GroupBox = new QGroupBox(this);
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    setCentralWidget(GroupBox);
    auto* groupLayout = new QHBoxLayout(GroupBox);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(0);

    PanelCtrl = new QFrame(GroupBox);
    PanelCtrl->setObjectName(QStringLiteral("PanelCtrl"));
    PanelCtrl->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelCtrl->setLineWidth(1);
    PanelCtrl->setFixedWidth(185);
    groupLayout->addWidget(PanelCtrl);
    auto* ctrlLayout = new QVBoxLayout(PanelCtrl);
    ctrlLayout->setContentsMargins(1, 1, 1, 1);
    ctrlLayout->setSpacing(0);

    PanelTop = new QFrame(PanelCtrl);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setFrameStyle(QFrame::NoFrame);
    PanelTop->setFixedHeight(80);
    ctrlLayout->addWidget(PanelTop);

    cList = new QComboBox(PanelTop);
    cList->setObjectName(QStringLiteral("cList"));
    for (const TTaskInfo& task : Tasks)
        cList->addItem(QString::fromUtf8(task.Text));
    cList->setCurrentIndex(0);
    cList->setGeometry(24, 16, 145, cList->sizeHint().height());
    // Only the user's choice counts, as a change from code is not a choice.
    connect(cList, &QComboBox::activated, this, [this] { cListChange(cList); });

    chSpeed = new QCheckBox(QStringLiteral("Медленно"), PanelTop);
    chSpeed->setObjectName(QStringLiteral("chSpeed"));
    chSpeed->setGeometry(24, 48, 97, 17);
    chSpeed->setChecked(false);
    // toggled, not clicked: New unchecks the box from code and the flag must follow.
    connect(chSpeed, &QCheckBox::toggled, this, [this] { chSpeedClick(chSpeed); });

    Memo = new QPlainTextEdit(PanelCtrl);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setTabChangesFocus(true);
    ctrlLayout->addWidget(Memo, 1);
    MemoStrings = new TMemoLines(Memo);

    Img = new TImageControl(GroupBox);
    Img->setObjectName(QStringLiteral("Img"));
    Img->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    groupLayout->addWidget(Img, 1);

    Status = new QStatusBar(this);
    Status->setObjectName(QStringLiteral("Status"));
    auto* statusPanel = new QLabel(Status);
    statusPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusPanel->setFixedWidth(50);
    Status->addWidget(statusPanel);
    setStatusBar(Status);

    SetAccessibleTexts(statusPanel);

    // The log comes first, so it has the focus when the window opens. The
    // picture takes the focus from the keyboard only, so that a screen reader
    // announces it; a click on a neuron leaves the focus where it was.
    Img->setFocusPolicy(Qt::TabFocus);
    setTabOrder(Memo, cList);
    setTabOrder(cList, chSpeed);
    setTabOrder(chSpeed, Img);
    Memo->setFocus();
}

void TFormMain::SetAccessibleTexts(QWidget* statusPanel)
{
    static const bool imageFactory = [] {
        QAccessible::installFactory(ImageAccessible);
        return true;
    }();
    (void)imageFactory;

    setAccessibleDescription(QStringLiteral("Обучение сети из двоичных нейронов"));
    MainMenu->setAccessibleName(QStringLiteral("Главное меню"));
    mFile->setAccessibleName(QStringLiteral("Файл"));
    mNNet->setAccessibleName(QStringLiteral("Нейросеть"));
    mHelp->setAccessibleName(QStringLiteral("Справка"));
    ToolBar->setAccessibleName(QStringLiteral("Панель инструментов"));
    ToolBar->widgetForAction(ToolButton1)->setAccessibleName(QStringLiteral("Разделитель"));
    ToolBar->widgetForAction(ToolButton2)->setAccessibleName(QStringLiteral("Разделитель"));
    tbNew->setAccessibleName(QStringLiteral("Новый"));
    tbNew->setAccessibleDescription(QStringLiteral("Очистить журнал и заново построить сеть для выбранной задачи"));
    tbRun->setAccessibleName(QStringLiteral("Запуск"));
    tbRun->setAccessibleDescription(QStringLiteral("Обучить сеть выбранной задаче; каждый шаг записывается в журнал"));
    GroupBox->setAccessibleName(QStringLiteral("Рабочая область"));
    PanelCtrl->setAccessibleName(QStringLiteral("Панель управления"));
    PanelTop->setAccessibleName(QStringLiteral("Задача и скорость"));
    // Qt on Linux names a combo box by its chosen item and leaves the label to
    // the description, so that says what the list is for.
    cList->setAccessibleName(QStringLiteral("Задача"));
    cList->setAccessibleDescription(QStringLiteral("Задача, которой обучается сеть"));
    chSpeed->setAccessibleName(QStringLiteral("Медленно"));
    chSpeed->setAccessibleDescription(
        QStringLiteral("Пауза в полсекунды после каждой перерисовки схемы, чтобы следить за обучением"));
    Memo->setAccessibleName(QStringLiteral("Журнал обучения"));
    Memo->setAccessibleDescription(
        QStringLiteral("По строке на каждый шаг обучения, затем обученные веса и число ошибок"));
    Img->setAccessibleName(QStringLiteral("Схема сети"));
    Img->setAccessibleDescription(QStringLiteral(
        "Слои сети — входной, скрытый, выходной и целевой — и сетка весов. Щелчок по нейрону входного слоя "
        "переключает его, и сеть сразу показывает свой ответ"));
    Status->setAccessibleName(QStringLiteral("Строка состояния"));
    statusPanel->setAccessibleName(QStringLiteral("Панель строки состояния"));
}

TFormMain::~TFormMain()
{
    delete MemoStrings;
}

void TFormMain::ShowMaximizedActive()
{
    showMaximized();
    // Without a window manager nothing else would make it active.
    activateWindow();
}

void TFormMain::setVisible(bool visible)
{
    if (visible && !WatchingExpose) {
        WatchingExpose = true;
        create();
        windowHandle()->installEventFilter(this);
    }
    QMainWindow::setVisible(visible);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    // New runs once, when the window is first on screen at its final size,
    // so that the picture's bitmap is made at the image's real size.
    if (!Activated && !ExposePending && watched == windowHandle()
        && event->type() == (AwaitResize ? QEvent::Resize : QEvent::Expose) && windowHandle()->isExposed()) {
        ExposePending = true;
        QTimer::singleShot(0, this, &TFormMain::FirstExposed);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::FirstExposed()
{
    ExposePending = false;
    if (Activated)
        return;
    if (!Fitted) {
        Fitted = true;
        if (FitToScreen()) {
            AwaitResize = true; // New follows once the window has its new size
            return;
        }
    }
    Activated = true;
    FormActivate(this);
}

bool TFormMain::FitToScreen()
{
    // A window manager maximises a window and puts a frame round it. With no
    // window manager the window stays at its designed size, frameless.
    if (!isMaximized() || frameGeometry() != geometry() || !screen())
        return false;
    const QRect area = screen()->availableGeometry();
    if (geometry() == area)
        return false;
    setGeometry(area);
    return true;
}

void TFormMain::FormActivate(QObject* sender)
{
    acNewExecute(sender);
}

void TFormMain::acNewExecute(QObject* sender)
{
    ++NewRuns;
    TCanvas& canvas = Img->Canvas();
    canvas.SetBrushColor(clWhite);
    canvas.FillRect(Img->ClientRect());
    MemoStrings->Clear();
    chSpeed->setChecked(false);
    Net->SetImage(Img);
    Net->Memo = MemoStrings;
    chSpeed->setChecked(Net->Slow);
    cListChange(sender);
}

void TFormMain::acRunExecute(QObject*)
{
    // A menu that started the run has just closed, but the window under it
    // gets no expose until the run ends: paint it over now, or the menu's
    // image would stay on screen for the whole run.
    repaint();
    Net->Train();
}

void TFormMain::cListChange(QObject*)
{
    const int index = cList->currentIndex();
    if (index >= 0 && index < TaskCount)
        Net->SelectTask(static_cast<std::uint8_t>(index));
}

void TFormMain::chSpeedClick(QObject*)
{
    Net->Slow = chSpeed->isChecked();
}

void TFormMain::mHelpAboutClick(QObject*)
{
    const QRect main = FormMain->frameGeometry();
    const QRect about = FormAbout->frameGeometry();
    // Integer division truncates toward zero, also when the dialog is the wider.
    FormAbout->move(
        (main.width() - about.width()) / 2 + main.left(), (main.height() - about.height()) / 2 + main.top());
    FormAbout->exec();
}

// ---- start-up and shutdown ----------------------------------------------

void CreateForms()
{
    FormMain = new TFormMain;
    FormAbout = new TFormAbout(FormMain);
    FormMain->ShowMaximizedActive();
}

void FreeForms()
{
    delete FormAbout;
    FormAbout = nullptr;
    delete FormMain;
    FormMain = nullptr;
}
