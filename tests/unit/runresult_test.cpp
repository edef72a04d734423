// The result of a refused launch: a deployment tool must never read it as success.
#include "launch/runresult.h"

#include <gtest/gtest.h>

namespace {

TEST(LaunchFailureResult, TheSystemsErrorOr1WhenItGaveNone) {
    const struct {
        unsigned long error, result;
    } cases[] = {
        {0, 1},  // a refusal without an error code must not exit with "done"
        {1, 1},
        {2, 2},
        {5, 5},
        {193, 193},
        {0xFFFFFFFFul, 0xFFFFFFFFul},
    };
    for (const auto& c : cases) EXPECT_EQ(LaunchFailureResult(c.error), c.result) << c.error;
}

}  // namespace
