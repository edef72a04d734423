// ExpandMacros on realistic check paths (each path check hands it its path with the limit 1000): one
// with a date offset token, a fixed date token and a folder token, and its parts on their own.
// The clock is fixed through the seam unless the name says "RealClock".
#include <benchmark/benchmark.h>

#include <string>

#include "host/platform.h"
#include "tokenize/datemacros.h"
#include "tokenize/simpletokenize.h"

namespace {

std::tm FixedNow() {
    std::tm now{};
    now.tm_year = 107;  // 21 Aug 2007, 14:05
    now.tm_mon = 7;
    now.tm_mday = 21;
    now.tm_hour = 14;
    now.tm_min = 5;
    return now;
}

const char* const kCheckPath = "$INSDIR$\\Logs\\$YYYYMMDD(-1)$\\run_$DDMMYY$.log";
const char* const kProgFilesPath = "$PROGFILES$\\Tool\\$DD-MMM-YYYY(+7)$\\$DATE$.txt";
const char* const kPlainPath = "C:\\Tools\\tool.exe";
const FolderMacroValues kFolders = {"C:\\KITS\\", "C:\\Program Files\\Kits\\"};

void RunExpand(benchmark::State& state, const char* path, bool fixedClock,
               const MacroTable& table) {
    ResetPlatform();
    if (fixedClock) ThePlatform().localNow = FixedNow;
    for (auto _ : state) {
        std::string text = path;
        ExpandMacros(text, table, 1000, kFolders);
        benchmark::DoNotOptimize(text.data());
    }
    ResetPlatform();
}

void BM_ExpandMacros_CheckPath(benchmark::State& state) {
    RunExpand(state, kCheckPath, true, MacroTable());
}
BENCHMARK(BM_ExpandMacros_CheckPath);

void BM_ExpandMacros_CheckPath_RealClock(benchmark::State& state) {
    RunExpand(state, kCheckPath, false, MacroTable());
}
BENCHMARK(BM_ExpandMacros_CheckPath_RealClock);

void BM_ExpandMacros_ProgFilesPath(benchmark::State& state) {
    // As the path check builds it: the caller's table holds $PROGFILES$.
    MacroTable table;
    AddMacro("$PROGFILES$", table, "C:\\Program Files");
    RunExpand(state, kProgFilesPath, true, table);
}
BENCHMARK(BM_ExpandMacros_ProgFilesPath);

void BM_ExpandMacros_PlainPath(benchmark::State& state) {
    RunExpand(state, kPlainPath, true, MacroTable());
}
BENCHMARK(BM_ExpandMacros_PlainPath);

void BM_ExpandOffsetDateMacros_CheckPath(benchmark::State& state) {
    ThePlatform().localNow = FixedNow;
    for (auto _ : state) {
        std::string text = kCheckPath;
        ExpandOffsetDateMacros(text);
        benchmark::DoNotOptimize(text.data());
    }
    ResetPlatform();
}
BENCHMARK(BM_ExpandOffsetDateMacros_CheckPath);

void BM_ExpandDateTimeMacros_CheckPath(benchmark::State& state) {
    ThePlatform().localNow = FixedNow;
    for (auto _ : state) {
        std::string text = kCheckPath;
        ExpandDateTimeMacros(text, 1000);
        benchmark::DoNotOptimize(text.data());
    }
    ResetPlatform();
}
BENCHMARK(BM_ExpandDateTimeMacros_CheckPath);

void BM_ExpandFolderMacros_CheckPath(benchmark::State& state) {
    ResetPlatform();
    for (auto _ : state) {
        std::string text = kCheckPath;
        ExpandFolderMacros(text, 1000, kFolders);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_ExpandFolderMacros_CheckPath);

}  // namespace
