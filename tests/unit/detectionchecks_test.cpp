// The detection checks through the platform seam: what each asks the system (the product code
// in capitals, the registry root, key, value name and view, the expanded file path), how the
// answers and minimums decide, and the log lines of a malformed entry.
#include "launch/detectionchecks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "check_folders.h"
#include "host/platform.h"
#include "launch/checkloops.h"
#include "launch/distcheckpathwrapper.h"
#include "launch/runlog.h"
#include "runloglines.h"
#include "temp_path.h"

namespace {

// A product code in capitals, which the tests install on the fake machine and ask for in several
// spellings.
const char kCode[] = "{3F1C2B7E-5A94-4D0B-8E62-91C7A4F0D3B8}";

// The machine the fakes answer for.
struct Machine {
    // Installed compares these exactly and case-sensitively, so a lower-case entry is found only
    // if the check asks in capitals.
    std::vector<std::string> products;  // installed product codes
    std::string productVersion = "1.0.0";
    // Returned as ProductVersion's result; 0 stands for a product with no known version string
    // even though productVersion is still written out.
    int productVersionKnown = 1;
    // Registry entries: "root|key|name|view" -> data; a key alone is "root|key||view".
    std::vector<std::pair<std::string, RegistryData>> registry;
    // Copied into every FileVersion answer whatever the path, so file minimums compare against
    // 2.5.0.7.
    std::uint16_t fileVersion[4] = {2, 5, 0, 7};
    // FileVersion's result; with 0 the parts are still filled but the answer says the file has no
    // version.
    int fileHasVersion = 1;
    std::vector<std::string> asked;  // every question, in order
};
// The fakes are plain functions, so they reach the current test's Machine through this pointer; it
// is set in SetUp and cleared in TearDown, and it must not be used outside a test.
Machine* g_machine = nullptr;

// Records the question, then answers 1 only for an exact match of the code as asked.
int Installed(const char* code) {
    g_machine->asked.push_back(std::string("msi ") + code);
    for (const std::string& product : g_machine->products)
        if (product == code) return 1;
    return 0;
}

// Always writes productVersion out; the result alone says whether that text counts as known.
int ProductVersion(const char* code, std::string* version) {
    g_machine->asked.push_back(std::string("version ") + code);
    *version = g_machine->productVersion;
    return g_machine->productVersionKnown;
}

// Builds the question in the same form as Machine::registry keys; a null name becomes empty, so a
// key-alone lookup matches "root|key||view", e.g. root, Software\Vendor, no name and view 0 give
// "<root>|Software\Vendor||0".
int Registry(int root, const char* key, const char* name, int view, RegistryData* data) {
    const std::string question = std::to_string(root) + "|" + key + "|" + (name ? name : "") +
                                 "|" + std::to_string(view);
    g_machine->asked.push_back("reg " + question);
    // The first entry equal to the question wins; data is copied only when the caller passed
    // somewhere to put it.
    for (const auto& entry : g_machine->registry)
        if (entry.first == question) {
            if (data) *data = entry.second;
            return 1;
        }
    return 0;
}

// Records the path asked about; the parts are filled even when fileHasVersion is 0.
int FileVersion(const char* path, std::uint16_t parts[4]) {
    g_machine->asked.push_back(std::string("file ") + path);
    for (int i = 0; i < 4; ++i) parts[i] = g_machine->fileVersion[i];
    return g_machine->fileHasVersion;
}

// String data with its terminating NUL kept in the bytes; the type defaults to 1 and the Path
// values pass 2.
RegistryData String(const std::string& text, unsigned long type = 1) {
    RegistryData data;
    data.type = type;
    data.bytes = text + '\0';
    return data;
}

// Lowest byte first, exactly bytes of them: Number(7, 4, 4) gives the bytes 07 00 00 00.
RegistryData Number(std::uint64_t value, unsigned long type, unsigned bytes) {
    RegistryData data;
    data.type = type;
    for (unsigned i = 0; i < bytes; ++i) data.bytes += char((value >> (8 * i)) & 0xFF);
    return data;
}

// Installs the four fakes in the platform seam for each test; TearDown puts the platform back with
// ResetPlatform.
class DetectionChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_machine = &machine_;
        Platform& p = ThePlatform();
        p.msiProductInstalled = Installed;
        p.msiProductVersion = ProductVersion;
        p.queryRegistry = Registry;
        p.fileVersion = FileVersion;
    }
    void TearDown() override {
        ResetPlatform();
        g_machine = nullptr;
    }
    // Test() of the one check of an entry.
    int Found(const std::string& entry) {
        CheckList list;
        // Even a malformed entry parses to one check; it is that check's Test() that returns 0.
        EXPECT_EQ(ParseCheckList(entry, list, TestCheckFolders()), 1) << entry;
        // -1 tells an empty list apart from a check that answered 0.
        return list.Count() ? list.At(0).Test() : -1;
    }

    Machine machine_;
};

TEST_F(DetectionChecksTest, MsiProductsByStateAndVersion) {
    machine_.products = {kCode};
    const std::string code = kCode;
    std::string lower = code;
    // A lower-case copy of the code, to show the entry is matched whatever its case.
    for (char& c : lower) c = char(std::tolower(c));
    struct Case {
        std::string entry;
        int found;
    } cases[] = {
        {"\\MSI:" + code, 1},
        {"\\msi:" + lower, 1},  // asked in capitals
        {"\\MSI:" + code + ";>=1", 1},
        {"\\MSI:" + code + ";>=1.0.0.0", 1},
        {"\\MSI:" + code + ";>=0.9.65535", 1},
        {"\\MSI:" + code + ";>=1.0.0.1", 0},
        {"\\MSI:" + code + ";>=1.1", 0},
        {"\\MSI:{00000000-0000-0000-0000-000000000000}", 0},
        {"\\MSI:" + code + ";1", 0},  // malformed: never asked
    };
    for (const Case& c : cases) EXPECT_EQ(Found(c.entry), c.found) << c.entry;
    // asked[1] is the question of the second case, the lower-case entry, so it proves the code was
    // sent in capitals; the first case asks nothing but the product.
    EXPECT_EQ(machine_.asked[1], "msi " + code);

    machine_.asked.clear();
    machine_.productVersionKnown = 0;  // no VersionString: no version is at least anything
    EXPECT_EQ(Found("\\MSI:" + code + ";>=0"), 0);
    EXPECT_EQ(Found("\\MSI:" + code), 1);
    // The version is asked only after the product is found and only when the entry has a minimum.
    EXPECT_EQ(machine_.asked, (std::vector<std::string>{"msi " + code, "version " + code,
                                                         "msi " + code}));
    machine_.productVersionKnown = 1;
    machine_.productVersion = "beta";  // a version that is none
    EXPECT_EQ(Found("\\MSI:" + code + ";>=0"), 0);

    // A build number above a part's range counts as 65535: the product is still found.
    machine_.productVersion = "3.1.20240101";
    // 3.1.20240101 reads as 3.1.65535.0, which is at least 3.1.5; it falls short of 3.1.65535.1 by
    // its fourth part.
    EXPECT_EQ(Found("\\MSI:" + code + ";>=3.1.5"), 1);
    EXPECT_EQ(Found("\\MSI:" + code + ";>=3.1.65535.1"), 0);
    EXPECT_EQ(Found("\\MSI:" + code + ";>=3.2"), 0);
}

TEST_F(DetectionChecksTest, RegistryValuesKeysViewsAndMinimums) {
    // The root numbers come from the same constants the check uses, so the stored keys match the
    // questions Registry builds.
    const std::string hklm = std::to_string(kLocalMachine), hkcu = std::to_string(kCurrentUser);
    // Each key ends in the view, 0 for \REG and 1 for \REG64; the entry with no name is the key
    // alone, with empty data.
    machine_.registry = {
        {hklm + "|Software\\Vendor|Version|0", String("2.5.1")},
        {hklm + "|Software\\Vendor|Build|0", String("3.1.20240101.7")},
        {hklm + "|Software\\Vendor|Path|0", String("%ProgramFiles%\\V", 2)},
        {hklm + "|Software\\Vendor|Count|0", Number(7, 4, 4)},
        {hklm + "|Software\\Vendor|Big|0", Number(std::uint64_t(1) << 33, 11, 8)},
        {hklm + "|Software\\Vendor|Blob|0", Number(9, 3, 1)},
        {hklm + "|Software\\Vendor||0", RegistryData()},
        {hklm + "|Software\\Vendor64|Version|1", String("3.0")},
        {hkcu + "|Software\\Vendor|Name|0", String("")},
    };
    struct Case {
        const char* entry;
        int found;
    } cases[] = {
        {"\\REG:HKLM\\Software\\Vendor\\Version", 1},
        {"\\REG:hkey_local_machine\\Software\\Vendor\\Version;>=2.5", 1},
        {"\\REG:HKLM\\Software\\Vendor\\Version;>=2.5.1.0", 1},
        {"\\REG:HKLM\\Software\\Vendor\\Version;>=2.10", 0},
        {"\\REG:HKLM\\Software\\Vendor\\Build;>=3.1.5", 1},  // as 3.1.65535.7
        {"\\REG:HKLM\\Software\\Vendor\\Build;>=3.1.65535.7", 1},
        {"\\REG:HKLM\\Software\\Vendor\\Build;>=3.1.65535.8", 0},
        {"\\REG:HKLM\\Software\\Vendor\\Build;>=3.2", 0},
        {"\\REG:HKLM\\Software\\Vendor\\Count;>=7", 1},
        {"\\REG:HKLM\\Software\\Vendor\\Count;>=7.0.0.1", 0},
        {"\\REG:HKLM\\Software\\Vendor\\Count;>=8", 0},
        {"\\REG:HKLM\\Software\\Vendor\\Big;>=65535.65535", 1},
        {"\\REG:HKLM\\Software\\Vendor\\Blob", 1},
        {"\\REG:HKLM\\Software\\Vendor\\Blob;>=0", 0},
        {"\\REG:HKLM\\Software\\Vendor\\Path;>=0", 0},  // "%ProgramFiles%..." is no version
        {"\\REG:HKLM\\Software\\Vendor\\", 1},
        {"\\REG:HKLM\\Software\\Vendor\\;>=1", 0},
        {"\\REG:HKLM\\Software\\Vendor\\Missing", 0},
        {"\\REG:HKLM\\Software\\Vendor64\\Version", 0},
        {"\\REG64:HKLM\\Software\\Vendor64\\Version;>=3", 1},
        {"\\REG64:HKLM\\Software\\Vendor\\Version", 0},
        {"\\REG:HKCU\\Software\\Vendor\\Name", 1},
        {"\\REG:HKCU\\Software\\Vendor\\Name;>=0", 0},  // an empty string is no version
        {"\\REG:HKLM\\Version", 0},
    };
    // The view is part of the question: Vendor64's Version exists only under view 1, so \REG
    // misses it and \REG64 finds it. Missing parts of a read value count as zeros, so 2.5.1 meets
    // 2.5 and 2.5.1.0. Parts compare as numbers, so 2.10 is above 2.5.1 because 10 > 5. An entry
    // ending in a backslash asks for the key alone, which has no version, so ;>=1 is not met.
    for (const Case& c : cases) EXPECT_EQ(Found(c.entry), c.found) << c.entry;
}

TEST_F(DetectionChecksTest, TargetsExpandLikePaths) {
    // Gives the key text to expand, so the entry only matches the stored key after expansion.
    setenv("DETECTION_TEST_KEY", "Software\\Vendor", 1);
    machine_.registry = {{std::to_string(kLocalMachine) + "|Software\\Vendor|V|1", String("1")}};
    // The expanded key must equal the stored "Software\Vendor" under view 1 for the check to pass.
    EXPECT_EQ(Found("\\REG64:HKLM\\%DETECTION_TEST_KEY%\\V"), 1);
    // $INSDIR$ expands to a folder from TestCheckFolders() that holds no tool.dll, so the check
    // fails before any version is asked.
    EXPECT_EQ(Found("$INSDIR$tool.dll;>=2.5.0.7"), 0);  // no such file here: not asked
    unsetenv("DETECTION_TEST_KEY");
    // No question asked of the fake may have been a file question.
    for (const std::string& question : machine_.asked) EXPECT_EQ(question.find("file "), std::string::npos);
}

TEST_F(DetectionChecksTest, FileVersionsOfExistingFiles) {
    const std::string file = UniqueTempPath("detection-version");
    // The file has to exist on disk, because the version is asked only for an existing file; the
    // fake then answers for any path.
    std::ofstream(file) << "x";
    struct Case {
        std::string entry;
        int hasVersion;
        int found;
    } cases[] = {
        {file + ";>=2.5.0.7", 1, 1}, {file + ";>=2.5", 1, 1},   {file + ";>=2.5.0.8", 1, 0},
        {file + ";>=2.10", 1, 0},    {file + ";>=0", 0, 0},     {file + ";>=1.x", 1, 0},
        {file + ".missing;>=0", 1, 0},
    };
    for (const Case& c : cases) {
        // Set per case, because the fake answers every path the same way.
        machine_.fileHasVersion = c.hasVersion;
        EXPECT_EQ(Found(c.entry), c.found) << c.entry;
    }
    std::remove(file.c_str());
}

std::string ReadAll(const std::string& path) {
    // Read in binary so line ends come back exactly as written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A malformed entry is never found; the loops say why after its line, in either list.
TEST_F(DetectionChecksTest, MalformedEntriesAreLoggedWithTheirReason) {
    const std::string path = UniqueTempPath("detection-log");
    // Removes any leftover file so the log starts empty.
    std::remove(path.c_str());
    {
        // The log object is scoped, so the file is read only after it is gone.
        RunLog log;
        ASSERT_TRUE(log.Open(path.c_str()));
        CheckList paths, space;
        // Four entries: an unreadable product code, a number given without >=, a well-formed
        // registry entry this empty fake registry lacks, and a version minimum of five parts.
        ParseCheckList("\\MSI:{nope}, \\REG:HKLM\\S\\V;5, \\REG:HKLM\\S\\V, tool.dll;>=1.2.3.4.5",
                       paths, TestCheckFolders());
        EXPECT_EQ(RunPathChecks(paths, log), 0);
        ParseCheckList("\\REG:HKQQ\\S\\V", space, TestCheckFolders());
        EXPECT_EQ(RunDiskSpaceChecks(space, log), 0);
    }
    // Each entry's FAILED line comes first and its reason follows with the same index; the
    // well-formed third entry has no reason line, PACKAGE_NOT_INSTALLED closes the path list once,
    // and the disk-space list reports under names of its own.
    EXPECT_EQ(ReadAll(path),
              Logged("CHECK_PATH_FAILED", {"0", "\\MSI:{nope}", "-1"})
              + Logged("CHECK_PATH_MALFORMED", {"0", FilledLine("MALFORMED_PRODUCT_CODE_FORM")})
              + Logged("CHECK_PATH_FAILED", {"1", "\\REG:HKLM\\S\\V;5", "-1"})
              + Logged("CHECK_PATH_MALFORMED", {"1", FilledLine("MALFORMED_NUMBER_AFTER", {"\\REG:"})})
              + Logged("CHECK_PATH_FAILED", {"2", "\\REG:HKLM\\S\\V", "-1"})
              + Logged("CHECK_PATH_FAILED", {"3", "tool.dll;>=1.2.3.4.5", "-1"})
              + Logged("CHECK_PATH_MALFORMED", {"3", FilledLine("MALFORMED_VERSION_PARTS")})
              + Logged("PACKAGE_NOT_INSTALLED")
              + Logged("DISK_SPACE_FAILED", {"0", "\\REG:HKQQ\\S\\V", "-1"})
              + Logged("DISK_SPACE_MALFORMED",
                       {"0", FilledLine("MALFORMED_NO_REGISTRY_ROOT", {"HKQQ"})}));
    std::remove(path.c_str());
}

// A versioned entry that is not found says what the machine has, as read, when it read a
// version there; nothing more when there was nothing, or nothing that is a version.
TEST_F(DetectionChecksTest, AVersionBelowTheMinimumIsLoggedAsRead) {
    const std::string code = kCode, hklm = std::to_string(kLocalMachine);
    const std::string file = UniqueTempPath("detection-below");
    std::ofstream(file) << "x";
    machine_.products = {kCode};
    // Build holds text that starts like a version, Small is a number just at the top of one part,
    // and Forged holds a line break inside its text.
    machine_.registry = {
        {hklm + "|Software\\Vendor|Version|0", String("2.5.1")},
        {hklm + "|Software\\Vendor|Build|0", String("3.1 beta")},
        {hklm + "|Software\\Vendor|Count|0", Number(7, 4, 4)},
        {hklm + "|Software\\Vendor|Big|0", Number(std::uint64_t(1) << 33, 11, 8)},
        {hklm + "|Software\\Vendor|Small|0", Number(65535, 11, 8)},
        {hklm + "|Software\\Vendor|Blob|0", Number(9, 3, 1)},
        {hklm + "|Software\\Vendor|Path|0", String("%ProgramFiles%\\V", 2)},
        {hklm + "|Software\\Vendor|Forged|0", String("1.0\r\nPackage is already installed")},
    };
    struct Case {
        std::string entry;
        std::string productVersion;  // the product's VersionString; "-" when none is known
        std::string found;           // the version line's value; empty: no version line
        std::string minimum;
    } cases[] = {
        {"\\MSI:" + code + ";>=2.4", "2.3.1", "2.3.1", "2.4"},
        {"\\MSI:" + code + ";>=02.4.0.0", "2.3 (build 7)", "2.3 (build 7)", "02.4.0.0"},
        {"\\MSI:" + code + ";>=2", "beta", "", ""},  // no version
        {"\\MSI:" + code + ";>=2", "-", "", ""},     // no VersionString
        {"\\MSI:{00000000-0000-0000-0000-000000000000};>=1", "1.0", "", ""},  // absent
        {"\\REG:HKLM\\Software\\Vendor\\Version;>=2.10", "", "2.5.1", "2.10"},
        {"\\REG:HKLM\\Software\\Vendor\\Build;>=3.2", "", "3.1 beta", "3.2"},
        {"\\REG:HKLM\\Software\\Vendor\\Count;>=7.1", "", "7", "7.1"},
        {"\\REG:HKLM\\Software\\Vendor\\Big;>=65535.65535", "", "", ""},  // found
        {"\\REG:HKLM\\Software\\Vendor\\Small;>=65535.1", "", "65535", "65535.1"},
        {"\\REG:HKLM\\Software\\Vendor\\Blob;>=0", "", "", ""},
        {"\\REG:HKLM\\Software\\Vendor\\Path;>=0", "", "", ""},
        {"\\REG:HKLM\\Software\\Vendor\\Missing;>=1", "", "", ""},
        {"\\REG:HKLM\\Software\\Vendor\\Forged;>=2", "",
         "1.0<CR><LF>Package is already installed", "2"},
        {file + ";>=2.10", "", "2.5.0.7", "2.10"},
        {file + ".missing;>=2.10", "", "", ""},
    };
    // One log path reused by every case.
    const std::string path = UniqueTempPath("detection-below-log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        machine_.productVersion = c.productVersion;
        // "-" in the table stands for a product whose version string is not known.
        machine_.productVersionKnown = c.productVersion != "-";
        // Each case starts a fresh log, so the comparison sees only this case's lines.
        std::remove(path.c_str());
        CheckList list;
        ParseCheckList(c.entry, list, TestCheckFolders());
        int found;
        {
            RunLog log;
            ASSERT_TRUE(log.Open(path.c_str()));
            found = RunPathChecks(list, log);
        }
        // Expected lines: FOUND or FAILED, then VERSION_BELOW only when a version was read and
        // fell short, then PACKAGE_NOT_INSTALLED only when nothing was found.
        std::string expected = found ? Logged("CHECK_PATH_FOUND", {"0", c.entry, "-1"})
                                     : Logged("CHECK_PATH_FAILED", {"0", c.entry, "-1"});
        if (!c.found.empty()) expected += Logged("CHECK_PATH_VERSION_BELOW", {"0", c.found, c.minimum});
        if (!found) expected += Logged("PACKAGE_NOT_INSTALLED");
        EXPECT_EQ(ReadAll(path), expected);
    }
    std::remove(path.c_str());
    std::remove(file.c_str());
}

// What a test leaves for the log is the last test's: a version found below the minimum once
// is not reported after a test that found the entry, nor after one that read nothing.
TEST_F(DetectionChecksTest, TheShortfallIsTheLastTestsOwn) {
    machine_.products = {kCode};
    CheckList list;
    ParseCheckList("\\MSI:" + std::string(kCode) + ";>=2", list, TestCheckFolders());
    // A reference into the list, so every Test() below runs on the same check object.
    DistCheck& check = list.At(0);
    machine_.productVersion = "1.9";
    EXPECT_EQ(check.Test(), 0);
    // A failed test with a version read below the minimum leaves that version for the log.
    ASSERT_NE(check.Shortfall(), nullptr);
    EXPECT_EQ(check.Shortfall()->found, "1.9");
    machine_.productVersion = "2.0";
    EXPECT_EQ(check.Test(), 1);
    // A passing test drops the earlier shortfall.
    EXPECT_EQ(check.Shortfall(), nullptr);
    machine_.productVersion = "1.9";
    EXPECT_EQ(check.Test(), 0);
    machine_.products.clear();
    // With the product gone nothing is read, so the shortfall that the failed test just before
    // left is not kept either.
    EXPECT_EQ(check.Test(), 0);
    EXPECT_EQ(check.Shortfall(), nullptr);
}

}  // namespace
