// Speed of the text key against Boost.CRC's table-driven CRC with the same parameters, of
// loading a lookup file of 10,000 records into a component table, and of SHA-256 on buffers
// and on that lookup file as a kit's seal check reads it.
#include <benchmark/benchmark.h>
#include <boost/crc.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "identity/checksum.h"
#include "identity/componenttable.h"
#include "identity/lookupfile.h"
#include "identity/sha256.h"
#include "identity/sha256file.h"

namespace {

using BoostBzip2 = boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, false, false>;

std::string SampleText(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; text.size() < length; ++i) text += char('a' + (i * 7) % 26);
    return text;
}

std::uint32_t BoostKey(const std::string& text) {
    BoostBzip2 crc;
    crc.process_bytes(text.data(), text.size());
    return crc.checksum();
}

void BM_TextKey(benchmark::State& state) {
    const std::string text = SampleText(std::size_t(state.range(0)));
    if (TextKey(text.c_str()) != BoostKey(text)) state.SkipWithError("keys differ from Boost");
    for (auto _ : state) benchmark::DoNotOptimize(TextKey(text.c_str()));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TextKey)->Arg(8)->Arg(64)->Arg(1024);

void BM_BoostCrc(benchmark::State& state) {
    const std::string text = SampleText(std::size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(BoostKey(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BoostCrc)->Arg(8)->Arg(64)->Arg(1024);

// A lookup file of 10,000 records with escapes, written once for the whole run.
class LookupFile {
public:
    LookupFile() {
        char pattern[] = "/tmp/identitybench-XXXXXX";
        if (!mkdtemp(pattern)) return;
        folder_ = pattern;
        path_ = folder_ + "/RuzIreDE.LKP";
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        if (!file) return;
        std::fputs("; 10,000 records\r\n", file);
        for (int i = 0; i < 10000; ++i)
            std::fprintf(file, "%08X %X \"Message %d: \\\"%s\\\"\\n\" \"Meldung %d: \\\"%s\\\"\\n\"\r\n",
                         0u, i, i, "text of the program", i, "Text des Programms");
        std::fclose(file);
    }
    ~LookupFile() {
        if (!path_.empty()) std::remove(path_.c_str());
        if (!folder_.empty()) rmdir(folder_.c_str());
    }
    const std::string& Path() const { return path_; }

private:
    std::string folder_, path_;
};

void BM_LoadLookupFile10000(benchmark::State& state) {
    static LookupFile file;
    for (auto _ : state) {
        ComponentTable table;
        if (!LoadLookupFile(table, file.Path(), LeadByteTestOf(1252)) || table.Count() != 10000) {
            state.SkipWithError("the lookup file did not load whole");
            break;
        }
        benchmark::DoNotOptimize(table.Count());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_LoadLookupFile10000)->Unit(benchmark::kMillisecond);

void BM_Sha256(benchmark::State& state) {
    const std::string data = SampleText(std::size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Sha256Of(data.data(), data.size()));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha256)->Arg(64)->Arg(4096)->Arg(1 << 20);

// The file read in blocks and hashed, as the seal check does for every file of a kit.
void BM_Sha256LookupFile10000(benchmark::State& state) {
    static LookupFile file;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const FileDigest digest = Sha256File(file.Path());
        if (digest.status != FileDigestStatus::Hashed) {
            state.SkipWithError("the lookup file was not hashed");
            break;
        }
        bytes += std::int64_t(digest.bytesRead);
        benchmark::DoNotOptimize(digest.digest);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Sha256LookupFile10000)->Unit(benchmark::kMillisecond);

}  // namespace
