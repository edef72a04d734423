// The table of /Q exit codes in docs/deploying.md against launch/runresult.h: a deployment
// tool's author reads the table, SETUP.EXE exits with the constants.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "launch/runresult.h"
#include "tests/unit/readmetables.h"
#include "tests/unit/samelist.h"

namespace {

// Windows' name of each fixed result code, as the guide names it.
const std::map<unsigned long, std::string> kNamedResults = {
    {kResultNoMemory, "ERROR_NOT_ENOUGH_MEMORY"},
    {kResultNothingToLaunch, "ERROR_NOT_SUPPORTED"},
    {kResultDiskFull, "ERROR_DISK_FULL"},
    {kResultCommandTooLong, "ERROR_FILENAME_EXCED_RANGE"},
    {kResultSealBroken, "ERROR_DATA_CHECKSUM_ERROR"},
    {kResultShutdown, "ERROR_SHUTDOWN_IN_PROGRESS"},
};

TEST(RunResultReadme, EveryNamedCodeIsTheConstantOfItsName) {
    // Rows that give a fixed code read "112 (`ERROR_DISK_FULL`)"; the others give the program's
    // own code, the launch's error or 0.
    std::map<unsigned long, std::string> readme;
    unsigned done = 0;
    for (const ReadmeRow& row :
         ReadmeTable("docs/deploying.md", "## The unattended command line")) {
        ASSERT_EQ(row.size(), 3u) << "outcome | exit code | what to do: " << row[0];
        const std::string& cell = row[1];
        char* end = nullptr;
        const unsigned long code = std::strtoul(cell.c_str(), &end, 10);
        if (end == cell.c_str()) continue;
        const std::string rest = end;
        if (rest.empty()) {
            EXPECT_EQ(code, kResultDone) << row[0];
            ++done;
            continue;
        }
        ASSERT_EQ(rest.compare(0, 2, " ("), 0) << cell;
        EXPECT_TRUE(readme.emplace(code, Unquoted(rest)).second) << code << " is listed twice";
    }
    EXPECT_SAME_LIST(kNamedResults, readme) << "the table of /Q exit codes in docs/deploying.md";
    EXPECT_EQ(done, 1u) << "one row gives 0: already installed";
}

}  // namespace
