// FIELDTEST.EXE's command line: each option, its errors, and which scenarios --only chooses.
#include "fieldtest/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An empty error means the arguments were accepted; a failing case is named only by its argument
// count.
TEST(FieldOptions, EachOptionAndEachUsageError) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;  // empty: accepted
    };
    // An option that needs a value fails when it comes last, "/Q" is unknown even after a valid
    // option, and "--lists" is not taken as "--list".
    const Case cases[] = {
        {{}, ""},
        {{"--only", "seal/", "--only", "deploy/*", "--keep", "--interactive", "--setup", "C:\\k\\SETUP.EXE"}, ""},
        {{"--list"}, ""},
        {{"--only"}, "--only needs a value"},
        {{"--setup"}, "--setup needs a value"},
        {{"--keep", "/Q"}, "unknown option /Q"},
        {{"--lists"}, "unknown option --lists"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseFieldOptions(c.arguments).error, c.error) << c.arguments.size();

    // Repeated --only values are kept, in the order given.
    const FieldOptions all = ParseFieldOptions(cases[1].arguments);
    EXPECT_EQ(all.only, (std::vector<std::string>{"seal/", "deploy/*"}));
    EXPECT_TRUE(all.keep);
    EXPECT_TRUE(all.interactive);
    EXPECT_FALSE(all.list);
    EXPECT_EQ(all.setup, "C:\\k\\SETUP.EXE");
    EXPECT_TRUE(ParseFieldOptions({"--list"}).list);
    EXPECT_TRUE(ParseFieldOptions({"/?"}).help);
}

TEST(FieldOptions, OnlyChoosesByPartOfTheNameOrByWildcard) {
    struct Case {
        std::vector<std::string> only;
        const char* name;
        bool chosen;
    };
    // No --only chooses every scenario; a value without wildcards matches any part of the name;
    // one with '*' or '?' must match the whole name, so "seal*x" fails and '?' needs exactly one
    // character; any one of several values is enough.
    const Case cases[] = {
        {{}, "seal/held-ini", true},
        {{"seal"}, "seal/held-ini", true},
        {{"held"}, "seal/held-ini", true},
        {{"deploy"}, "seal/held-ini", false},
        {{"seal/*"}, "seal/held-ini", true},
        {{"*ini"}, "seal/held-ini", true},
        {{"seal*x"}, "seal/held-ini", false},
        {{"seal/held-in?"}, "seal/held-ini", true},
        {{"seal/held-in?"}, "seal/held-in", false},
        {{"parts/", "seal/"}, "seal/junction", true},
    };
    for (const Case& c : cases) {
        FieldOptions options;
        options.only = c.only;
        EXPECT_EQ(ChosenScenario(options, c.name), c.chosen) << c.name << " " << c.only.size();
    }
}

}  // namespace
