// The log box and a whole training run in the real main window, on the
// offscreen platform unless another one is asked for.
#include "UAbout.h"
#include "UNNet.h"
#include "UnitMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// The lines of a 4-bit multiplication run, as many as Train writes.
std::vector<std::string> RunLines()
{
    std::vector<std::string> lines;
    for (int step = 0; step <= 512; ++step)
        lines.push_back("Шаг=" + std::to_string(step) + "  00000000=0 (0)");
    lines.push_back("Обученные веса:");
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 8; ++j)
            lines.push_back("W[" + std::to_string(i) + "," + std::to_string(j) + "]=0");
    lines.push_back("Ошибок = 678");
    return lines;
}

// Clearing the log box and adding a run's lines one by one, as Train does.
void BM_MemoAddLines(benchmark::State& state)
{
    QPlainTextEdit memo;
    memo.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo.resize(183, 640);
    memo.show();
    TMemoLines lines(&memo);
    const std::vector<std::string> text = RunLines();
    for (auto _ : state) {
        lines.Clear();
        for (const std::string& line : text)
            lines.Add(line);
        benchmark::DoNotOptimize(memo.document()->blockCount());
    }
    state.counters["lines"] = static_cast<double>(text.size());
}
BENCHMARK(BM_MemoAddLines)->Unit(benchmark::kMillisecond);

// Run in the maximised main window: 2·N+1 redraws and the log.
void BM_RunInWindow(benchmark::State& state)
{
    CreateForms();
    while (FormMain->NewCount() == 0)
        QApplication::processEvents();
    FormMain->cList->setCurrentIndex(static_cast<int>(state.range(0)));
    emit FormMain->cList->activated(static_cast<int>(state.range(0)));
    for (auto _ : state)
        FormMain->acRun->trigger();
    FreeForms();
}
BENCHMARK(BM_RunInWindow)->Arg(tsAnd)->Arg(tsMul2)->Arg(tsRoot8)->Arg(tsMul4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeNet();
    return 0;
}
