// Names for the files that unit tests write: unique to the test and to the process, because
// ctest runs every test in a process of its own, several at a time, and other builds of the
// same tests may run beside them.
#ifndef TESTS_UNIT_TEMP_PATH_H
#define TESTS_UNIT_TEMP_PATH_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

inline std::string UniqueTempPath(const std::string& stem) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(::testing::TempDir()) + stem + "_" + (test ? test->name() : "none") + "_" +
           std::to_string(getpid()) + ".txt";
}

#endif
