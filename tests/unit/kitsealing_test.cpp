// The seal of a checked kit: `kitcheck --seal` seals the INI and every lookup file, named as
// SETUP.EXE names them, into the kit's own utility and nothing else; it refuses a kit that
// fails the check, a signed utility and files it cannot hash, leaving the utility as it was;
// and every check says whether the utility is sealed and whether the seal matches.
#include "kitcheck/kitsealing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/platform.h"
#include "kitcheck/sealexe.h"
#include "kitfixture.h"
#include "sealfixture.h"
#include "samelist.h"

namespace {

using sealtest::BuiltExecutable;
using sealtest::SealOfTexts;

const char* const kIni = kCleanIni;  // the published kit's INI
const char kGerman[] = "46BDA767 0 \"5.00 FT2\" \"5.00 FT2 (deutsch)\"\r\n";
const char kOtherComponent[] = "0 0 \"a\" \"b\"\r\n";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A kit as its author ships it: the INI, a German lookup file spelt in lower case, a lookup
// file of another component, and the utility as the build makes it.
void Publish(const TempKit& kit, const std::string& ini = kIni) {
    kit.Write("SETUP.INI", ini);
    kit.Write("ruzirede.lkp", kGerman);
    kit.Write("RozEzuDE.LKP", kOtherComponent);
    kit.Write("SETUP.EXE", BuiltExecutable());
}

// SETUP.EXE as sealing the published kit must leave it.
std::string SealedAsPublished(const std::string& ini = kIni) {
    return BuiltExecutable(SealOfTexts(
        "SETUP", {{"SETUP.INI", ini}, {"RuzIreDE.LKP", kGerman}, {"RozEzuDE.LKP", kOtherComponent}}));
}

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SealKit, TheIniAndEveryLookupFileAreSealedIntoTheBlockAlone) {
    TempKit kit;
    Publish(kit);
    const KitRun run = Kitcheck({"--seal", kit.Folder()});
    EXPECT_EQ(run.status, kKitClean) << run.err << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(kit.Path("SETUP.EXE")), SealedAsPublished());
    // What it sealed.
    EXPECT_TRUE(Holds(run.out, "  SETUP.EXE     : sealed now with 3 files; the seal matches the kit\n"))
        << run.out;
    EXPECT_TRUE(Holds(run.out, "  RuzIreDE.LKP  : 44 bytes, SHA-256 "
                               "8a71e313c047a991412dd5d62927454a571f9875cd4d8c75a6ede249003fab13\n"))
        << run.out;

    // The next check finds the seal matching; sealing again changes nothing.
    const KitRun check = Kitcheck({kit.Folder()});
    EXPECT_EQ(check.status, kKitClean);
    EXPECT_TRUE(Holds(check.out, "SETUP.EXE     : sealed with 3 files; the seal matches the kit\n"))
        << check.out;
    EXPECT_EQ(Kitcheck({"--seal", kit.Folder()}).status, kKitClean);
    EXPECT_EQ(ReadFile(kit.Path("SETUP.EXE")), SealedAsPublished());
}

// A renamed utility reads its own INI, which its seal names first.
TEST(SealKit, ARenamedUtilitySealsItsOwnIni) {
    TempKit kit;
    kit.Write("INSTALL.INI", kIni);
    kit.Write("SETUP.INI", "[Windows 98]\nCommand=C:\\other.exe\n");  // not INSTALL.EXE's
    kit.Write("INSTALL.EXE", BuiltExecutable());
    const KitRun run = Kitcheck({"--exe", "INSTALL.EXE", "--seal", kit.Folder()});
    EXPECT_EQ(run.status, kKitClean) << run.err << run.out;
    EXPECT_TRUE(Holds(run.out, "  INSTALL.EXE   : sealed now with 1 file; the seal matches the kit\n"))
        << run.out;
    EXPECT_EQ(ReadFile(kit.Path("INSTALL.EXE")),
              BuiltExecutable(SealOfTexts("INSTALL", {{"INSTALL.INI", kIni}})));
}

// A kit changed after sealing is sealed again, and its report then matches.
TEST(SealKit, AChangedKitIsSealedAgain) {
    TempKit kit;
    Publish(kit);
    ASSERT_EQ(Kitcheck({"--seal", kit.Folder()}).status, kKitClean);
    const std::string changed = std::string(kIni) + "[Control]\nEnableDebug=No\n";
    kit.Write("SETUP.INI", changed);
    const KitRun stale = Kitcheck({kit.Folder()});
    EXPECT_EQ(stale.status, kKitFaulty);
    EXPECT_TRUE(Holds(stale.out, "  Mismatch      : SETUP.INI changed size\n")) << stale.out;

    const KitRun again = Kitcheck({"--seal", kit.Folder()});
    EXPECT_EQ(again.status, kKitClean) << again.err << again.out;
    EXPECT_EQ(ReadFile(kit.Path("SETUP.EXE")), SealedAsPublished(changed));
    EXPECT_FALSE(Holds(again.out, "Mismatch")) << again.out;
}

// Everything below a folder, names and bytes, to show that nothing was written there.
std::string Snapshot(const std::string& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string line = entry.path().string();
        if (entry.is_symlink())
            line += " -> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            line += " = " + ReadFile(entry.path().string());
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    std::string all;
    for (const std::string& line : entries) all += line + "\n";
    return all;
}

// Sealing writes only the kit's own utility: a SETUP.EXE that is a symbolic link to the
// build's, or a hard link shared with another kit, is refused, and no byte is written in the
// kit, in the other kit or beside the build's file.
TEST(SealKit, ALinkedUtilityIsRefusedWithNothingWritten) {
    for (const bool hard : {false, true}) {
        TempKit kit, build;
        Publish(kit);
        std::remove(kit.Path("SETUP.EXE").c_str());
        build.Write("SETUP.EXE", BuiltExecutable());
        if (hard)
            ASSERT_EQ(link(build.Path("SETUP.EXE").c_str(), kit.Path("SETUP.EXE").c_str()), 0);
        else
            ASSERT_EQ(symlink(build.Path("SETUP.EXE").c_str(), kit.Path("SETUP.EXE").c_str()), 0);
        const std::string kitBefore = Snapshot(kit.Folder());
        const std::string buildBefore = Snapshot(build.Folder());

        const KitRun run = Kitcheck({"--seal", kit.Folder()});
        EXPECT_EQ(run.status, kKitFaulty) << run.out;
        EXPECT_EQ(run.err, hard ? "kitcheck: SETUP.EXE not sealed: a file with more than one hard "
                                  "link, which other kits or the build may share: seal a copy of "
                                  "it\n"
                                : "kitcheck: SETUP.EXE not sealed: a symbolic link; kitcheck "
                                  "seals no file through a link: seal a copy of the file it "
                                  "names in the kit\n");
        EXPECT_EQ(Snapshot(kit.Folder()), kitBefore);
        EXPECT_EQ(Snapshot(build.Folder()), buildBefore);
    }
}

// The sealed SETUP.EXE is a new file under the old name: the original's mode, the time of
// sealing, and no other file left in the kit.
TEST(SealKit, TheSealedFileReplacesTheOriginalWithItsMode) {
    TempKit kit;
    Publish(kit);
    ASSERT_EQ(chmod(kit.Path("SETUP.EXE").c_str(), 0750), 0);
    const struct timespec old[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
    ASSERT_EQ(utimensat(AT_FDCWD, kit.Path("SETUP.EXE").c_str(), old, 0), 0);
    struct stat before;
    ASSERT_EQ(stat(kit.Path("SETUP.EXE").c_str(), &before), 0);
    const std::time_t start = std::time(nullptr);

    const KitRun run = Kitcheck({"--seal", kit.Folder()});
    ASSERT_EQ(run.status, kKitClean) << run.err << run.out;
    EXPECT_EQ(ReadFile(kit.Path("SETUP.EXE")), SealedAsPublished());
    struct stat after;
    ASSERT_EQ(stat(kit.Path("SETUP.EXE").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0750u);
    EXPECT_GE(after.st_mtime, start - 1) << "copying tools that compare times must see the change";
    EXPECT_NE(after.st_ino, before.st_ino);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kit.Folder()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_SAME_LIST((std::vector<std::string>{"RozEzuDE.LKP", "SETUP.EXE", "SETUP.INI",
                                               "ruzirede.lkp"}),
                     names);
}

// A crash halfway through writing the sealed file leaves the original whole under its name:
// the unfinished bytes are in the new file alone.
TEST(SealKit, ACrashHalfwayLeavesTheOriginalIntact) {
    TempKit kit;
    Publish(kit);
    const std::string original = ReadFile(kit.Path("SETUP.EXE"));
    static std::string unfinished;
    unfinished.clear();
    g_sealCrashesHalfway = [](const std::string& newFile) {
        unfinished = newFile;
        return true;
    };
    const KitRun run = Kitcheck({"--seal", kit.Folder()});
    g_sealCrashesHalfway = nullptr;
    EXPECT_EQ(run.status, kKitFaulty);
    EXPECT_EQ(run.err, "kitcheck: SETUP.EXE not sealed: could not be written, or did not read "
                       "back as written\n");
    EXPECT_EQ(ReadFile(kit.Path("SETUP.EXE")), original);
    ASSERT_FALSE(unfinished.empty());
    const std::string half = ReadFile(unfinished);
    EXPECT_EQ(half, SealedAsPublished().substr(0, original.size() / 2)) << unfinished;
    EXPECT_TRUE(Holds(run.out, "SETUP.EXE     : not sealed")) << run.out;

    // The next sealing goes through, beside the crash's leftover, which it warns about; with
    // --strict the kit is not sealed while the leftover is there.
    const std::string leftover = unfinished.substr(unfinished.rfind('/') + 1);
    const KitRun next = Kitcheck({"--seal", kit.Folder()});
    EXPECT_EQ(next.status, kKitClean);
    EXPECT_EQ(ReadFile(kit.Path("SETUP.EXE")), SealedAsPublished());
    EXPECT_TRUE(Holds(next.out, "KC226")) << next.out;
    EXPECT_TRUE(Holds(next.out, leftover + " is a temporary copy of SETUP.EXE")) << next.out;
    EXPECT_EQ(Kitcheck({"--strict", "--seal", kit.Folder()}).status, kKitFaulty);
}

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// kitcheck --seal, sent `signal` halfway through writing the sealed file (in a child process
// of the test, which the signal ends); it ends as the signal would end it.
int g_signalHalfway = 0;
void SealSentASignalHalfway(const std::string& folder) {
    g_sealCrashesHalfway = [](const std::string&) {
        raise(g_signalHalfway);
        return false;  // a signal that did not end kitcheck: sealing goes on
    };
    std::exit(Kitcheck({"--seal", folder}).status);
}

// Ended by a signal from the terminal or the session while the sealed file is being written,
// kitcheck leaves no temporary copy in the kit, and the utility as it was.
TEST(SealKit, ASignalHalfwayLeavesNoTemporaryFile) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child seals this very kit
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempKit kit;
        Publish(kit);
        const std::string original = ReadFile(kit.Path("SETUP.EXE"));
        g_signalHalfway = signal;
        // As started from a terminal: a test run under nohup (or a runner that ignores the
        // signal) would pass the ignored signal on, and kitcheck rightly keeps it ignored.
        EXPECT_EXIT(
            {
                ::signal(signal, SIG_DFL);
                SealSentASignalHalfway(kit.Folder());
            },
            ::testing::KilledBySignal(signal), "");
        EXPECT_EQ(NamesIn(kit.Folder()), (std::vector<std::string>{"RozEzuDE.LKP", "SETUP.EXE",
                                                                   "SETUP.INI", "ruzirede.lkp"}));
        EXPECT_EQ(ReadFile(kit.Path("SETUP.EXE")), original);
    }
}

// A signal that was ignored when kitcheck started (SIGHUP under nohup) stays ignored: the
// sealing goes through.
TEST(SealKit, AnIgnoredSignalStaysIgnored) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child seals this very kit
    TempKit kit;
    Publish(kit);
    g_signalHalfway = SIGHUP;
    EXPECT_EXIT(
        {
            signal(SIGHUP, SIG_IGN);
            SealSentASignalHalfway(kit.Folder());
        },
        ::testing::ExitedWithCode(kKitClean), "");
    EXPECT_EQ(ReadFile(kit.Path("SETUP.EXE")), SealedAsPublished());
    EXPECT_EQ(NamesIn(kit.Folder()),
              (std::vector<std::string>{"RozEzuDE.LKP", "SETUP.EXE", "SETUP.INI", "ruzirede.lkp"}));
}

struct Refusal {
    const char* name;
    void (*change)(const TempKit& kit);
    std::vector<std::string> options;
    const char* reason;
};

const Refusal kRefusals[] = {
    {"a kit with errors",
     [](const TempKit& kit) {
         kit.Write("SETUP.INI", std::string(kIni) + "[Windows XP]\nCommand=C:\\a.exe\n");
     },
     {},
     "SETUP.EXE not sealed: the kit has errors\n"},
    {"a truth word that reads the opposite",
     [](const TempKit& kit) {
         kit.Write("SETUP.INI", "[Windows 98]\nCommand=C:\\a.exe\nVisible=Show\n");
     },
     {},
     "SETUP.EXE not sealed: the kit has errors\n"},
    {"a warning with --strict",
     [](const TempKit& kit) { kit.Write("SETUP.INI", std::string(kIni) + "[Control]\nEnableDebug=1\n"); },
     {"--strict"},
     "SETUP.EXE not sealed: the kit has warnings, and --strict was given\n"},
    {"a signed utility",
     [](const TempKit& kit) {
         std::string exe = BuiltExecutable();
         sealtest::Put32(exe, sealtest::CertificateSizeAt(), 0x5A8);
         kit.Write("SETUP.EXE", exe);
     },
     {},
     "SETUP.EXE not sealed: already signed; seal it before signing, then sign the sealed file\n"},
    {"no utility in the kit",
     [](const TempKit& kit) { std::remove(kit.Path("SETUP.EXE").c_str()); },
     {},
     "SETUP.EXE not sealed: the kit holds no SETUP.EXE\n"},
    {"a utility without a seal block",
     [](const TempKit& kit) { kit.Write("SETUP.EXE", sealtest::PeImage()); },
     {},
     "SETUP.EXE not sealed: holds no seal block (not built as SETUP.EXE)\n"},
    {"a lookup file that is a folder",
     [](const TempKit& kit) {
         std::remove(kit.Path("RozEzuDE.LKP").c_str());
         kit.Write("RozEzuDE.LKP/", "");
     },
     {},
     "SETUP.EXE not sealed: RozEzuDE.LKP is not a regular file\n"},
    // Never opened: a FIFO would block a reader.
    {"a lookup file that is a FIFO",
     [](const TempKit& kit) {
         std::remove(kit.Path("RozEzuFR.LKP").c_str());
         kit.MakeFifo("RozEzuFR.LKP");
     },
     {},
     "SETUP.EXE not sealed: RozEzuFR.LKP is not a regular file\n"},
};

class SealRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(SealRefusal, NothingIsWrittenAndTheReasonIsGiven) {
    const Refusal& test = GetParam();
    TempKit kit;
    Publish(kit);
    test.change(kit);
    const std::string before = ReadFile(kit.Path("SETUP.EXE"));
    std::vector<std::string> arguments = test.options;
    arguments.push_back("--seal");
    arguments.push_back(kit.Folder());
    const KitRun run = Kitcheck(arguments);
    EXPECT_EQ(run.status, kKitFaulty) << run.out;
    EXPECT_EQ(run.err, std::string("kitcheck: ") + test.reason);
    EXPECT_EQ(ReadFile(kit.Path("SETUP.EXE")), before);
    EXPECT_TRUE(Holds(run.out, " errors, ")) << "the report is written all the same";
    EXPECT_FALSE(Holds(run.out, "sealed now")) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Table, SealRefusal, ::testing::ValuesIn(kRefusals), RowName());

// What a check says of the utility's seal in each state it can be in.
TEST(ExamineKitSeal, EveryStateOfTheUtility) {
    std::string signedSealed = SealedAsPublished();
    sealtest::Put32(signedSealed, sealtest::CertificateSizeAt(), 0x5A8);
    std::string damaged = SealedAsPublished();
    damaged[sealtest::kBlockAt + kSealBlockSize - 1] = 1;
    std::string newer = SealedAsPublished();
    newer[sealtest::kBlockAt + 16] = 2;

    struct Case {
        const char* name;
        std::string exe;  // empty: none; "/": a folder
        KitSealState state;
        const char* detail;
        bool isSigned;
        std::size_t files;
        std::size_t mismatches;
    } cases[] = {
        {"none", "", KitSealState::NoExecutable, "", false, 0, 0},
        {"a folder", "/", KitSealState::Unknown, "not a regular file", false, 0, 0},
        {"no block", sealtest::PeImage(), KitSealState::Unknown,
         "holds no seal block (not built as SETUP.EXE)", false, 0, 0},
        {"unsealed", BuiltExecutable(), KitSealState::Unsealed, "", false, 0, 0},
        {"sealed", SealedAsPublished(), KitSealState::Sealed, "", false, 3, 0},
        {"sealed, then signed", signedSealed, KitSealState::Sealed, "", true, 3, 0},
        {"sealed for another INI", SealedAsPublished("[Windows 98]\n"), KitSealState::Sealed, "",
         false, 3, 1},
        {"damaged", damaged, KitSealState::Damaged, "", false, 0, 0},
        {"newer", newer, KitSealState::Newer, "", false, 0, 0},
    };
    for (const Case& test : cases) {
        TempKit folder;
        Publish(folder);
        std::remove(folder.Path("SETUP.EXE").c_str());
        if (test.exe == "/")
            folder.Write("SETUP.EXE/", "");
        else if (!test.exe.empty())
            folder.Write("SETUP.EXE", test.exe);
        KitOptions options;
        options.path = folder.Folder();
        Kit kit;
        std::string error;
        ASSERT_TRUE(LoadKit(options, kit, error)) << error;
        const KitSealReport seal = ExamineKitSeal(kit);
        EXPECT_EQ(seal.state, test.state) << test.name;
        EXPECT_EQ(seal.detail, test.detail) << test.name;
        EXPECT_EQ(seal.isSigned, test.isSigned) << test.name;
        EXPECT_EQ(seal.files.size(), test.files) << test.name;
        EXPECT_EQ(seal.mismatches.size(), test.mismatches) << test.name;
        EXPECT_EQ(seal.executable.empty(), test.exe.empty()) << test.name;
        ResetPlatform();
    }
}

// A utility whose seal block cannot be read from its file fails the check: SETUP.EXE takes its
// block from its own image and may run such a kit, and nothing tells whether it matches.
TEST(SealReport, ASealThatCannotBeVerifiedIsAnError) {
    const std::string sealed = SealedAsPublished();
    std::string damagedMarker = sealed;
    damagedMarker[sealtest::kBlockAt + 3] ^= 0x20;
    struct Case {
        const char* name;
        std::string exe;
        const char* detail;
    } cases[] = {
        {"the marker twice", sealed + sealed.substr(sealtest::kBlockAt, kSealBlockSize),
         "holds more than one seal block"},
        {"a damaged marker", damagedMarker, "holds no seal block (not built as SETUP.EXE)"},
        {"a file that ends inside its block", sealed.substr(0, sealtest::kBlockAt + 100),
         "ends inside its seal block"},
        {"a file over 16 MB", sealed + std::string((16u << 20) + 1 - sealed.size(), '\0'),
         "is larger than 16 MB"},
    };
    for (const Case& test : cases) {
        TempKit kit;
        Publish(kit);
        kit.Write("SETUP.EXE", test.exe);
        for (const char* strict : {"", "--strict"}) {
            std::vector<std::string> arguments = {kit.Folder()};
            if (*strict) arguments.insert(arguments.begin(), strict);
            const KitRun run = Kitcheck(arguments);
            EXPECT_EQ(run.status, kKitFaulty) << test.name << strict;
            EXPECT_TRUE(Holds(run.out, kit.Path("SETUP.EXE") +
                                           ": error: the seal of SETUP.EXE cannot be verified: "
                                           "SETUP.EXE " + test.detail + " [KC113]\n"))
                << test.name << run.out;
            EXPECT_FALSE(Holds(run.out, "the seal matches")) << test.name << run.out;
            EXPECT_FALSE(Holds(run.out, "launches nothing")) << test.name << run.out;
        }
        const KitRun json = Kitcheck({"--format", "json", kit.Folder()});
        EXPECT_EQ(json.status, kKitFaulty) << test.name;
        EXPECT_TRUE(Holds(json.out, "\"state\": \"unknown\"")) << test.name << json.out;
        EXPECT_TRUE(Holds(json.out, "\"code\": \"KC113\"")) << test.name << json.out;
    }
}

// The three forms of the report say the same of a seal that no longer matches.
TEST(SealReport, EveryFormSaysWhetherTheSealMatches) {
    TempKit kit;
    Publish(kit);
    kit.Write("SETUP.EXE", SealedAsPublished());
    kit.Write("SETUP.INI", std::string(kIni) + "\n");
    std::remove(kit.Path("RozEzuDE.LKP").c_str());

    const KitRun text = Kitcheck({kit.Folder()});
    EXPECT_EQ(text.status, kKitFaulty);
    EXPECT_TRUE(Holds(text.out, kit.Path("SETUP.INI") +
                                    ": error: the seal of SETUP.EXE does not match the kit: "
                                    "SETUP.INI changed size; SETUP.EXE launches nothing [KC111]\n"))
        << text.out;
    EXPECT_TRUE(Holds(text.out, kit.Path("RozEzuDE.LKP") + ": error: the seal of SETUP.EXE does "
                                    "not match the kit: RozEzuDE.LKP missing; SETUP.EXE launches "
                                    "nothing [KC111]\n"))
        << text.out;
    EXPECT_TRUE(Holds(text.out, "  SETUP.EXE     : sealed with 3 files; the seal does not match "
                                "the kit: SETUP.EXE launches nothing\n"))
        << text.out;

    const KitRun json = Kitcheck({"--format", "json", kit.Folder()});
    EXPECT_EQ(json.status, kKitFaulty);
    EXPECT_TRUE(Holds(json.out, "\"state\": \"sealed\"")) << json.out;
    EXPECT_TRUE(Holds(json.out, "\"matches\": false")) << json.out;
    EXPECT_TRUE(Holds(json.out, "\"reason\": \"changed size\"")) << json.out;

    const KitRun sarif = Kitcheck({"--format", "sarif", kit.Folder()});
    EXPECT_EQ(sarif.status, kKitFaulty);
    EXPECT_TRUE(Holds(sarif.out, "\"ruleId\": \"KC111\"")) << sarif.out;
    EXPECT_TRUE(Holds(sarif.out, "\"matches\": false")) << sarif.out;
}

}  // namespace
