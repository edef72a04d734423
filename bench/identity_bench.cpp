// Speed of the text key against Boost.CRC's table-driven CRC with the same parameters, of
// loading a lookup file of 10,000 records into a component table, of SHA-256 on buffers and on
// that lookup file as a kit's seal check reads it, and of the whole seal check a run makes
// before it reads a kit that ships that lookup file.
#include <benchmark/benchmark.h>
#include <boost/crc.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "identity/checksum.h"
#include "identity/componenttable.h"
#include "identity/kitfolderfiles.h"
#include "identity/lookupfile.h"
#include "identity/sealblock.h"
#include "identity/sha256.h"
#include "identity/sha256file.h"
#include "launch/kitseal.h"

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

// A lookup file in a folder of its own, its records written by `writeRecord`, removed with
// its folder at the end.
class TempLookupFile {
public:
    TempLookupFile(int records, void (*writeRecord)(std::FILE*, int), const char* header = "")
        : records_(records) {
        char pattern[] = "/tmp/identitybench-XXXXXX";
        if (!mkdtemp(pattern)) return;
        folder_ = pattern;
        path_ = folder_ + "/RuzIreDE.LKP";
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        if (!file) return;
        std::fputs(header, file);
        for (int i = 0; i < records; ++i) writeRecord(file, i);
        std::fclose(file);
    }
    ~TempLookupFile() {
        if (!path_.empty()) std::remove(path_.c_str());
        if (!folder_.empty()) rmdir(folder_.c_str());
    }
    TempLookupFile(const TempLookupFile&) = delete;
    TempLookupFile& operator=(const TempLookupFile&) = delete;
    const std::string& Path() const { return path_; }
    const std::string& Folder() const { return folder_; }
    int Records() const { return records_; }

private:
    int records_;
    std::string folder_, path_;
};

// A lookup file of 10,000 records with escapes, written once for the whole run.
void WriteEscapedRecord(std::FILE* file, int i) {
    std::fprintf(file, "%08X %X \"Message %d: \\\"%s\\\"\\n\" \"Meldung %d: \\\"%s\\\"\\n\"\r\n", 0u, i,
                 i, "text of the program", i, "Text des Programms");
}
class LookupFile : public TempLookupFile {
public:
    LookupFile() : TempLookupFile(10000, WriteEscapedRecord, "; 10,000 records\r\n") {}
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

// A lookup file of many short records with distinct source texts (so their keys are spread
// over the whole range, as a real file's are), written once per size.
void WriteShortRecord(std::FILE* file, int i) {
    std::fprintf(file, "0 %X \"Text %d\" \"Text %d (deutsch)\"\r\n", i, i, i);
}

// Loading grows with the file's records: 100,000 and 400,000 records (about 3 and 13 MB), the
// sizes at which a table that took each record by insertion stalled a run's start.
void BM_LoadLookupFileLarge(benchmark::State& state) {
    TempLookupFile file(int(state.range(0)), WriteShortRecord);
    for (auto _ : state) {
        ComponentTable table;
        if (!LoadLookupFile(table, file.Path(), LeadByteTestOf(1252)) ||
            table.Count() != std::size_t(file.Records())) {
            state.SkipWithError("the lookup file did not load whole");
            break;
        }
        benchmark::DoNotOptimize(table.Count());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LoadLookupFileLarge)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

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

// The run's seal check (FindKitSealFault) of a kit of SETUP.INI and the 10,000-record
// RuzIreDE.LKP: both files hashed, and the other 27 lookup file names looked for. Beside it, the
// same check of an unsealed program, which looks at nothing.
const char kBenchIni[] =
    "[Windows NT - Privileged]\r\nCommand=setup\\install.exe /quiet\r\n"
    "CheckPath=$PROGFILES$\\Tool\\tool.exe;12345\r\nFreeSpace=\\DRIVE_C:;50\r\n";

// Writes SETUP.INI beside the lookup file (each run of the benchmark removes it at its end,
// so that the lookup file's folder can go).
void WriteBenchIni(const LookupFile& kit) {
    if (std::FILE* file = std::fopen((kit.Folder() + "/SETUP.INI").c_str(), "wb")) {
        std::fputs(kBenchIni, file);
        std::fclose(file);
    }
}

std::vector<unsigned char> SealOfBenchKit(const LookupFile& kit) {
    std::vector<unsigned char> block(kSealBlockSize);
    std::vector<SealFile> files;
    for (const std::string& name : {std::string("SETUP.INI"), std::string("RuzIreDE.LKP")}) {
        const FileDigest digest = Sha256File(kit.Folder() + "/" + name);
        if (digest.status != FileDigestStatus::Hashed) return std::vector<unsigned char>();
        files.push_back({name, digest.bytesRead, digest.digest});
    }
    if (WriteSeal("SETUP", files, block.data()) != SealWriteResult::Written) block.clear();
    return block;
}

void KitSealCheck(benchmark::State& state, bool sealed) {
    static LookupFile kit;
    WriteBenchIni(kit);
    static const std::vector<unsigned char> seal = SealOfBenchKit(kit);
    std::vector<unsigned char> empty(kSealBlockSize);
    WriteEmptySeal(empty.data());
    const unsigned char* block = sealed ? seal.data() : empty.data();
    for (auto _ : state) {
        if (seal.empty()) {
            state.SkipWithError("the kit could not be sealed");
            break;
        }
        KitFolderFiles files(kit.Folder() + "\\");
        const std::string fault = FindKitSealFault(block, "SETUP", files);
        if (!fault.empty()) {
            state.SkipWithError(fault.c_str());
            break;
        }
        benchmark::DoNotOptimize(fault);
    }
    std::remove((kit.Folder() + "/SETUP.INI").c_str());
}

void BM_KitSealCheckSealed10000(benchmark::State& state) { KitSealCheck(state, true); }
BENCHMARK(BM_KitSealCheckSealed10000)->Unit(benchmark::kMillisecond);

void BM_KitSealCheckUnsealed(benchmark::State& state) { KitSealCheck(state, false); }
BENCHMARK(BM_KitSealCheckUnsealed);

}  // namespace
