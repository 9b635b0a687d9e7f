/*
 * Holds the command table and the helpers that subcommands share. Each HALVORA_BENCH_COMMAND line
 * defines a static registrar whose constructor adds its entry to a map. main looks up the first
 * argument in that map and hands the remaining arguments to the command. The helpers parse numbers
 * strictly, print failures in one format and send message boxes to a string.
 */
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "platform/base/ReaderProcess.h"
#include "bench/BenchCommand.h"
#include "platform/base/FileFailure.h"
#include "platform/base/MessageBox.h"
#include "platform/kit/KitError.h"

namespace {
struct Command {
    const char* usage;
    const char* summary;
    BenchFunction function;
};

// The map is a function-local static, so it exists before the first registrar's constructor uses
// it, whatever order the static objects are built in.
std::map<std::string, Command>& Commands()
{
    static std::map<std::string, Command> commands;
    return commands;
}

int Usage()
{
    std::fprintf(stderr, "usage: halvora-bench COMMAND ARGS...\n");
    // The map is ordered by name, so commands are listed alphabetically; exit code 2 sets usage
    // errors apart from the 1 of a failed command.
    for (const auto& [name, command] : Commands())
        std::fprintf(stderr, "  %s %s\n      %s\n", name.c_str(), command.usage, command.summary);
    return 2;
}
}  // namespace

BenchCommandRegistrar::BenchCommandRegistrar(const char* name, const char* usage, const char* summary,
                                             BenchFunction function)
{
    // A second registration under the same name replaces the first.
    Commands()[name] = {usage, summary, function};
}

int BenchFail(const std::string& what, const std::string& why)
{
    std::fprintf(stderr, "halvora-bench: %s: %s\n", what.c_str(), why.c_str());
    return 1;
}

bool BenchParseNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    // errno is cleared so that ERANGE can only come from this call; the end check rejects "1.5x",
    // and isfinite rejects the "inf" and "nan" that strtod accepts.
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool BenchParseInt(const std::string& text, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // long may be wider than int, so values such as "3000000000" are refused here rather than cut
    // down.
    if (text.empty() || *end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = int(parsed);
    return true;
}

void BenchKeepLastMessage(std::string& message, int answer)
{
    // The handler keeps a reference to message, which must outlive every message shown while the
    // handler is set.
    SetMessageBoxHandler([&message, answer](const std::string& text, unsigned) {
        message = text;
        return answer;
    });
}

std::string BenchKitReason(int error)
{
    return KitFailureReason(error) + " (kit error " + std::to_string(error) + ")";
}

std::string BenchWriteReason()
{
    const std::string detail = DescribeFileFailure(LastFileFailure());
    return detail.empty() ? "cannot write the file" : "cannot write " + detail;
}

std::string BenchExtension(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name, so "dir.v/file" gives ""; "a/B.JPG"
    // gives "jpg".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool BenchParseChoice(const std::string& text, int& choice)
{
    if (text != "0" && text != "1" && text != "2")
        return false;
    choice = text[0] - '0';
    return true;
}

bool BenchParseNumbers(const std::string& text, std::vector<float>& numbers)
{
    std::stringstream stream(text);
    std::string item;
    // An empty item, as in "1,,2", fails parsing; an empty text gives no items and so returns
    // false. Values are appended to what numbers already holds.
    while (std::getline(stream, item, ',')) {
        double value = 0.0;
        if (!BenchParseNumber(item, value))
            return false;
        numbers.push_back(float(value));
    }
    return !numbers.empty();
}

int main(int argc, char** argv)
{
    // A "C" numeric locale makes strtod and printf always use '.' as the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    CReaderProcess::StartAhead();
    if (argc < 2)
        return Usage();
    const auto found = Commands().find(argv[1]);
    if (found == Commands().end())
        return Usage();
    // The command receives only the words after its name.
    return found->second.function(BenchArgs(argv + 2, argv + argc));
}
