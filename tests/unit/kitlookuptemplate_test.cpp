// kitcheck --lookup-template: the records it prints are a lookup file SETUP.EXE takes, each
// source text being a box text as written, keyed as SETUP.EXE keys it; a text shown in several
// sections stands once, and the default title, which is never looked up, not at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/codepage.h"
#include "identity/checksum.h"
#include "identity/lookupcheck.h"
#include "kitfixture.h"

namespace {

TEST(LookupTemplate, TheRecordsReadBackAsTheBoxTextsWithTheirKeys) {
    TempKit kit;
    kit.Write("SETUP.INI",
              "[Windows NT - Non-Privileged]\n"
              "MessageTitle=Say \"hi\" \\ now\n"
              "MessageText=Ask an administrator.\tThanks\n"
              "[Windows 98]\n"
              "MessageText=Ask an administrator.\tThanks\n"
              "[Windows 95]\n"
              "Command=C:\\a.exe\n");
    const KitRun run = Kitcheck({"--lookup-template", "de", kit.Folder()});
    ASSERT_EQ(run.status, kKitClean) << run.err;
    EXPECT_EQ(run.out.find("; RuzIreDE.LKP: "), 0u) << run.out;
    EXPECT_NE(run.out.find("; [Windows 98] MessageText, [Windows NT - Non-Privileged] MessageText\n"),
              std::string::npos)
        << run.out;

    const LookupFileCheck check = CheckLookupBytes(run.out, LeadByteTestOf(1252));
    ASSERT_TRUE(check.taken) << check.reason << "\n" << run.out;
    // In the order of the categories: Windows 98 comes before Windows NT.
    const std::vector<std::string> expected = {"Ask an administrator.\tThanks", "Say \"hi\" \\ now"};
    ASSERT_EQ(check.records.size(), expected.size()) << run.out;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(check.records[i].source, expected[i]);
        EXPECT_EQ(check.records[i].translated, expected[i]) << "ready to translate";
        EXPECT_EQ(check.records[i].key, TextKey(expected[i].c_str()));
        char written[16];
        std::snprintf(written, sizeof written, "%08X\n", unsigned(TextKey(expected[i].c_str())));
        EXPECT_NE(run.out.find(std::string("\n") + std::string(written, 8) + " 0 "),
                  std::string::npos)
            << "the key a tool writes: " << run.out;
    }
}

TEST(LookupTemplate, ALanguageIsAskedByItsCode) {
    TempKit kit;
    kit.Write("SETUP.INI", kCleanIni);
    EXPECT_EQ(Kitcheck({"--lookup-template", "XX", kit.Folder()}).status, kKitUnusable);
    const KitRun run = Kitcheck({"--lookup-template", "XX", kit.Folder()});
    EXPECT_NE(run.err.find("--lookup-template wants a language code"), std::string::npos)
        << run.err;
}

}  // namespace
