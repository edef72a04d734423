// The entry parser and the version reading, each as a table: what every kind of entry gives
// (kind, log text, target, number, minimum, fault and its place), and how versions read and
// compare.
#include "launch/checkentry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using K = CheckEntryKind;

// One row of the parse table: text is what the log shows, target what the check looks at, number
// -1 when the entry carries none, and faultAt the index into entry where the fault is placed; rows
// with givesCheck false are checked for that alone.
struct EntryCase {
    const char* entry;      // stripped, as the list parser hands it over
    bool givesCheck;
    K kind;
    const char* text;
    const char* target;
    int number;
    const char* minimum;    // "a.b.c.d" when read, "" when none
    const char* faultStart; // the start of the fault's reason, "" when none
    std::size_t faultAt;
};

std::string MinimumText(const CheckEntrySyntax& syntax) {
    if (!syntax.hasMinimum) return "";
    const std::uint32_t* p = syntax.minimum.parts;
    return std::to_string(p[0]) + "." + std::to_string(p[1]) + "." + std::to_string(p[2]) + "." +
           std::to_string(p[3]);
}

// A braced GUID in capitals, the form ParseProductCode leaves a valid code in.
const char kCode[] = "{3F1C2B7E-5A94-4D0B-8E62-91C7A4F0D3B8}";

// Path rows: a number after the semicolon that does not read, or a comparison like >5, gives 0,
// while no number at all gives -1, and an empty path gives no check. A path with ;>= becomes
// FileVersion with the whole entry as its text. Fault places count from the entry's start: in
// tool.dll;>= the version would start at 11, in tool.dll;>=1.2.3.4.5 the fifth part is at 19, and
// in \MSI:;>=1 the missing code is at 5 while its minimum is still read.
const EntryCase kEntries[] = {
    // The old kinds read as they always have.
    {"C:\\Tools\\tool.exe", true, K::Path, "C:\\Tools\\tool.exe", "C:\\Tools\\tool.exe", -1, "", "", 0},
    {"tool.ini;512", true, K::Path, "tool.ini", "tool.ini", 512, "", "", 0},
    {"tool.ini;abc", true, K::Path, "tool.ini", "tool.ini", 0, "", "", 0},
    {"tool.ini;", true, K::Path, "tool.ini", "tool.ini", -1, "", "", 0},
    {"tool.ini ;7", true, K::Path, "tool.ini ", "tool.ini ", 7, "", "", 0},
    {"tool.ini;>5", true, K::Path, "tool.ini", "tool.ini", 0, "", "", 0},
    {"tool.ini; >=5", true, K::Path, "tool.ini", "tool.ini", 0, "", "", 0},
    {";12", false, K::Path, "", "", -1, "", "", 0},
    {"\\DRIVE_C:;50", true, K::DiskSpace, "C:", "C:", 50, "", "", 0},
    {"\\drive_d:;>=5", true, K::DiskSpace, "d:", "d:", 0, "", "", 0},
    {"\\DRIVE_;12", false, K::Path, "", "", -1, "", "", 0},
    {"\\REGX:HKLM\\A\\B", true, K::Path, "\\REGX:HKLM\\A\\B", "\\REGX:HKLM\\A\\B", -1, "", "", 0},
    {"x\\MSI:{1}", true, K::Path, "x\\MSI:{1}", "x\\MSI:{1}", -1, "", "", 0},
    // Versioned paths: shown as written, number -1.
    {"tool.dll;>=1.2", true, K::FileVersion, "tool.dll;>=1.2", "tool.dll", -1, "1.2.0.0", "", 0},
    {"$INSDIR$\\a b.dll;>=65535.0.0.65535", true, K::FileVersion, "$INSDIR$\\a b.dll;>=65535.0.0.65535",
     "$INSDIR$\\a b.dll", -1, "65535.0.0.65535", "", 0},
    {"tool.dll;>=", true, K::FileVersion, "tool.dll;>=", "tool.dll", -1, "", "no version", 11},
    {"tool.dll;>=1.2.3.4.5", true, K::FileVersion, "tool.dll;>=1.2.3.4.5", "tool.dll", -1, "",
     "a version has at most four parts", 19},
    {"tool.dll;>=1..2", true, K::FileVersion, "tool.dll;>=1..2", "tool.dll", -1, "",
     "a version is written", 13},
    {"tool.dll;>=1.65536", true, K::FileVersion, "tool.dll;>=1.65536", "tool.dll", -1, "",
     "version part 65536 is above 65535", 13},
    {"tool.dll;>= 1", true, K::FileVersion, "tool.dll;>= 1", "tool.dll", -1, "",
     "a version is written", 11},
    {"tool.dll;>=1.", true, K::FileVersion, "tool.dll;>=1.", "tool.dll", -1, "",
     "a version is written", 13},
    {"tool.dll;>=-1", true, K::FileVersion, "tool.dll;>=-1", "tool.dll", -1, "",
     "a version is written", 11},
    // Detection prefixes in any letter case.
    {"\\MSI:{x}", true, K::MsiProduct, "\\MSI:{x}", "{x}", -1, "", "", 0},
    {"\\msi:%CODE%;>=1.0", true, K::MsiProduct, "\\msi:%CODE%;>=1.0", "%CODE%", -1, "1.0.0.0", "", 0},
    {"\\MSI:{x};", true, K::MsiProduct, "\\MSI:{x}", "{x}", -1, "", "", 0},
    {"\\MSI:{x};5", true, K::MsiProduct, "\\MSI:{x};5", "{x}", -1, "",
     "a number after \\MSI: is not read", 9},
    {"\\MSI:", true, K::MsiProduct, "\\MSI:", "", -1, "", "no product code", 5},
    {"\\MSI:;>=1", true, K::MsiProduct, "\\MSI:;>=1", "", -1, "1.0.0.0", "no product code", 5},
    {"\\REG:HKLM\\Software\\V", true, K::Registry, "\\REG:HKLM\\Software\\V", "HKLM\\Software\\V",
     -1, "", "", 0},
    {"\\Reg:HKCU\\Software\\;>=2", true, K::Registry, "\\Reg:HKCU\\Software\\;>=2",
     "HKCU\\Software\\", -1, "2.0.0.0", "", 0},
    {"\\REG64:HKLM\\S\\V;>=3.1", true, K::Registry64, "\\REG64:HKLM\\S\\V;>=3.1", "HKLM\\S\\V", -1,
     "3.1.0.0", "", 0},
    {"\\reg64:HKLM\\S\\V;abc", true, K::Registry64, "\\reg64:HKLM\\S\\V;abc", "HKLM\\S\\V", -1, "",
     "a number after \\REG64: is not read", 16},
    {"\\REG:", true, K::Registry, "\\REG:", "", -1, "", "no registry path", 5},
    {"\\REG64:;>=x", true, K::Registry64, "\\REG64:;>=x", "", -1, "", "a version is written", 10},
};

TEST(CheckEntryTest, EveryKindOfEntryReadsAsTheTableSays) {
    for (const EntryCase& c : kEntries) {
        SCOPED_TRACE(c.entry);
        const CheckEntrySyntax syntax = ParseCheckEntry(c.entry);
        EXPECT_EQ(syntax.givesCheck, c.givesCheck);
        if (!c.givesCheck) continue;
        // The enum class is compared as int so that a failure prints plain numbers.
        EXPECT_EQ(int(syntax.kind), int(c.kind));
        EXPECT_EQ(syntax.text, c.text);
        EXPECT_EQ(syntax.target, c.target);
        EXPECT_EQ(syntax.number, c.number);
        EXPECT_EQ(MinimumText(syntax), c.minimum);
        // Only the start of the reason is fixed, so the wording after it can change; an empty
        // faultStart matches any fault here, so the next line checks that empty goes with empty.
        EXPECT_EQ(syntax.fault.compare(0, std::string(c.faultStart).size(), c.faultStart), 0)
            << syntax.fault;
        EXPECT_EQ(syntax.fault.empty(), std::string(c.faultStart).empty()) << syntax.fault;
        EXPECT_EQ(syntax.faultAt, c.faultAt);
    }
}

TEST(CheckEntryTest, KindsHaveTheirPrefixesAndReportNames) {
    EXPECT_STREQ(CheckEntryPrefix(K::MsiProduct), "\\MSI:");
    EXPECT_STREQ(CheckEntryPrefix(K::Registry64), "\\REG64:");
    // Plain paths have no prefix, so theirs is the empty string.
    EXPECT_STREQ(CheckEntryPrefix(K::Path), "");
    EXPECT_STREQ(CheckEntryKindName(K::DiskSpace), "drive");
    EXPECT_STREQ(CheckEntryKindName(K::FileVersion), "file_version");
}

// One text read both ways: minimumOk tells whether ParseMinimumVersion accepts it, foundOk whether
// ReadFoundVersion does, and found is the version the latter gives.
struct VersionCase {
    const char* text;
    bool minimumOk;  // as a kit's minimum
    bool foundOk;    // as a version found on the machine
    CheckVersion found;
};

TEST(CheckVersionTest, MinimumsAreStrictAndFoundVersionsLenient) {
    const VersionCase cases[] = {
        {"1", true, true, {{1, 0, 0, 0}}},
        {"1.2.3.4", true, true, {{1, 2, 3, 4}}},
        {"010.002", true, true, {{10, 2, 0, 0}}},
        {"65535.65535.65535.65535", true, true, {{65535, 65535, 65535, 65535}}},
        {"65536", false, true, {{65535, 0, 0, 0}}},
        // A build number above the range counts as 65535, and the parts after it are read.
        {"3.1.20240101", false, true, {{3, 1, 65535, 0}}},
        {"99999999999999999999.2 beta", false, true, {{65535, 2, 0, 0}}},
        {"1.70000.2.80000.9", false, true, {{1, 65535, 2, 65535}}},
        {"1.2.3.4.5", false, true, {{1, 2, 3, 4}}},
        {"2.0 beta", false, true, {{2, 0, 0, 0}}},
        {"2.0.", false, true, {{2, 0, 0, 0}}},
        {"10.0.19041.1", true, true, {{10, 0, 19041, 1}}},
        {"v2", false, false, {}},
        {"", false, false, {}},
        {".1", false, false, {}},
        {" 1", false, false, {}},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.text);
        CheckVersion version;
        std::size_t at = 0;
        // ParseMinimumVersion returns its fault, empty when the text is accepted; the version it
        // writes is overwritten by ReadFoundVersion, which returns nonzero on success, so only the
        // found reading is compared.
        EXPECT_EQ(ParseMinimumVersion(c.text, version, at).empty(), c.minimumOk);
        EXPECT_EQ(ReadFoundVersion(c.text, version) != 0, c.foundOk);
        if (c.foundOk) {
            EXPECT_EQ(CompareVersions(version, c.found), 0);
        }
    }
}

// CompareVersions gives -1, 0 or 1 part by part from the first, so 1.10 is above 1.9, and swapping
// the sides must flip the sign.
TEST(CheckVersionTest, ComparisonIsPartByPartAsNumbers) {
    struct Case {
        CheckVersion a, b;
        int order;
    } cases[] = {
        {{{1, 0, 0, 0}}, {{1, 0, 0, 0}}, 0},
        {{{1, 10, 0, 0}}, {{1, 9, 0, 0}}, 1},  // not compared as text
        {{{1, 2, 0, 0}}, {{1, 2, 0, 1}}, -1},
        {{{2, 0, 0, 0}}, {{1, 65535, 65535, 65535}}, 1},
        {{{0, 0, 0, 1}}, {{0, 0, 0, 0}}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order);
        EXPECT_EQ(CompareVersions(c.b, c.a), -c.order);
    }
}

TEST(CheckVersionTest, ANumberStandsForTheFirstPart) {
    struct Case {
        std::uint64_t number;
        CheckVersion minimum;
        bool atLeast;
    } cases[] = {
        {5, {{5, 0, 0, 0}}, true},   {5, {{4, 9, 0, 0}}, true},  {5, {{5, 1, 0, 0}}, false},
        {5, {{5, 0, 0, 1}}, false},  {4, {{5, 0, 0, 0}}, false}, {0, {{0, 0, 0, 0}}, true},
        {70000, {{65535, 65535, 0, 0}}, true},  // a number may exceed a part's range
        {std::uint64_t(1) << 40, {{65535, 0, 0, 0}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberAtLeast(c.number, c.minimum), c.atLeast) << c.number;
}

// Roots read in short or long form in any case; the name after the last backslash is the value,
// and a trailing backslash makes the target key only with an empty value. So HKLM\Version has a
// value but no key, its fault at 5. An unknown root is faulted at 0, an empty name at the place of
// its second backslash, as at 7 in HKLM\A\\B.
TEST(RegistryTargetTest, RootsKeysAndValues) {
    struct Case {
        const char* text;
        const char* faultStart;
        int root;
        const char* key;
        const char* value;
        bool keyOnly;
        std::size_t at;
    } cases[] = {
        {"HKLM\\Software\\Vendor\\Version", "", kLocalMachine, "Software\\Vendor", "Version", false, 0},
        {"hkey_local_machine\\Software\\", "", kLocalMachine, "Software", "", true, 0},
        {"HKCU\\A\\B C\\", "", kCurrentUser, "A\\B C", "", true, 0},
        {"Hkey_Current_User\\A\\V", "", kCurrentUser, "A", "V", false, 0},
        {"HKCR\\.txt\\Content Type", "", kClassesRoot, ".txt", "Content Type", false, 0},
        {"HKEY_CLASSES_ROOT\\CLSID\\", "", kClassesRoot, "CLSID", "", true, 0},
        {"HKU\\.DEFAULT\\V", "", kUsers, ".DEFAULT", "V", false, 0},
        {"HKEY_USERS\\S\\", "", kUsers, "S", "", true, 0},
        {"HKLM", "no key after the root", 0, "", "", false, 4},
        {"HKLM\\", "no key after the root", 0, "", "", false, 5},
        {"HKLM\\Version", "no key before value Version", 0, "", "", false, 5},
        {"HKXX\\A\\B", "'HKXX' is no registry root", 0, "", "", false, 0},
        {"HKLMX\\A\\B", "'HKLMX' is no registry root", 0, "", "", false, 0},
        {"\\A\\B", "'' is no registry root", 0, "", "", false, 0},
        {"HKLM\\\\A\\B", "an empty name between backslashes", 0, "", "", false, 5},
        {"HKLM\\A\\\\B", "an empty name between backslashes", 0, "", "", false, 7},
        {"HKLM\\A\\\\", "an empty name between backslashes", 0, "", "", false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RegistryTarget target;
        // at starts at 99 so that each case shows it is written, with 0 on success.
        std::size_t at = 99;
        const std::string fault = ParseRegistryTarget(c.text, target, at);
        EXPECT_EQ(fault.compare(0, std::string(c.faultStart).size(), c.faultStart), 0) << fault;
        EXPECT_EQ(fault.empty(), std::string(c.faultStart).empty()) << fault;
        EXPECT_EQ(at, c.at);
        if (!fault.empty()) continue;
        EXPECT_EQ(target.root, c.root);
        EXPECT_EQ(target.key, c.key);
        EXPECT_EQ(target.valueName, c.value);
        EXPECT_EQ(target.keyOnly, c.keyOnly);
    }
}

// Only a brace, 8, 4, 4, 4 and 12 hex digits split by hyphens and a closing brace is accepted, in
// either case; at marks the first character that breaks the shape: 36 where a digit is missing
// before the brace, 38 for text after it, 9 for a wrong separator, 0 with no opening brace.
TEST(ProductCodeTest, OnlyTheBracedGuidShapeIsAProductCode) {
    struct Case {
        const char* text;
        bool ok;
        std::size_t at;
    } cases[] = {
        {kCode, true, 0},
        {"{3f1c2b7e-5a94-4d0b-8e62-91c7a4f0d3b8}", true, 0},
        {"3F1C2B7E-5A94-4D0B-8E62-91C7A4F0D3B8", false, 0},
        {"{3F1C2B7E-5A94-4D0B-8E62-91C7A4F0D3B}", false, 36},
        {"{3F1C2B7E-5A94-4D0B-8E62-91C7A4F0D3B8}x", false, 38},
        {"{3F1C2B7E-5A94-4D0B-8E62-91C7A4F0D3G8}", false, 35},
        {"{3F1C2B7E_5A94-4D0B-8E62-91C7A4F0D3B8}", false, 9},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A copy, since ParseProductCode may rewrite the text it is given.
        std::string text = c.text;
        std::size_t at = 99;
        EXPECT_EQ(ParseProductCode(text, at).empty(), c.ok);
        EXPECT_EQ(at, c.at);
        if (c.ok) {
            EXPECT_EQ(text, kCode);  // in capitals, as Windows Installer keeps it
        }
    }
}

}  // namespace
