// The handout tool and the window agree: for every task, what velmaris-log
// prints is, line for line, what the real window's log shows after Run.
#include "RunProcess.h"
#include "UAbout.h"
#include "UNNet.h"
#include "UnitMain.h"
#include "WindowDriver.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

namespace {

QStringList SplitLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestLogParity : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void toolPrintsWhatTheLogShows_data();
    void toolPrintsWhatTheLogShows();
};

// The program's start: the network, then the windows as main makes them.
void TestLogParity::init()
{
    Net = std::make_unique<TNet>(0);
    CreateForms();
    QTRY_COMPARE(FormMain->NewCount(), 1);
}

void TestLogParity::cleanup()
{
    FreeForms();
    FreeNet();
}

void TestLogParity::toolPrintsWhatTheLogShows_data()
{
    QTest::addColumn<int>("task");
    for (int task = 0; task < TaskCount; ++task)
        QTest::addRow("%d %s", task, Tasks[task].Text) << task;
}

void TestLogParity::toolPrintsWhatTheLogShows()
{
    QFETCH(int, task);
    const TProcessResult tool = RunProcess(VELMARIS_LOG_PATH, { std::to_string(task) });
    QCOMPARE(tool.ExitCode, 0);
    QCOMPARE(QString::fromStdString(tool.Err), QString());
    QVERIFY(!tool.Out.empty() && tool.Out.back() == '\n');
    const QStringList printed = SplitLines(QString::fromUtf8(tool.Out.data(), qsizetype(tool.Out.size())));

    ChooseTask(task);
    QCOMPARE(int(Net->Task), task);
    FormMain->findChild<QAction*>(QStringLiteral("acRun"))->trigger();
    const QStringList shown = SplitLines(FormMain->findChild<QPlainTextEdit*>(QStringLiteral("Memo"))->toPlainText());

    // A real log: the steps first, the error count last.
    QVERIFY(shown.size() > 2);
    QVERIFY(shown.first().startsWith(QStringLiteral("Шаг=0  ")));
    QVERIFY(shown.last().startsWith(QStringLiteral("Ошибок = ")));
    QCOMPARE(printed.size(), shown.size());
    QCOMPARE(printed, shown);
}

QTEST_MAIN(TestLogParity)
#include "test_log_parity.moc"
