// velmaris-log: prints the complete training log of one task, the same lines
// the main window's log shows after «Запуск», so that a teacher can hand it out.
#include "UNNet.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Exit status for bad arguments; write failures exit with 1 and success with 0.
constexpr int ExitUsage = 2;
constexpr const char* UsageLine
    = "Использование: velmaris-log ЗАДАЧА   (номер 0..6 или название задачи; --help — справка)";

void PrintHelp()
{
    std::printf("%s\n\n", UsageLine);
    std::printf("Печатает полный журнал обучения сети для одной задачи — те же строки,\n"
                "что окно «Вельмарис» показывает после команды «Запуск».\n\n"
                "ЗАДАЧА — номер или название из списка задач:\n");
    for (int i = 0; i < TaskCount; ++i)
        std::printf("  %d  %s\n", i, Tasks[i].Text);
    std::printf("\nПример: velmaris-log 2\n"
                "        velmaris-log 'Логическое \"ИЛИ\"'\n");
}

// Prints the message after the program's name, then the usage line, both on standard error.
int UsageError(const std::string& message)
{
    std::fprintf(stderr, "velmaris-log: %s\n%s\n", message.c_str(), UsageLine);
    return ExitUsage;
}

// The task named by arg: its number as one digit, or its exact list text.
std::optional<int> FindTask(std::string_view arg)
{
    // A number is accepted only as one digit below TaskCount, so "03", "-1" and "3 " fall through
    // to the text search and fail.
    if (arg.size() == 1 && arg[0] >= '0' && arg[0] < '0' + TaskCount)
        return arg[0] - '0';
    for (int i = 0; i < TaskCount; ++i)
        if (arg == Tasks[i].Text)
            return i;
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return UsageError("не указана задача");
    // Checked before --help, so "--help x" is an error too.
    if (argc > 2)
        return UsageError("лишний аргумент «" + std::string(argv[2]) + "»");
    const std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h") {
        PrintHelp();
        // Help still fails with status 1 if standard output cannot be flushed.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const std::optional<int> task = FindTask(arg);
    // An unknown argument is called an option when it starts with '-' followed by a non-digit,
    // e.g. "--verbose"; "-1" is reported as an unknown task.
    if (!task && arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9'))
        return UsageError("неизвестный ключ «" + std::string(arg) + "»");
    if (!task)
        return UsageError("неизвестная задача «" + std::string(arg) + "»");

    TNet net(static_cast<std::uint8_t>(*task));
    TStringList log;
    net.Memo = &log;
    net.Train();
    // Each line is written with its length and ended with '\n' alone.
    for (const std::string& line : log.Lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    // Write errors may only appear at the flush, so both the flush result and the stream's error
    // flag are checked.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "velmaris-log: не удалось записать журнал\n");
        return 1;
    }
    return 0;
}
