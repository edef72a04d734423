/*
 * Table tests of the command-line switch parsers. A switch counts only when its slash begins a
 * whitespace-separated token, so "-D", "x/D", "/X/D" and a quoted "/D" set nothing.
 */
#include "launch/commandline.h"

#include <gtest/gtest.h>

// Any token that starts with /D, in either case, sets debug, so /DEBUG and /dx count. A lone "/"
// sets nothing.
TEST(ParseDebugSwitch, TableOfCommandLines) {
    struct Case { const char* line; int debug; } cases[] = {
        {"", 0}, {"/D", 1}, {"/d", 1}, {"/DEBUG", 1}, {"/dx", 1}, {"  /d  ", 1},
        {"-D", 0}, {"D", 0}, {"/X/D", 0}, {"x/D", 0}, {"/Q\t/d", 1}, {"a\n/D", 1},
        {"\"/D\"", 0}, {"/X /Y", 0}, {"/", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDebugSwitch(c.line), c.debug) << "[" << c.line << "]";
}

// /Q is matched as /D is; the elevation marker only as a whole token.
TEST(ParseCommandSwitches, TableOfCommandLines) {
    struct Case { const char* line; int debug, quiet, restarted; } cases[] = {
        {"", 0, 0, 0},           {"/Q", 0, 1, 0},          {"/quiet", 0, 1, 0},
        {"/d /q", 1, 1, 0},      {"x/Q -Q Q", 0, 0, 0},    {"/ELEVATED", 0, 0, 1},
        {"/d /elevated", 1, 0, 1}, {"/ELEVATEDX", 0, 0, 0}, {"/ELEVATE", 0, 0, 0},
        {"\t/Elevated\n/q", 0, 1, 1},
    };
    // Each field is checked on its own, so a failing row names the switch that went wrong.
    for (const Case& c : cases) {
        const CommandSwitches switches = ParseCommandSwitches(c.line);
        EXPECT_EQ(switches.debug, c.debug) << "[" << c.line << "]";
        EXPECT_EQ(switches.quiet, c.quiet) << "[" << c.line << "]";
        EXPECT_EQ(switches.restarted, c.restarted) << "[" << c.line << "]";
    }
}
