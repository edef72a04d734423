// The findings of kitcheck: one table of small kits, each with every finding it must produce
// (code, severity, file, line, column) and no other. The notes on categories without a
// section are left out of the comparison except in the kits that are about them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "host/platform.h"
#include "kitcheck/explain.h"
#include "kitcheck/kitmodel.h"
#include "kitcheck/kitsealing.h"
#include "kitcheck/rules.h"
#include "kitfixture.h"
#include "sealfixture.h"
#include "samelist.h"

namespace {

using Code = FindingCode;

// One finding as a table row writes it; line and column are 0 for findings about a whole file or
// the whole kit, such as KC101, KC110 or KC111.
struct Expected {
    Code code;
    Severity severity;
    // Compared with the base name of the finding's path, so a kit file in a subfolder would match
    // by its last name part alone.
    const char* file;  // the file's name in the kit
    // Lines count from 1; leading spaces count in the column, as in "  [windows 98]" whose KC202
    // is at column 3.
    unsigned line;
    // Columns count characters from 1 as the file holds them, a C++ "\\" being one backslash:
    // after "CheckPath=" (10 characters) an entry ";12" starts at column 11, and the next one,
    // after ";12, ", at column 16; after "EnableDebug=" (12) the value starts at column 13.
    unsigned column;
};

// One kit of the table: the files to write into a fresh folder and the exact list of findings it
// must produce.
struct FixtureKit {
    // Printed with the actual findings when the row fails.
    const char* name;
    std::string ini;                                           // SETUP.INI
    // Paths use '/' between folder and file, as in "Setup/Tool.exe"; TempKit::Write creates them.
    std::vector<std::pair<std::string, std::string>> files;   // more files; "x/" is a folder
    // Each becomes a FIFO through MakeFifo, as RuzIreJP.LKP in the "lookup files" kit, which is
    // expected to give KC218.
    std::vector<const char*> fifos;                           // FIFOs in the kit
    // When false, every KC301 finding is dropped from the actual list before comparing, so rows
    // need not list the notes on categories without a section.
    bool categoryNotes;                                       // compare the KC301 notes too
    // An empty list means the kit must give no finding at all, as the "clean" kit does.
    std::vector<Expected> findings;
};

// One-letter names keep each expected finding on one short line of the table.
const Severity E = Severity::Error;
const Severity W = Severity::Warning;
const Severity N = Severity::Note;

// A valid lookup file with the banner's version text.
const char kGermanLookup[] = "46BDA767 0 \"5.00 FT2\" \"5.00 FT2 (deutsch)\"\r\n";
// A French one in code page 1252 ("é" is the byte 0xE9): not UTF-8.
const char kFrenchLookup[] = "46BDA767 0 \"5.00 FT2\" \"5.00 FT2 (fran\xE7\x61is, \xE9\x64ition)\"\r\n";
// A German one saved as UTF-8 ("ü" is C3 BC).
const char kGermanUtf8Lookup[] =
    "; German\r\n0 0 \"Ready\" \"Fertig\"\r\n"
    "46BDA767 0 \"5.00 FT2\" \"5.00 FT2 (f\xC3\xBCr Windows)\"\r\n";

// Follows the FF FE byte-order mark with each input byte and then a zero byte, which gives UTF-16
// little-endian only for ASCII input.
std::string Utf16(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// 1030 characters as a MessageTitle value: the value starts at column 14 after "MessageTitle=" (13
// characters), and KC104 is expected at column 14 + 1023, at the value's 1024th character.
const std::string kLongText(1030, 'x');

// The kit of the seal fixtures, and SETUP.EXE sealed with it.
const char kSealedIni[] = "[Windows 98]\nCommand=C:\\Tools\\a.exe\n";
// A SETUP.EXE sealed over SETUP.INI = kSealedIni and RuzIreDE.LKP = kGermanLookup; a kit that
// holds exactly those texts raises no seal finding, while one that changes, adds or drops a file
// gets a KC111 for each difference.
std::string SealedSetup() {
    return sealtest::BuiltExecutable(sealtest::SealOfTexts(
        "SETUP", {{"SETUP.INI", kSealedIni}, {"RuzIreDE.LKP", kGermanLookup}}));
}
// The sealed SETUP.EXE with one byte of its block changed (at `at`, to `value`).
std::string SetupWithBlockByte(std::size_t at, char value) {
    // A fresh sealed copy per call, so one changed byte never reaches another row.
    std::string exe = SealedSetup();
    // The index is relative to the seal block's start; the table changes its last byte
    // (kSealBlockSize - 1) expecting KC112, and the byte at 16 set to 2 expecting KC219.
    exe[sealtest::kBlockAt + at] = value;
    return exe;
}

// Each row is also read by EveryRuleIsShownByAFixtureKit below, so a new rule needs a row that
// produces it, and the row's severity must be the rule's.
const FixtureKit kKits[] = {
    {"clean",
     "[Control]\n"
     "EnableDebug=No\n"
     "[Windows NT - Privileged]\n"
     "Command=%SystemRoot%\\System32\\msiexec.exe /i Tool.msi /qn\n"
     "CheckPath=$PROGFILES$\\Tool\\tool.exe;1024, $INSDIR$\\DONE.TXT\n"
     "FreeSpace=\\DRIVE_C:;10\n"
     "Visible=No\n"
     "[Windows NT - Non-Privileged]\n"
     "MessageText=Please ask an administrator.\n"
     "[Windows 98]\n"
     "Command=Setup\\Tool.exe /q\n"
     "[Windows 95]\n"
     "Command=setup\\tool /q\n"
     "[Unrecognized]\n"
     "MessageTitle=Tool\n"
     "MessageText=Not supported here.\n",
     {{"Setup/Tool.exe", "MZ"}, {"RuzIreDE.LKP", kGermanLookup}, {"RuzIreFR.LKP", kFrenchLookup}},
     {},
     true,
     {}},
    {"no category section",
     "[Setup]\n"
     "Command=C:\\Tools\\a.exe\n",
     {},
     {},
     true,
     {{Code::KC101, E, "SETUP.INI", 0, 0}}},
    {"categories without a section",
     "[Windows 98]\n"
     "Command=C:\\Tools\\a.exe\n",
     {},
     {},
     true,
     {{Code::KC301, N, "SETUP.INI", 0, 0},
      {Code::KC301, N, "SETUP.INI", 0, 0},
      {Code::KC301, N, "SETUP.INI", 0, 0},
      {Code::KC301, N, "SETUP.INI", 0, 0}}},
    {"sections no machine reads",
     "[Windows NT-Privileged]\n"
     "Command=C:\\Tools\\a.exe\n"
     "[WindowsNT - Privileged]\n"
     "[windows nt - privileged]\n"
     "[Windows 2000]\n"
     "[Windows XP]\n"
     "[Windows ME]\n"
     "[Windows 7]\n"
     "[Notes]\n",
     {},
     {},
     false,
     {{Code::KC102, E, "SETUP.INI", 1, 1},
      {Code::KC102, E, "SETUP.INI", 3, 1},
      {Code::KC103, E, "SETUP.INI", 5, 1},
      {Code::KC103, E, "SETUP.INI", 6, 1},
      {Code::KC103, E, "SETUP.INI", 7, 1},
      {Code::KC103, E, "SETUP.INI", 8, 1}}},
    {"sections and keys given twice",
     "[Windows 98]\n"
     "Command=C:\\Tools\\a.exe\n"
     "command=C:\\Tools\\b.exe\n"
     "Visible=No\n"
     "  [windows 98]\n"
     "Command=C:\\x.exe\n",
     {},
     {},
     false,
     {{Code::KC203, W, "SETUP.INI", 3, 1}, {Code::KC202, W, "SETUP.INI", 5, 3}}},
    {"keys SETUP.EXE never reads",
     "[Control]\n"
     "EnableDebugs=Yes\n"
     "[Windows 98]\n"
     "Comand=C:\\Tools\\a.exe\n"
     "MessageText=Hi\n"
     "Visible\n"
     "; Command=commented out\n",
     {},
     {},
     false,
     {{Code::KC201, W, "SETUP.INI", 2, 1},
      {Code::KC201, W, "SETUP.INI", 4, 1},
      {Code::KC201, W, "SETUP.INI", 6, 1}}},
    {"truth words read the other way",
     "[Control]\n"
     "EnableDebug=Enabled\n"
     "[Windows 98]\n"
     "Command=C:\\Tools\\a.exe\n"
     "Visible=Show\n"
     "[Windows 95]\n"
     "Command=C:\\Tools\\a.exe\n"
     "Visible=Hidden\n",
     {},
     {},
     false,
     {{Code::KC108, E, "SETUP.INI", 2, 13}, {Code::KC108, E, "SETUP.INI", 5, 9}}},
    {"Elevate=No where only the Privileged section launches",
     "[Control]\n"
     "Elevate=No\n"
     "[Windows NT - Privileged]\n"
     "Command=C:\\Tools\\a.exe\n"
     "[Windows NT - Non-Privileged]\n"
     "MessageText=Ask an administrator\n",
     {},
     {},
     false,
     {{Code::KC223, W, "SETUP.INI", 2, 9}}},
    {"the same kit asking for rights, or launching for everyone, is fine",
     "[Control]\n"
     "Elevate=Yes\n"
     "[Windows NT - Privileged]\n"
     "Command=C:\\Tools\\a.exe\n"
     "[Windows NT - Non-Privileged]\n"
     "MessageText=Ask an administrator\n"
     "[Windows 98]\n"
     "Command=C:\\Tools\\a.exe\n",
     {},
     {},
     false,
     {}},
    {"Log and Elevate words that read the other way",
     "[Control]\n"
     "Elevate=Always\n"
     "Log=Enabled\n"
     "[Windows 98]\n"
     "Command=C:\\Tools\\a.exe\n",
     {},
     {},
     false,
     {{Code::KC108, E, "SETUP.INI", 2, 9}, {Code::KC108, E, "SETUP.INI", 3, 5}}},
    {"debugging on, a quoted value and a cut one",
     "[Control]\n"
     "EnableDebug=Yes\n"
     "[Windows 98]\n"
     "MessageText=\"Hello there\"\n"
     "MessageTitle=" + kLongText + "\n",
     {},
     {},
     false,
     {{Code::KC213, W, "SETUP.INI", 2, 13},
      {Code::KC302, N, "SETUP.INI", 4, 13},
      {Code::KC104, E, "SETUP.INI", 5, 14 + 1023}}},
    {"check entries that give nothing or can never be found",
     "[Windows 98]\n"
     "Command=C:\\Tools\\a.exe\n"
     "CheckPath=;12, \\DRIVE_;12,C:\\Tools\\,C:\\*.exe, D:, C:\\a.exe;-5, C:\\b.ini;abc, "
     "C:\\c.ini;99999999999\n",
     {},
     {},
     false,
     {{Code::KC105, E, "SETUP.INI", 3, 11},
      {Code::KC105, E, "SETUP.INI", 3, 16},
      {Code::KC106, E, "SETUP.INI", 3, 27},
      {Code::KC106, E, "SETUP.INI", 3, 37},
      {Code::KC106, E, "SETUP.INI", 3, 47},
      {Code::KC106, E, "SETUP.INI", 3, 51},
      {Code::KC204, W, "SETUP.INI", 3, 73},
      {Code::KC204, W, "SETUP.INI", 3, 87}}},
    {"malformed detection entries, with the place of each fault",
     "[Windows 98]\n"
     "Command=C:\\Tools\\a.exe\n"
     "CheckPath=\\MSI:{bad}, \\REG:HKXX\\S\\V, \\REG64:HKLM\\S\\V;7, C:\\a.dll;>=1.2.3.4.5, "
     "\\REG:HKLM\\%SystemDrive%\\;>=1, C:\\Tools\\;>=1, "
     "\\MSI:{3F1C2B7E-5A94-4D0B-8E62-91C7A4F0D3B8};>=1.0, \\REG:HKLM\\S\\V\n"
     "FreeSpace=\\REG64:HKCU\\S\\V\n",
     {},
     {},
     false,
     {{Code::KC114, E, "SETUP.INI", 3, 20},    // the fifth character of the product code
      {Code::KC114, E, "SETUP.INI", 3, 28},    // the root
      {Code::KC114, E, "SETUP.INI", 3, 54},    // the number after the entry's ';'
      {Code::KC114, E, "SETUP.INI", 3, 76},    // the fifth part of the version
      {Code::KC114, E, "SETUP.INI", 3, 84},    // expanded: the target's start
      {Code::KC106, E, "SETUP.INI", 3, 109},   // the folder path of a versioned entry
      {Code::KC206, W, "SETUP.INI", 4, 11}}},
    {"drive entries and path entries in the other key",
     "[Windows 98]\n"
     "Command=C:\\Tools\\a.exe\n"
     "CheckPath=\\DRIVE_C:;100\n"
     "FreeSpace=C:\\Tools\\a.exe, \\DRIVE_1:;5, \\DRIVE_CD:;5, \\drive_d:;-3, \\DRIVE_%SystemDrive%;5\n",
     {},
     {},
     false,
     {{Code::KC205, W, "SETUP.INI", 3, 11},
      {Code::KC206, W, "SETUP.INI", 4, 11},
      {Code::KC107, E, "SETUP.INI", 4, 27},
      {Code::KC207, W, "SETUP.INI", 4, 40},
      {Code::KC107, E, "SETUP.INI", 4, 54}}},
    {"words that are no macro tokens",
     "[Windows 98]\n"
     "Command=C:\\Tools\\a.exe\n"
     "CheckPath=$ProgFiles$\\a.exe, $insdir$\\b.txt, C:\\$MM/DD/YY+3$.log, $FOO$\\x, "
     "$INSDIR$\\ok.txt, C:\\Logs\\$YYYYMMDD(-1)$.log, \\\\SERVER\\C$\\tool.exe\n",
     {},
     {},
     false,
     {{Code::KC208, W, "SETUP.INI", 3, 11},
      {Code::KC208, W, "SETUP.INI", 3, 30},
      {Code::KC208, W, "SETUP.INI", 3, 49},
      {Code::KC208, W, "SETUP.INI", 3, 67}}},
    {"commands",
     "[Windows NT - Privileged]\n"
     "Command=\"C:\\Program Files\\Tool\\setup.exe\"\n"
     "[Windows NT - Non-Privileged]\n"
     "Command=msiexec.exe /i a.msi\n"
     "[Windows 98]\n"
     "Command=Setup\\missing.exe $INSDIR$\\x\n"
     "[Windows 95]\n"
     "Command=%MYTOOL%\\run.exe\n"
     "[Unrecognized]\n"
     "Command=%ProgramFiles%\\Tool\\x.exe /q\n",
     {{"Setup/other.exe", "MZ"}},
     {},
     false,
     {{Code::KC302, N, "SETUP.INI", 2, 9},
      {Code::KC209, W, "SETUP.INI", 2, 10},
      {Code::KC210, W, "SETUP.INI", 4, 9},
      {Code::KC211, W, "SETUP.INI", 6, 9},
      {Code::KC212, W, "SETUP.INI", 6, 9},
      {Code::KC209, W, "SETUP.INI", 10, 9}}},
    {"a program the kit holds under another letter case",
     "[Windows 98]\n"
     "Command=TOOL /q\n"
     "[Windows 95]\n"
     "Command=d:\\kit\\SETUP\\TOOL.EXE\n",
     {{"setup/tool.exe", "MZ"}, {"Tool.exe", "MZ"}},
     {},
     false,
     {}},
    {"UTF-8 byte-order mark",
     "\xEF\xBB\xBF[Windows 98]\n"
     "Command=C:\\Tools\\a.exe\n",
     {},
     {},
     true,
     {{Code::KC101, E, "SETUP.INI", 0, 0}, {Code::KC214, W, "SETUP.INI", 1, 1}}},
    {"UTF-16",
     Utf16("[Windows 98]\r\nMessageText=Hi\r\n"),
     {},
     {},
     false,
     {{Code::KC214, W, "SETUP.INI", 1, 1}}},
    {"UTF-8 text",
     "[Windows 98]\n"
     "MessageText=Caf\xC3\xA9 ouvert\n",
     {},
     {},
     false,
     {{Code::KC215, W, "SETUP.INI", 2, 16}}},
    // Bytes shaped like UTF-8 that no UTF-8 encoder writes: an overlong "/" (E0 80 AF), a
    // surrogate (ED A0 80) and a code point past U+10FFFF (F4 90 80 80). They are no UTF-8
    // text; the finding is on the first well-formed character.
    {"UTF-8 text after ill-formed sequences",
     "[Windows 98]\n"
     "MessageText=\xE0\x80\xAF \xED\xA0\x80 \xF4\x90\x80\x80\n"
     "MessageTitle=Caf\xC3\xA9\n",
     {},
     {},
     false,
     {{Code::KC215, W, "SETUP.INI", 3, 17}}},
    {"lookup files",
     "[Windows 98]\n"
     "Command=C:\\Tools\\a.exe\n",
     {{"RuzIreDE.LKP", "0 0 \"a\" \"b\"\n1 ; 2 \"c\" \"d\"\n"},
      {"RuzIreFR.LKP/", ""},
      {"ruzirees.lkp", "0 0 \"x\" \"y\"\r\n  0 0 \"x\" \"z\"\r\n"},
      {"RuzIreIT.LKP", "0 0 \"p\" \"q\"\n0 0 \"r\""},
      {"RuzIreRU.LKP", kGermanLookup}},
     {"RuzIreJP.LKP"},
     false,
     {{Code::KC109, E, "RuzIreDE.LKP", 2, 3},
      {Code::KC110, E, "RuzIreFR.LKP", 0, 0},
      {Code::KC216, W, "ruzirees.lkp", 2, 3},
      {Code::KC217, W, "RuzIreIT.LKP", 2, 1},
      {Code::KC218, W, "RuzIreJP.LKP", 0, 0}}},
    {"one probed language alone forces itself; English and Russian files do not count",
     "[Windows 98]\n"
     "Command=C:\\Tools\\a.exe\n",
     {{"RuzIreES.LKP", kGermanLookup}, {"RuzIreEN.LKP", kGermanLookup}, {"RuzIreRU.LKP", kGermanLookup}},
     {},
     false,
     {{Code::KC224, W, "RuzIreES.LKP", 0, 0}}},
    {"a lookup file saved as UTF-8 beside one in its code page",
     "[Windows 98]\n"
     "Command=C:\\Tools\\a.exe\n",
     {{"RuzIreDE.LKP", kGermanUtf8Lookup}, {"RuzIreFR.LKP", kFrenchLookup}},
     {},
     false,
     {{Code::KC225, W, "RuzIreDE.LKP", 3, 1}}},
    {"sealed and unchanged, the lookup file in other letter case",
     kSealedIni,
     {{"SETUP.EXE", SealedSetup()}, {"ruzirede.lkp", kGermanLookup}},
     {},
     false,
     {{Code::KC224, W, "ruzirede.lkp", 0, 0}}},
    {"unsealed", kSealedIni, {{"SETUP.EXE", sealtest::BuiltExecutable()}}, {}, false, {}},
    {"sealed, then changed: every difference",
     std::string(kSealedIni) + "Visible=No\n",
     {{"SETUP.EXE", SealedSetup()}, {"RuzIreFR.LKP", kGermanLookup}, {"RozEzuES.LKP", kGermanLookup}},
     {},
     false,
     {{Code::KC111, E, "SETUP.INI", 0, 0},
      {Code::KC111, E, "RuzIreDE.LKP", 0, 0},
      {Code::KC111, E, "RuzIreFR.LKP", 0, 0},
      {Code::KC111, E, "RozEzuES.LKP", 0, 0},
      {Code::KC224, W, "RuzIreFR.LKP", 0, 0}}},
    {"a damaged seal block",
     kSealedIni,
     {{"SETUP.EXE", SetupWithBlockByte(kSealBlockSize - 1, 1)}, {"RuzIreDE.LKP", kGermanLookup}},
     {},
     false,
     {{Code::KC112, E, "SETUP.EXE", 0, 0}, {Code::KC224, W, "RuzIreDE.LKP", 0, 0}}},
    {"a seal block that stands twice",
     kSealedIni,
     {{"SETUP.EXE", SealedSetup() + SealedSetup().substr(sealtest::kBlockAt, kSealBlockSize)},
      {"RuzIreDE.LKP", kGermanLookup}},
     {},
     false,
     {{Code::KC113, E, "SETUP.EXE", 0, 0}, {Code::KC224, W, "RuzIreDE.LKP", 0, 0}}},
    {"a version text that breaks the log line",
     "[Windows 98]\n"
     "Command=C:\\Tools\\a.exe\n",
     {{"RuzIreDE.LKP",
       "46BDA767 0 \"5.00 FT2\" \"5.00 FT2\\r\\nKit seal broken: SETUP.INI changed content. "
       "Nothing launched\"\r\n"},
      // Line breaks in other texts never reach the log.
      {"RuzIreFR.LKP", "0 0 \"Say\\nhi\" \"Dis\\nbonjour\"\r\n" + std::string(kGermanLookup)}},
     {},
     false,
     {{Code::KC220, W, "RuzIreDE.LKP", 1, 1}}},
    {"copies left by sealings that never ended, of either system's kitcheck",
     kSealedIni,
     {{"SETUP.EXE", sealtest::BuiltExecutable()},
      {".SETUP.EXE.kitcheck-a1B2c3", sealtest::BuiltExecutable()},
      {"~SETUP.EXE.kitcheck-4711-0", sealtest::BuiltExecutable()},
      // Names that only look alike, and a folder.
      {".SETUP.EXE.kitcheck-a1B2c", "x"},
      {"~SETUP.EXE.kitcheck-47x1-0", "x"},
      {"SETUP.EXE.kitcheck-a1B2c3", "x"},
      {"~.kitcheck-1-2", "x"},
      {"~tool.exe.kitcheck-1-2/", ""}},
     {},
     false,
     {{Code::KC226, W, ".SETUP.EXE.kitcheck-a1B2c3", 0, 0},
      {Code::KC226, W, "~SETUP.EXE.kitcheck-4711-0", 0, 0}}},
    {"programs on no fixed drive",
     "[Windows 98]\n"
     "Command=\\Windows\\System32\\msiexec.exe /i a.msi\n"
     "[Windows 95]\n"
     "Command=C:msiexec.exe /i a.msi\n"
     "[Windows NT - Privileged]\n"
     "Command=\\\\SERVER\\share\\tool.exe\n"
     "[Windows NT - Non-Privileged]\n"
     "Command=C:/Tools/a.exe\n",
     {},
     {},
     false,
     {{Code::KC221, W, "SETUP.INI", 2, 9}, {Code::KC221, W, "SETUP.INI", 4, 9}}},
    {"check paths relative to the current folder",
     "[Windows 98]\n"
     "Command=C:\\Tools\\a.exe\n"
     "CheckPath=tool.ini, \\Tool\\x.ini, C:tool.ini, $INSDIR$\\ok.txt, \\\\SERVER\\share\\x, "
     "C:/ok.txt, %ProgramFiles%\\Tool, %TOOLDIR%\\x.ini, tool.dll;>=1.2\n"
     "FreeSpace=\\DRIVE_C:;10, data\\x;5\n",
     {},
     {},
     false,
     {{Code::KC222, W, "SETUP.INI", 3, 11},
      {Code::KC222, W, "SETUP.INI", 3, 21},
      {Code::KC222, W, "SETUP.INI", 3, 34},
      {Code::KC222, W, "SETUP.INI", 3, 130},
      {Code::KC206, W, "SETUP.INI", 4, 25},
      {Code::KC222, W, "SETUP.INI", 4, 25}}},
    {"a seal of a later version",
     kSealedIni,
     {{"SETUP.EXE", SetupWithBlockByte(16, 2)}, {"RuzIreDE.LKP", kGermanLookup}},
     {},
     false,
     {{Code::KC219, W, "SETUP.EXE", 0, 0}, {Code::KC224, W, "RuzIreDE.LKP", 0, 0}}},
};

// Code text, severity text, file base name, line and column; a tuple so std::sort orders rows
// field by field and two lists compare element by element.
typedef std::tuple<std::string, std::string, std::string, unsigned, unsigned> Row;

// The text after the last '/'; when there is none, rfind gives npos, npos + 1 wraps to 0, and the
// whole path is returned.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// One test per row of kKits; ResetPlatform runs after each row, also after a failed one.
class KitFindings : public ::testing::TestWithParam<FixtureKit> {
protected:
    void TearDown() override { ResetPlatform(); }
};

// Builds the row's kit on disk, runs every lint over it and compares the findings with the row,
// ignoring their order.
TEST_P(KitFindings, EachKitGivesExactlyItsFindings) {
    const FixtureKit& fixture = GetParam();
    TempKit folder;
    // A fresh folder per row, so no file of one kit is seen by another.
    folder.Write("SETUP.INI", fixture.ini);
    for (const auto& file : fixture.files) folder.Write(file.first, file.second);
    for (const char* fifo : fixture.fifos) folder.MakeFifo(fifo);

    KitOptions options;
    options.path = folder.Folder();
    // Zeroed first so every other field of the tm is 0; tm_year counts years from 1900 and tm_mon
    // counts months from 0, and the fixed date keeps any finding that depends on the date the same
    // on every run.
    options.date = std::tm{};
    options.date.tm_year = 107;
    options.date.tm_mon = 7;
    options.date.tm_mday = 21;
    options.dateGiven = true;
    Kit kit;
    std::string error;
    // A kit that fails to load ends this row at once; comparing findings of a kit never read would
    // only add noise.
    ASSERT_TRUE(LoadKit(options, kit, error)) << error;
    // LintKit starts the list from the kit and its explanation; the leftover and seal lints then
    // add to the same list, and ExamineKitSeal's result is what the seal lint judges.
    FindingList findings = LintKit(kit, ExplainKit(kit));
    LintSealLeftovers(kit, findings);
    LintKitSeal(kit, ExamineKitSeal(kit), findings);

    std::vector<Row> actual, expected;
    std::string messages;
    for (const Finding& finding : findings.All()) {
        // KC301 notes are skipped only when the row does not compare them, so they are missing
        // from both the comparison and the printed messages.
        if (finding.code == Code::KC301 && !fixture.categoryNotes) continue;
        actual.emplace_back(CodeText(finding.code), SeverityText(finding.severity),
                            BaseName(finding.file), finding.line, finding.column);
        // Every finding kept, with its line, column and message, is printed when the comparison
        // fails, showing what the kit really gave.
        messages += std::string(CodeText(finding.code)) + " " + std::to_string(finding.line) + ":" +
                    std::to_string(finding.column) + " " + finding.message + "\n";
    }
    for (const Expected& finding : fixture.findings)
        expected.emplace_back(CodeText(finding.code), SeverityText(finding.severity), finding.file,
                              finding.line, finding.column);
    // Sorting both lists makes the rows' order free while keeping duplicates: the "categories
    // without a section" kit must give KC301 at 0,0 exactly four times.
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_SAME_LIST(expected, actual) << fixture.name << "\n" << messages;
}

// Runs EachKitGivesExactlyItsFindings once for each entry of kKits.
INSTANTIATE_TEST_SUITE_P(Table, KitFindings, ::testing::ValuesIn(kKits), RowName());

// Every rule of the table is produced by some kit above: a rule no kit shows is untested. The
// severities the kits expect are the table's.
TEST(KitFindingRules, EveryRuleIsShownByAFixtureKit) {
    // One flag per rule, indexed by the finding code's enum value; this relies on code i being the
    // rule kFindingRules[i].
    std::vector<bool> shown(kFindingRuleCount);
    for (const FixtureKit& kit : kKits)
        for (const Expected& finding : kit.findings) {
            shown[static_cast<std::size_t>(finding.code)] = true;
            // A row that expects another severity than the rule table gives fails here even if its
            // kit test passes.
            EXPECT_EQ(finding.severity, RuleOf(finding.code).severity)
                << kit.name << ": " << CodeText(finding.code);
        }
    // A rule that no row expects is reported by its code, so adding a rule without a kit showing
    // it fails this test.
    for (std::size_t i = 0; i < kFindingRuleCount; ++i)
        EXPECT_TRUE(shown[i]) << kFindingRules[i].code;
}

}  // namespace
