// The log tool run as a program: its output for every task, its answers to
// bad arguments and its help.
#include "AndLog.h"
#include "RunProcess.h"
#include "UNNet.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

// Path of the tool's executable, which every test starts as a separate process.
const std::string Tool = VELMARIS_LOG_PATH;

// Splits on '\n' only. "a\nb\n" gives {"a", "b"} with no empty last element, "a\n\nb" keeps the
// empty middle line, empty text gives no lines, and a '\r' would stay inside its line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Runs the same training in this process, the way the tool's main does, so its lines are the
// reference that the tool's output must equal.
std::vector<std::string> ModelLog(int task)
{
    TNet net(static_cast<std::uint8_t>(task));
    TStringList log;
    net.Memo = &log;
    net.Train();
    return log.Lines;
}

// ---- Every task, named by number and by its list text --------------------

struct TaskCase {
    int task;
    bool byText;
    // Expected number of output lines for this task.
    std::size_t lines;
    // Expected number after "Ошибок = " on the last line.
    int errors;
};

// Gives each case a readable test name, for example "task3_byText".
void PrintTo(const TaskCase& c, std::ostream* os)
{
    *os << "task" << c.task << (c.byText ? "_byText" : "_byNumber");
}

class LogToolTask : public testing::TestWithParam<TaskCase> { };

TEST_P(LogToolTask, PrintsTheModelsLogAndNothingElse)
{
    const TaskCase c = GetParam();
    // The task is named either by its list text or by its decimal number.
    const std::string arg = c.byText ? Tasks[c.task].Text : std::to_string(c.task);
    const TProcessResult r = RunProcess(Tool, { arg });

    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Err, "");
    // Asserted first, because back() on an empty string would be undefined.
    ASSERT_FALSE(r.Out.empty());
    EXPECT_EQ(r.Out.back(), '\n');
    // Lines must end with '\n' alone, with no carriage returns.
    EXPECT_EQ(r.Out.find('\r'), std::string::npos);
    const std::vector<std::string> lines = SplitLines(r.Out);
    // Asserted so that front() and back() below are only used on the expected count.
    ASSERT_EQ(lines.size(), c.lines);
    // rfind at position 0 is a prefix test: the first line must begin with the step-0 entry.
    EXPECT_EQ(lines.front().rfind("Шаг=0  ", 0), 0u) << lines.front();
    EXPECT_EQ(lines.back(), "Ошибок = " + std::to_string(c.errors));
    EXPECT_EQ(lines, ModelLog(c.task));
}

std::vector<TaskCase> AllTaskCases()
{
    // One entry per task, in task order, that pair with the errors row below.
    const std::size_t lines[TaskCount] = { 15, 15, 15, 99, 2563, 1795, 2563 };
    const int errors[TaskCount] = { 1, 3, 2, 14, 678, 615, 1024 };
    std::vector<TaskCase> cases;
    // Each task runs twice, by number and by text, giving 2 * TaskCount cases.
    for (int task = 0; task < TaskCount; ++task)
        for (bool byText : { false, true })
            cases.push_back({ task, byText, lines[task], errors[task] });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllTasks, LogToolTask, testing::ValuesIn(AllTaskCases()));

TEST(LogTool, AndLogIsPrintedExactly)
{
    // Task 0's output must match the stored AndLog byte for byte, each line ended by '\n'.
    const TProcessResult r = RunProcess(Tool, { "0" });
    std::string expected;
    for (const std::string& line : AndLog)
        expected += line + "\n";
    EXPECT_EQ(r.Out, expected);
}

// ---- Bad arguments -------------------------------------------------------

struct BadCase {
    const char* name;
    std::vector<std::string> args;
    // Compared after the "velmaris-log: " prefix.
    const char* message; // expected on the first line of standard error
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class LogToolBadArgs : public testing::TestWithParam<BadCase> { };

TEST_P(LogToolBadArgs, ExplainsOnStandardErrorAndExitsWithTwo)
{
    const BadCase c = GetParam();
    const TProcessResult r = RunProcess(Tool, c.args);

    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Out, "");
    const std::vector<std::string> err = SplitLines(r.Err);
    // Exactly two lines: the message, then the usage line.
    ASSERT_EQ(err.size(), 2u) << r.Err;
    EXPECT_EQ(err[0], std::string("velmaris-log: ") + c.message);
    EXPECT_EQ(err[1].rfind("Использование: velmaris-log ЗАДАЧА", 0), 0u) << err[1];
}

// "03" and "3 " fail because a number must be a single digit. "-1" counts as a task rather than an
// option because a digit follows the '-'. "--help x" fails because the argument count is checked
// before help. Text must match exactly, including case.
INSTANTIATE_TEST_SUITE_P(All, LogToolBadArgs,
    testing::Values(BadCase { "NoArgument", {}, "не указана задача" },
        BadCase { "ExtraArgument", { "0", "1" }, "лишний аргумент «1»" },
        BadCase { "HelpWithExtra", { "--help", "x" }, "лишний аргумент «x»" },
        BadCase { "NumberTooHigh", { "7" }, "неизвестная задача «7»" },
        BadCase { "Negative", { "-1" }, "неизвестная задача «-1»" },
        BadCase { "LeadingZero", { "03" }, "неизвестная задача «03»" },
        BadCase { "Empty", { "" }, "неизвестная задача «»" },
        BadCase { "TrailingBlank", { "3 " }, "неизвестная задача «3 »" },
        BadCase { "TextOtherCase", { "логическое \"и\"" }, "неизвестная задача «логическое \"и\"»" },
        BadCase { "TextPrefix", { "Логическое" }, "неизвестная задача «Логическое»" },
        BadCase { "UnknownOption", { "--verbose" }, "неизвестный ключ «--verbose»" }),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// ---- Help ----------------------------------------------------------------

TEST(LogTool, HelpPrintsUsageAndEveryTaskToStandardOutput)
{
    // Both spellings of the help option must give the same output.
    for (const char* option : { "--help", "-h" }) {
        const TProcessResult r = RunProcess(Tool, { option });
        EXPECT_EQ(r.ExitCode, 0) << option;
        EXPECT_EQ(r.Err, "") << option;
        EXPECT_EQ(r.Out.rfind("Использование: velmaris-log ЗАДАЧА", 0), 0u) << r.Out;
        // Each task must appear as its number, two spaces and its list text, on a line of its own.
        for (int task = 0; task < TaskCount; ++task)
            EXPECT_NE(r.Out.find(std::to_string(task) + "  " + Tasks[task].Text + "\n"), std::string::npos)
                << option << " task " << task;
    }
}

} // namespace
