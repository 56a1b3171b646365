// What a screen reader learns about the real windows through Qt's
// accessibility interface, and how the keyboard focus moves through them.
#include "UAbout.h"
#include "UNNet.h"
#include "UnitMain.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <functional>

Q_DECLARE_METATYPE(QAccessible::Role)

namespace {

QObject* Window(const QString& name)
{
    return name == QLatin1String("FormAbout") ? static_cast<QObject*>(FormAbout) : FormMain;
}

// The window itself, one of its widgets, or one of its actions as the menu
// that holds it shows it.
QAccessibleInterface* Accessible(QObject* window, const QString& name)
{
    if (window->objectName() == name)
        return QAccessible::queryAccessibleInterface(window);
    if (auto* widget = window->findChild<QWidget*>(name))
        return QAccessible::queryAccessibleInterface(widget);
    auto* action = window->findChild<QAction*>(name);
    if (!action)
        return nullptr;
    for (QMenu* holder : window->findChildren<QMenu*>()) {
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(holder);
        for (int i = 0; i < menu->childCount(); ++i)
            if (menu->child(i)->object() == action)
                return menu->child(i);
    }
    return nullptr;
}

QWidget* Focus()
{
    return QApplication::focusWidget();
}

QString FocusName()
{
    return Focus() ? Focus()->objectName() : QStringLiteral("(none)");
}

// Chooses About from the menu; whileOpen runs inside the dialog's own loop.
void RunAbout(const std::function<void()>& whileOpen)
{
    bool ran = false;
    QTimer::singleShot(0, FormMain, [&] {
        ran = true;
        whileOpen();
        if (FormAbout->isVisible())
            FormAbout->done(QDialog::Rejected);
    });
    FormMain->findChild<QAction*>(QStringLiteral("mHelpAbout"))->trigger();
    if (!ran)
        qFatal("the About dialog was not shown modally");
}

} // namespace

class TestA11y : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void namesAndDescriptions_data();
    void namesAndDescriptions();
    void everyDesignedControlIsNamed_data();
    void everyDesignedControlIsNamed();
    void tabOrder_data();
    void tabOrder();
    void clickOnPictureKeepsFocus();
    void aboutKeepsFocusOnOK();
};

// The program's start: the network, then the windows as main makes them.
void TestA11y::init()
{
    Net = std::make_unique<TNet>(0);
    CreateForms();
    QTRY_COMPARE(FormMain->NewCount(), 1);
}

void TestA11y::cleanup()
{
    FreeForms();
    FreeNet();
}

void TestA11y::namesAndDescriptions_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QString>("description"); // empty where the role says it all

    const QString m = QStringLiteral("FormMain");
    QTest::newRow("FormMain") << m << "FormMain" << QAccessible::Window << "Вельмарис"
                              << "Обучение сети из двоичных нейронов";
    QTest::newRow("MainMenu") << m << "MainMenu" << QAccessible::MenuBar << "Главное меню"
                              << "";
    QTest::newRow("mFile") << m << "mFile" << QAccessible::PopupMenu << "Файл"
                           << "";
    QTest::newRow("mNNet") << m << "mNNet" << QAccessible::PopupMenu << "Нейросеть"
                           << "";
    QTest::newRow("mHelp") << m << "mHelp" << QAccessible::PopupMenu << "Справка"
                           << "";
    QTest::newRow("acNew in the menu") << m << "acNew" << QAccessible::MenuItem << "Новый"
                                       << "";
    QTest::newRow("acRun in the menu") << m << "acRun" << QAccessible::MenuItem << "Запуск"
                                       << "";
    QTest::newRow("mHelpAbout") << m << "mHelpAbout" << QAccessible::MenuItem << "О программе"
                                << "";
    QTest::newRow("ToolBar") << m << "ToolBar" << QAccessible::ToolBar << "Панель инструментов"
                             << "";
    QTest::newRow("tbNew") << m << "tbNew" << QAccessible::Button << "Новый"
                           << "Очистить журнал и заново построить сеть для выбранной задачи";
    QTest::newRow("tbRun") << m << "tbRun" << QAccessible::Button << "Запуск"
                           << "Обучить сеть выбранной задаче; каждый шаг записывается в журнал";
    QTest::newRow("GroupBox") << m << "GroupBox" << QAccessible::Grouping << "Рабочая область"
                              << "";
    QTest::newRow("PanelCtrl") << m << "PanelCtrl" << QAccessible::Border << "Панель управления"
                               << "";
    QTest::newRow("PanelTop") << m << "PanelTop" << QAccessible::Border << "Задача и скорость"
                              << "";
    // Qt on Linux names a combo box by its chosen item; what the list is for
    // is in the description.
    QTest::newRow("cList") << m << "cList" << QAccessible::ComboBox << "Логическое \"И\""
                           << "Задача, которой обучается сеть";
    QTest::newRow("chSpeed") << m << "chSpeed" << QAccessible::CheckBox << "Медленно"
                             << "Пауза в полсекунды после каждой перерисовки схемы, чтобы следить за обучением";
    QTest::newRow("Memo") << m << "Memo" << QAccessible::EditableText << "Журнал обучения"
                          << "По строке на каждый шаг обучения, затем обученные веса и число ошибок";
    QTest::newRow("Img") << m << "Img" << QAccessible::Graphic << "Схема сети"
                         << "Слои сети — входной, скрытый, выходной и целевой — и сетка весов. Щелчок по нейрону "
                            "входного слоя переключает его, и сеть сразу показывает свой ответ";
    QTest::newRow("Status") << m << "Status" << QAccessible::StatusBar << "Строка состояния"
                            << "";

    const QString a = QStringLiteral("FormAbout");
    QTest::newRow("FormAbout") << a << "FormAbout" << QAccessible::Dialog << "О программе..."
                               << "";
    QTest::newRow("Panel1") << a << "Panel1" << QAccessible::Border << "Сведения о программе"
                            << "";
    QTest::newRow("ProgramIcon") << a << "ProgramIcon" << QAccessible::Graphic << "Значок программы"
                                 << "Шапка выпускника над дипломом с красной печатью";
    QTest::newRow("ProductName") << a << "ProductName" << QAccessible::StaticText << "Вельмарис"
                                 << "Название программы";
    QTest::newRow("Version") << a << "Version" << QAccessible::StaticText << "Версия 1.0"
                             << "";
    QTest::newRow("Copyright") << a << "Copyright" << QAccessible::StaticText << "© 2026 Вельмарис"
                               << "Авторские права";
    QTest::newRow("Mail") << a << "Mail" << QAccessible::StaticText << "Электронная почта: velmaris@example.org"
                          << "Адрес для связи";
    QTest::newRow("OKButton") << a << "OKButton" << QAccessible::Button << "OK"
                              << "Закрыть окно «О программе»";
}

void TestA11y::namesAndDescriptions()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, accessibleName);
    QFETCH(QString, description);
    QAccessibleInterface* iface = Accessible(Window(window), name);
    QVERIFY2(iface && iface->isValid(), qPrintable(name));
    QCOMPARE(iface->role(), role);
    QCOMPARE(iface->text(QAccessible::Name), accessibleName);
    QCOMPARE(iface->text(QAccessible::Description), description);

    // The About texts say the same after the dialog has been shown, when its
    // activation has set the captions again.
    if (window == QLatin1String("FormAbout")) {
        RunAbout([] { FormAbout->accept(); });
        QCOMPARE(Accessible(FormAbout, name)->text(QAccessible::Name), accessibleName);
    }
}

void TestA11y::everyDesignedControlIsNamed_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("FormMain") << "FormMain";
    QTest::newRow("FormAbout") << "FormAbout";
}

// A control added to a window later must not come without a name: every
// widget the windows name themselves (Qt's own helpers start with "qt_"),
// and the unnamed parts that are the window's own: the tool bar separators
// and the status bar's panel.
void TestA11y::everyDesignedControlIsNamed()
{
    QFETCH(QString, window);
    QList<QWidget*> widgets;
    for (QWidget* w : Window(window)->findChildren<QWidget*>())
        if (w->objectName().isEmpty()
                ? w->inherits("QToolBarSeparator") || (w->inherits("QLabel") && w->parent()->inherits("QStatusBar"))
                : !w->objectName().startsWith(QLatin1String("qt_")))
            widgets << w;
    QVERIFY(widgets.size() >= (window == QLatin1String("FormMain") ? 15 : 7));
    for (QWidget* w : widgets) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        const QString what = QStringLiteral("%1 (%2)").arg(w->objectName(), w->metaObject()->className());
        QVERIFY2(iface, qPrintable(what));
        QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), qPrintable(what));
    }
}

void TestA11y::tabOrder_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QStringList>("order"); // from the log, one key press each

    QTest::newRow("Tab") << false << QStringList { "cList", "chSpeed", "Img", "Memo", "cList" };
    QTest::newRow("Shift+Tab") << true << QStringList { "Img", "chSpeed", "cList", "Memo", "Img" };
}

void TestA11y::tabOrder()
{
    QFETCH(bool, backwards);
    QFETCH(QStringList, order);
    // The log has the focus when the window opens.
    QTRY_COMPARE(FocusName(), QStringLiteral("Memo"));
    for (const QString& next : order) {
        QTest::keyClick(Focus(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(FocusName(), next);
        // A screen reader is told which control now has the focus.
        const QAccessible::State state = QAccessible::queryAccessibleInterface(Focus())->state();
        QVERIFY(state.focusable);
        QVERIFY(state.focused);
    }
}

void TestA11y::clickOnPictureKeepsFocus()
{
    QTRY_COMPARE(FocusName(), QStringLiteral("Memo"));
    const TLayer& in = *Net->InLayer;
    QTest::mouseClick(FormMain->findChild<QWidget*>(QStringLiteral("Img")), Qt::LeftButton, {},
        QPoint(in.Left + in.NeuronWidth / 2, in.Top + in.NeuronHeight / 2));
    QCOMPARE(in.Data[0], std::uint8_t { 1 }); // the click did flip the neuron
    QCOMPARE(FocusName(), QStringLiteral("Memo"));
}

void TestA11y::aboutKeepsFocusOnOK()
{
    QStringList afterTabs;
    RunAbout([&] {
        // The only control that takes the focus, so Tab leaves it there.
        QTRY_COMPARE(FocusName(), QStringLiteral("OKButton"));
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(Focus(), Qt::Key_Tab);
            afterTabs << FocusName();
        }
        FormAbout->accept();
    });
    QCOMPARE(afterTabs, QStringList({ "OKButton", "OKButton" }));
    QTRY_COMPARE(QApplication::activeWindow(), FormMain);
    QTRY_COMPARE(FocusName(), QStringLiteral("Memo"));
}

QTEST_MAIN(TestA11y)
#include "test_a11y.moc"
