// kitcheck from its arguments to its exit status: the options, every exit status (a clean kit,
// an error, a warning with and without --strict, usage errors, a missing kit, an INI file that
// cannot be read: missing, a folder, a FIFO, a device, unreadable, too large), bad input that
// must end in a finding or a message and never in a hang, and the text report's form.
#include "kitcheck/kitcheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/platform.h"
#include "kitcheck/kitoptions.h"
#include "kitfixture.h"
#include "sealfixture.h"

namespace {

struct StatusCase {
    const char* name;
    std::string ini;         // SETUP.INI's bytes; unused where setUp makes it otherwise
    std::vector<std::string> arguments;  // "KIT" stands for the kit folder
    int status;
    const char* inErr;       // a part of the message on the error stream ("" for none)
};

const StatusCase kStatusCases[] = {
    {"clean kit", kCleanIni, {"KIT"}, kKitClean, ""},
    {"clean kit, strict", kCleanIni, {"--strict", "KIT"}, kKitClean, ""},
    {"a warning only", std::string(kCleanIni) + "[Control]\nEnableDebug=1\n", {"KIT"}, kKitClean,
     ""},
    {"a warning with --strict", std::string(kCleanIni) + "[Control]\nEnableDebug=1\n",
     {"KIT", "--strict"}, kKitFaulty, ""},
    {"an error", "[Windows 98]\nCommand=C:\\a.exe\nVisible=Show\n", {"KIT"}, kKitFaulty, ""},
    {"a note only", "[Windows 98]\nCommand=C:\\a.exe\n", {"--strict", "KIT"}, kKitClean, ""},
    {"no kit given", kCleanIni, {}, kKitUnusable, "no kit given"},
    {"two kits", kCleanIni, {"KIT", "KIT"}, kKitUnusable, "one kit at a time"},
    {"unknown option", kCleanIni, {"--colour", "KIT"}, kKitUnusable, "unknown option --colour"},
    {"bad date", kCleanIni, {"--date", "2007-02-30T10:00", "KIT"}, kKitUnusable, "--date"},
    {"bad format", kCleanIni, {"--format=xml", "KIT"}, kKitUnusable, "--format"},
    {"value missing", kCleanIni, {"KIT", "--env"}, kKitUnusable, "--env wants a value"},
    {"missing kit", kCleanIni, {"KIT/no-such-kit"}, kKitUnusable, "no kit at"},
    {"no INI in the kit", kCleanIni, {"--exe", "INSTALL.EXE", "KIT"}, kKitUnusable,
     "has no INSTALL.INI"},
    {"an INI of another utility", kCleanIni, {"--exe", "INSTALL.EXE", "KIT/SETUP.INI"},
     kKitUnusable, "INSTALL.EXE reads INSTALL.INI, not SETUP.INI"},
    {"a device as the kit", kCleanIni, {"/dev/null"}, kKitUnusable,
     "neither a kit folder nor an INI file"},
    {"help", kCleanIni, {"--help"}, kKitClean, ""},
    {"version", kCleanIni, {"--version"}, kKitClean, ""},
    {"version takes no value", kCleanIni, {"--version=2", "KIT"}, kKitUnusable, "--version takes no value"},
};

class ExitStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ExitStatus, EachOutcomeHasItsStatus) {
    const StatusCase& test = GetParam();
    TempKit kit;
    kit.Write("SETUP.INI", test.ini);
    std::vector<std::string> arguments;
    for (std::string argument : test.arguments) {
        if (argument.compare(0, 3, "KIT") == 0) argument = kit.Folder() + argument.substr(3);
        arguments.push_back(argument);
    }
    const KitRun run = Kitcheck(arguments);
    EXPECT_EQ(run.status, test.status) << test.name << "\n" << run.err << run.out;
    EXPECT_NE(run.err.find(test.inErr), std::string::npos) << test.name << ": " << run.err;
    if (test.status == kKitUnusable) {
        EXPECT_EQ(run.out, "") << test.name;
    } else {
        EXPECT_EQ(run.err, "") << test.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ExitStatus, ::testing::ValuesIn(kStatusCases), RowName());

TEST(Options, VersionNeedsNoKit) {
    const KitRun run = Kitcheck({"--version"});
    EXPECT_EQ(run.out, std::string("kitcheck ") + kKitcheckVersion + "\n");
}

// An INI file that cannot be read ends the check with status 2 and says why; a FIFO is never
// opened for a read that could block.
TEST(ExitStatusUnreadable, IniFilesThatCannotBeReadEndWithStatusTwo) {
    struct Case {
        const char* name;
        void (*make)(const TempKit& kit);
        const char* reason;
    };
    const Case cases[] = {
        {"missing", [](const TempKit&) {}, "has no SETUP.INI"},
        {"a folder", [](const TempKit& kit) { kit.Write("SETUP.INI/", ""); }, "not a regular file"},
        {"a FIFO", [](const TempKit& kit) { kit.MakeFifo("SETUP.INI"); }, "not a regular file"},
        {"a device",
         [](const TempKit& kit) { ASSERT_EQ(symlink("/dev/zero", kit.Path("SETUP.INI").c_str()), 0); },
         "not a regular file"},
        // A regular file whose reading fails (the tests run as root, who may open any file,
        // so the failure comes from the file itself).
        {"unreadable",
         [](const TempKit& kit) {
             ASSERT_EQ(symlink("/proc/self/mem", kit.Path("SETUP.INI").c_str()), 0);
         },
         "cannot be read"},
        {"100 MB",
         [](const TempKit& kit) {
             kit.Write("SETUP.INI", "[Windows 98]\n");
             ASSERT_EQ(truncate(kit.Path("SETUP.INI").c_str(), 100L << 20), 0);
         },
         "too large"},
    };
    for (const Case& test : cases) {
        TempKit kit;
        test.make(kit);
        const KitRun run = Kitcheck({kit.Folder()});
        EXPECT_EQ(run.status, kKitUnusable) << test.name;
        EXPECT_NE(run.err.find(test.reason), std::string::npos) << test.name << ": " << run.err;
        EXPECT_EQ(run.out, "") << test.name;
    }
}

// Bytes that are no INI text are read as Windows reads them and reported, not crashed on.
TEST(BadInput, ABinaryFileAsIniAndAsLookupFileGivesFindings) {
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary += char((i * 7919 + 13) % 256);
    TempKit kit;
    kit.Write("SETUP.INI", binary + "\n[Windows 98]\nCommand=C:\\a.exe\n" + binary);
    kit.Write("RuzIreDE.LKP", binary);
    for (const char* format : {"text", "json", "sarif"}) {
        const KitRun run = Kitcheck({"--format", format, kit.Folder()});
        EXPECT_EQ(run.status, kKitFaulty) << format;
        EXPECT_NE(run.out.find("KC109"), std::string::npos) << format;  // the lookup file
    }
}

TEST(TextReport, FindingsComeOneALineInTheFormEditorsRead) {
    TempKit kit;
    kit.Write("SETUP.INI",
              "[Windows 98]\r\n"
              "Command=C:\\Tools\\a.exe\r\n"
              "Visible=Show\r\n"
              "MessageText=Bell\x07here\r\n"
              "CheckPath=;7\r\n");
    const std::string ini = kit.Folder() + "/SETUP.INI";
    const KitRun run = Kitcheck({"--date", "2007-08-21T14:05", kit.Folder()});
    EXPECT_EQ(run.status, kKitFaulty);
    std::istringstream lines(run.out);
    std::vector<std::string> findings;
    for (std::string line; std::getline(lines, line) && line.find(" errors, ") == std::string::npos;)
        findings.push_back(line);
    const std::vector<std::string> expected = {
        ini + ":3:9: error: Visible=Show reads as false: only values that begin with 1, Y, TRUE "
              "or ON are true [KC108]",
        ini + ":5:11: error: entry ';7' of CheckPath gives no check [KC105]",
    };
    std::vector<std::string> withoutNotes;
    for (const std::string& line : findings)
        if (line.find("[KC301]") == std::string::npos) withoutNotes.push_back(line);
    EXPECT_EQ(withoutNotes, expected) << run.out;
    EXPECT_NE(run.out.find("2 errors, 0 warnings, 4 notes\n"), std::string::npos) << run.out;
    // The explanation: the section, the title shown by default, a control character escaped.
    EXPECT_NE(run.out.find("Windows 98  (section at line 1)"), std::string::npos);
    EXPECT_NE(run.out.find("title 'Orvanex - SETUP.EXE', text 'Bell\\x07here'"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("date 2007-08-21T14:05"), std::string::npos);
    EXPECT_EQ(run.out.find('\x07'), std::string::npos);
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);  // no colour unless asked for

    const KitRun coloured = Kitcheck({kit.Folder()}, true);
    EXPECT_NE(coloured.out.find("\x1b[1;31merror\x1b[0m: Visible=Show"), std::string::npos);
}

// Every line of the text report is one line that shows what it holds: a kit folder named with
// a line feed, an escape sequence and a right-to-left override forges no finding, sends no
// terminal code and turns no text around; nor do the kit's own texts in UTF-8 (code page
// 65001), nor the options' values.
TEST(TextReport, PathsAndTextsCannotForgeLinesOrSendControls) {
    TempKit root;
    const std::string folder =
        "kit\nfake.INI:9:9: error: forged finding [KC101]\x1b[2J\xE2\x80\xAE" "exe.txt";
    root.Write(folder + "/SETUP.INI",
               "[Windows 98]\r\n"
               "Command=C:\\Tools\\a.exe\r\n"
               "Visible=Show\r\n"
               "MessageText=Run \xE2\x80\xAE" "exe.txt \xC2\x9B" "2J now\r\n");
    const std::string kit = root.Path(folder);
    const std::string shown =
        root.Folder() + "/kit\\nfake.INI:9:9: error: forged finding [KC101]\\x1B[2J\\u202Eexe.txt";
    for (const char* format : {"text", "json", "sarif"}) {
        const KitRun run = Kitcheck({"--codepage", "65001", "--format", format, "--insdir",
                                     "E:\\K\x1b[31m", "--env", "NOTE=a\rb", kit});
        EXPECT_EQ(run.status, kKitFaulty) << format << run.err;
        for (const char* raw : {"\x1b", "\r", "\xE2\x80\xAE", "\xC2\x9B"})
            EXPECT_EQ(run.out.find(raw), std::string::npos) << format << " " << run.out;
        EXPECT_EQ(run.out.find("\nfake.INI"), std::string::npos) << format;
        if (std::string(format) != "text") continue;
        EXPECT_NE(run.out.find(shown + "/SETUP.INI:3:9: error: Visible=Show"), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("\nKit " + shown + ", INI " + shown + "/SETUP.INI, utility "
                               "SETUP.EXE\n"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("$INSDIR$ E:\\K\\x1B[31m,"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(" NOTE=a\\rb\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("text 'Run \\u202Eexe.txt \\u009B2J now'"), std::string::npos)
            << run.out;
    }
}

// The two lookup file traps in words a kit author can act on: the banner as SETUP.EXE would
// show a UTF-8 file's text, and the language a lone file forces.
TEST(TextReport, LookupFileTrapsShowWhatTheUserSees) {
    TempKit kit;
    kit.Write("SETUP.INI", "[Windows 98]\nCommand=C:\\a.exe\n");
    kit.Write("RuzIreDE.LKP", "46BDA767 0 \"5.00 FT2\" \"5.00 FT2 (f\xC3\xBCr Windows)\"\r\n");
    const KitRun run = Kitcheck({kit.Folder()});
    EXPECT_EQ(run.status, kKitClean);
    EXPECT_NE(run.out.find("RuzIreDE.LKP is saved as UTF-8, but SETUP.EXE reads it in code page "
                           "1252: the banner's version text reads '5.00 FT2 (f\xC3\x83\xC2\xBCr "
                           "Windows)' in place of '5.00 FT2 (f\xC3\xBCr Windows)' [KC225]"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("RuzIreDE.LKP is the only one of the FR, ES, DE and JP lookup files: "
                           "SETUP.EXE shows its German texts on every machine"),
              std::string::npos)
        << run.out;
}

// With EnableDebug on, the explanation of each category says what the KC213 finding says: the
// program is shown whatever Visible says.
TEST(TextReport, EnableDebugShowsTheProgramInTheExplanationToo) {
    TempKit kit;
    kit.Write("SETUP.INI", "[Control]\nEnableDebug=Yes\n[Windows 98]\nCommand=C:\\a.exe\nVisible=No\n");
    const KitRun run = Kitcheck({kit.Folder()});
    EXPECT_NE(run.out.find("whatever Visible says [KC213]"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Window        : shown: EnableDebug is on, which shows it whatever "
                           "Visible says (Visible=No)"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("hidden (Visible=No)"), std::string::npos) << run.out;
}

// An entry that can never hold is marked where the explanation lists it, with the reason its
// finding gives; an entry that can hold is not.
TEST(TextReport, EntriesThatNeverHoldAreMarked) {
    TempKit kit;
    kit.Write("SETUP.INI",
              "[Windows 98]\nCommand=C:\\a.exe\n"
              "CheckPath=C:\\Tool\\, C:\\Tool\\a.ini, C:\\Tool\\*.ini;>=1.0\n"
              "FreeSpace=\\DRIVE_C:;-5, \\DRIVE_D:;5\n");
    const KitRun run = Kitcheck({kit.Folder()});
    EXPECT_NE(run.out.find("C:\\Tool\\, any size -- never found: the C runtime reports a folder "
                           "path that ends in a backslash as missing\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("C:\\Tool\\a.ini, any size\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(C:\\Tool\\*.ini;>=1.0) -- never found: the C runtime reports a path "
                           "with wildcards"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("(C:) -- never passes: a negative number"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("(D:)\n"), std::string::npos) << run.out;
    // A version check's line of the run log when the version read is below its minimum.
    EXPECT_NE(run.out.find(": below it, the run log names the version found: 'Check path [2] "
                           "version on the machine : <as read> (below 1.0)'\n"),
              std::string::npos)
        << run.out;

    const KitRun json = Kitcheck({"--format", "json", kit.Folder()});
    EXPECT_NE(json.out.find("\"never_holds\": \"the C runtime reports a folder path"),
              std::string::npos)
        << json.out;
}

// With a broken seal SETUP.EXE launches nothing in any category: no section says what it
// would launch.
TEST(TextReport, ABrokenSealLaunchesNothingInEverySection) {
    const std::string ini = "[Windows 98]\nCommand=C:\\Tools\\a.exe /q\n"
                            "[Windows 95]\nCommand=C:\\Tools\\b.exe\n";
    TempKit kit;
    kit.Write("SETUP.INI", ini);
    kit.Write("SETUP.EXE", sealtest::BuiltExecutable(sealtest::SealOfTexts("SETUP", {{"SETUP.INI", ini}})));
    KitRun run = Kitcheck({kit.Folder()});
    EXPECT_NE(run.out.find("Launched as   : C:\\Tools\\a.exe /q"), std::string::npos)
        << "sealed and unchanged: " << run.out;

    kit.Write("SETUP.INI", ini + "; changed\n");
    run = Kitcheck({kit.Folder()});
    EXPECT_EQ(run.out.find("Launched as"), std::string::npos) << run.out;
    std::size_t sections = 0;
    for (std::size_t at = 0; (at = run.out.find("Outcome       : launches nothing: the seal is "
                                                "broken", at)) != std::string::npos; ++at)
        ++sections;
    EXPECT_EQ(sections, 5u) << run.out;
}

// The utility's name is the kit's own spelling of its file, which Windows reports to it: the
// message box's default title shows it.
TEST(TextReport, TheUtilityIsNamedAsTheKitSpellsIt) {
    TempKit kit;
    kit.Write("setup.ini", "[Windows 98]\nMessageText=Hi\n");
    kit.Write("Setup.exe", "MZ");
    const KitRun run = Kitcheck({kit.Folder()});
    EXPECT_NE(run.out.find("utility Setup.exe\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("title 'Orvanex - Setup.exe'"), std::string::npos) << run.out;

    const KitRun install = Kitcheck({kit.Folder() + "/setup.ini", "--exe", "INSTALL.EXE"});
    EXPECT_EQ(install.status, kKitUnusable);
    const KitRun byIni = Kitcheck({kit.Folder() + "/setup.ini"});
    EXPECT_NE(byIni.out.find("utility Setup.exe\n"), std::string::npos) << byIni.out;
}

TEST(Options, ValuesAreReadInEitherFormAndOptionsMayFollowThePath) {
    KitOptions options;
    std::string error;
    ASSERT_TRUE(ParseKitOptions({"kit", "--exe=INSTALL.EXE", "--date", "2008-02-29T23:59",
                                 "--env", "A=1=2", "--env=B=", "--codepage", "932", "--format",
                                 "sarif", "--strict", "--progfiles", "D:\\Apps", "--insdir",
                                 "E:\\K", "--insdir-long=E:\\Kit Folder"},
                                options, error))
        << error;
    EXPECT_EQ(options.path, "kit");
    EXPECT_EQ(options.exe, "INSTALL.EXE");
    EXPECT_EQ(DateText(options.date), "2008-02-29T23:59");
    ASSERT_EQ(options.environment.size(), 2u);
    EXPECT_EQ(options.environment[0], std::make_pair(std::string("A"), std::string("1=2")));
    EXPECT_EQ(options.environment[1], std::make_pair(std::string("B"), std::string("")));
    EXPECT_EQ(options.codePage, 932);
    EXPECT_EQ(options.format, ReportFormat::Sarif);
    EXPECT_TRUE(options.strict);
    EXPECT_EQ(options.progfiles, "D:\\Apps");
    EXPECT_EQ(options.insdir, "E:\\K");
    EXPECT_EQ(options.insdirLong, "E:\\Kit Folder");

    KitOptions dashed;
    EXPECT_TRUE(ParseKitOptions({"--", "-kit"}, dashed, error));
    EXPECT_EQ(dashed.path, "-kit");
}

TEST(Options, MalformedValuesAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"--date", "2007-08-21 14:05", "k"}, {"--date", "2007-13-01T00:00", "k"},
        {"--date", "2007-02-29T00:00", "k"}, {"--date", "2007-08-21T24:00", "k"},
        {"--codepage", "0", "k"},            {"--codepage", "12x", "k"},
        {"--env", "=x", "k"},                {"--env", "NOVALUE", "k"},
        {"--exe", "dir\\SETUP.EXE", "k"},    {"--strict=yes", "k"},
        {"--insdir", "", "k"},
    };
    for (const auto& arguments : cases) {
        KitOptions options;
        std::string error;
        EXPECT_FALSE(ParseKitOptions(arguments, options, error)) << arguments[0] << " " << arguments[1];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
