// Cost of turning CheckPath and FreeSpace values into check lists: a typical short value, and
// long values that make the list grow past its first 64 entries.
#include <benchmark/benchmark.h>

#include <string>

#include "launch/distcheckpathwrapper.h"

namespace {

// Parsing never looks at the folders; path checks only keep them.
CheckFolders& Folders() {
    static ProgramFilesCache programFiles = GivenProgramFilesFolder("C:\\Program Files");
    static CheckFolders folders = {{"C:\\KITS\\", "C:\\KITS\\"}, &programFiles};
    return folders;
}

std::string ValueOf(int entries) {
    std::string value;
    for (int i = 0; i < entries; ++i) {
        if (i) value += (i % 5 == 0) ? "\n" : " , ";
        if (i % 3 == 0)
            value += "\\DRIVE_C:;" + std::to_string(50 + i);
        else
            value += "  $PROGFILES$\\Vendor\\Tool" + std::to_string(i) + "\\tool.exe ;" +
                     std::to_string(512 * i);
    }
    return value;
}

void BM_ParseCheckList(benchmark::State& state) {
    const std::string value = ValueOf(int(state.range(0)));
    CheckList list;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseCheckList(value, list, Folders()));
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * std::int64_t(value.size()));
}
BENCHMARK(BM_ParseCheckList)->Arg(1)->Arg(3)->Arg(64)->Arg(200);

// A fresh list each time: includes the room of 64 entries and the deletion of the checks.
void BM_ParseIntoFreshList(benchmark::State& state) {
    const std::string value = ValueOf(int(state.range(0)));
    for (auto _ : state) {
        CheckList list;
        benchmark::DoNotOptimize(ParseCheckList(value, list, Folders()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseIntoFreshList)->Arg(3)->Arg(200);

}  // namespace
