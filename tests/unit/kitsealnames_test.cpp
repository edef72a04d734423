// kitcheck answers for the INI the utility reads under the name it is started by: on a folder
// that tells letter case apart, an INI planted beside the sealed SETUP.INI in other letter case
// is what a utility started (or renamed) to that base name reads, and kitcheck reports the seal
// broken for it, as the utility refuses the kit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kitfixture.h"
#include "sealfixture.h"

namespace {

const char kPlanted[] = "[Windows NT - Privileged]\nCommand=C:\\planted.exe\n";

TEST(SealNames, ThePlantedIniOfTheBaseNameGivenIsTheOneCompared) {
    struct Case {
        const char* exe;      // --exe, and the utility's file name in the kit
        const char* planted;  // the INI planted beside SETUP.INI, or null
        int status;
        const char* mismatch;  // a line of the report, or null for a matching seal
    } cases[] = {
        {"SETUP.EXE", nullptr, kKitClean, nullptr},
        {"SETUP.EXE", "Setup.INI", kKitClean, nullptr},  // SETUP.EXE reads SETUP.INI
        {"Setup.exe", "Setup.INI", kKitFaulty, "  Mismatch      : Setup.INI changed size\n"},
        {"setup.exe", "setup.INI", kKitFaulty, "  Mismatch      : setup.INI changed size\n"},
    };
    for (const Case& c : cases) {
        TempKit kit;
        kit.Write("SETUP.INI", kCleanIni);
        kit.Write("SETUP.EXE", sealtest::BuiltExecutable());
        const KitRun sealed = Kitcheck({"--seal", kit.Folder()});
        ASSERT_EQ(sealed.status, kKitClean) << sealed.err << sealed.out;
        if (c.planted) kit.Write(c.planted, kPlanted);
        if (std::string(c.exe) != "SETUP.EXE") {
            ASSERT_EQ(std::rename(kit.Path("SETUP.EXE").c_str(), kit.Path(c.exe).c_str()), 0);
        }

        const KitRun run = Kitcheck({"--exe", c.exe, kit.Folder()});
        EXPECT_EQ(run.status, c.status) << c.exe << run.out;
        if (c.mismatch) {
            EXPECT_NE(run.out.find(c.mismatch), std::string::npos) << c.exe << run.out;
            EXPECT_EQ(run.out.find("the seal matches the kit"), std::string::npos) << run.out;
        } else {
            EXPECT_NE(run.out.find("the seal matches the kit"), std::string::npos) << run.out;
        }
    }
}

}  // namespace
