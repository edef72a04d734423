// Speed of kitcheck on a large kit: five category sections whose CheckPath and FreeSpace each
// hold as many check entries as fit the 1023 characters SETUP.EXE reads, and a lookup file of
// 10,000 records; the whole check (the kit read, the explanation, the findings, the report)
// in each report form, and the lookup file checker alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/codepage.h"
#include "identity/lookupcheck.h"
#include "kitcheck/kitcheck.h"

namespace {

// A BenchKit is built once per benchmark, outside the timed loop. Its constructor makes a
// temporary folder and writes SETUP.INI and the lookup file into it, and its destructor removes
// that folder with everything in it. The whole-kit benchmarks pass the folder to RunKitcheck with
// a fixed date and a report format, and keep the last report's size as a counter. The many-lines
// benchmark writes its own folder and fits its time against the line count. The checker benchmark
// reads the kit's lookup file directly.
const char* const kSections[] = {"Windows 95", "Windows 98", "Windows NT - Privileged",
                                 "Windows NT - Non-Privileged", "Unrecognized"};

// Entries made by `entry(i)`, joined by ", " while the value stays within 1023 characters.
template <class Entry>
std::string FullList(Entry entry) {
    std::string value;
    for (int i = 0;; ++i) {
        const std::string next = (value.empty() ? "" : ", ") + entry(i);
        // The length is tested before the entry is appended, so the value never passes 1023
        // characters. The entry that would cross the limit is dropped and ends the list, and the
        // first entry has no separator.
        if (value.size() + next.size() > 1023) return value;
        value += next;
    }
}

class BenchKit {
public:
    BenchKit() {
        char pattern[] = "/tmp/kitcheck-bench-XXXXXX";
        if (mkdtemp(pattern)) folder_ = pattern;
        std::string ini = "[Control]\r\nEnableDebug=No\r\n";
        for (const char* section : kSections) {
            ini += std::string("[") + section + "]\r\n";
            ini += "Command=%SystemRoot%\\System32\\msiexec.exe /i Tool.msi /qn\r\n";
            ini += "MessageText=Installing the tool\r\nVisible=No\r\n";
            ini += "CheckPath=" + FullList([](int i) {
                       // For example, i=3 gives "$PROGFILES$\Tool 3\tool-$YYYYMMDD(-3)$.exe;1024".
                       // The date offsets cycle through 0 to 8, and every entry names $PROGFILES$.
                       return "$PROGFILES$\\Tool " + std::to_string(i) + "\\tool-$YYYYMMDD(-" +
                              std::to_string(i % 9) + ")$.exe;1024";
                   }) + "\r\n";
            ini += "FreeSpace=" + FullList([](int i) {
                       // The drive letters cycle through the 20 letters from C to V. For example,
                       // i=21 gives "\DRIVE_D:;31".
                       return "\\DRIVE_" + std::string(1, char('C' + i % 20)) + ":;" +
                              std::to_string(10 + i);
                   }) + "\r\n";
        }
        Write("SETUP.INI", ini);
        // Only this first record has a nonzero first field. With the 9,999 records from the loop
        // it makes the 10,000 records that BM_CheckLookupFile expects.
        std::string lookup = "; 10,000 records\r\n46BDA767 0 \"5.00 FT2\" \"5.00 FT2 (deutsch)\"\r\n";
        for (int i = 1; i < 10000; ++i)
            lookup += "0 " + std::to_string(i) + " \"Source text number " + std::to_string(i) +
                      " with \\\"quotes\\\"\\n\" \"Quelltext Nummer " + std::to_string(i) + "\"\r\n";
        Write("RuzIreDE.LKP", lookup);
    }
    ~BenchKit() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::string& Folder() const { return folder_; }

private:
    void Write(const char* name, const std::string& bytes) {
        std::FILE* out = std::fopen((folder_ + "/" + name).c_str(), "wb");
        if (!out) return;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    std::string folder_;
};

void BM_KitcheckWholeKit(benchmark::State& state, const char* format) {
    BenchKit kit;
    // A fixed date makes the date tokens expand to the same text on every iteration.
    const std::vector<std::string> arguments = {"--format", format, "--date", "2007-08-21T14:05",
                                                kit.Folder()};
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        const int status = RunKitcheck(arguments, out, err);
        // The kit is expected to come out clean. Any other status marks the benchmark as an error
        // without leaving the loop.
        if (status != kKitClean) state.SkipWithError(("kitcheck failed: " + err.str()).c_str());
        bytes = out.str().size();
        benchmark::DoNotOptimize(bytes);
    }
    // This is the size of the last iteration's report, which is the same for each run given the
    // fixed date.
    state.counters["report_bytes"] = double(bytes);
}
BENCHMARK_CAPTURE(BM_KitcheckWholeKit, text, "text")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KitcheckWholeKit, json, "json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KitcheckWholeKit, sarif, "sarif")->Unit(benchmark::kMillisecond);

// A file of many lines: keys SETUP.EXE never reads, keys and sections given again. Names are
// compared through maps, so the time grows with the lines, not with their square.
void BM_KitcheckManyLines(benchmark::State& state) {
    char pattern[] = "/tmp/kitcheck-bench-XXXXXX";
    if (!mkdtemp(pattern)) return state.SkipWithError("no folder");
    const std::string folder = pattern;
    std::string ini = "[Windows 98]\r\nCommand=C:\\Tools\\a.exe\r\n";
    for (long i = 0; i < state.range(0); ++i)
        ini += "Key" + std::to_string(i % (state.range(0) / 2)) + "=value\r\n[Windows 95]\r\n";
    std::FILE* out = std::fopen((folder + "/SETUP.INI").c_str(), "wb");
    if (out) {
        std::fwrite(ini.data(), 1, ini.size(), out);
        std::fclose(out);
    }
    const std::vector<std::string> arguments = {"--format", "json", folder};
    for (auto _ : state) {
        std::ostringstream report, err;
        RunKitcheck(arguments, report, err);
        benchmark::DoNotOptimize(report.str().size());
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    // Together with Complexity() on the registration, this fits the measured time against the
    // number of lines.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_KitcheckManyLines)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_CheckLookupFile(benchmark::State& state) {
    BenchKit kit;
    const std::string path = kit.Folder() + "/RuzIreDE.LKP";
    for (auto _ : state) {
        const LookupFileCheck check = CheckLookupFile(path, LeadByteTestOf(1252));
        // The check must take the file and report all 10,000 records that BenchKit wrote.
        if (!check.taken || check.records.size() != 10000) state.SkipWithError("not taken");
    }
}
BENCHMARK(BM_CheckLookupFile)->Unit(benchmark::kMillisecond);

}  // namespace
