#include "launch/commandline.h"

#include <gtest/gtest.h>

TEST(ParseDebugSwitch, TableOfCommandLines) {
    struct Case { const char* line; int debug; } cases[] = {
        {"", 0}, {"/D", 1}, {"/d", 1}, {"/DEBUG", 1}, {"/dx", 1}, {"  /d  ", 1},
        {"-D", 0}, {"D", 0}, {"/X/D", 0}, {"x/D", 0}, {"/Q\t/d", 1}, {"a\n/D", 1},
        {"\"/D\"", 0}, {"/X /Y", 0}, {"/", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDebugSwitch(c.line), c.debug) << "[" << c.line << "]";
}
