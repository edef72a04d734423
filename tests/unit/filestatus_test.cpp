// The file status query that SETUP.EXE's path checks and its lookup files share: the kind of
// each object, and the size as the 32-bit signed value the kits' numbers were written for.
#include "host/filestatus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

#include "kitfixture.h"

namespace {

TEST(PathKindOf, KindOfEveryObject) {
    TempKit kit;
    kit.Write("tool.exe", std::string(512, 'z'));
    kit.Write("sub/", "");
    struct Case {
        std::string path;
        PathKind kind;
    } cases[] = {
        {kit.Path("tool.exe"), PathKind::File},
        {kit.Path("sub"), PathKind::Folder},
        {kit.Path("missing.exe"), PathKind::Missing},
        {kit.Path("tool.exe/inside"), PathKind::Missing},
        {"/dev/null", PathKind::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathKindOf(c.path), c.kind) << c.path;
        EXPECT_EQ(PathExists(c.path), c.kind != PathKind::Missing) << c.path;
    }
}

// Sparse files: the sizes past 2 GB wrap as the kits' 32-bit numbers do.
TEST(PathExists, SizeIsTakenAs32BitSigned) {
    TempKit kit;
    struct Case {
        std::uint64_t size;
        std::int32_t taken;
    } cases[] = {
        {0, 0},
        {512, 512},
        {0x7FFFFFFFull, 0x7FFFFFFF},
        {0x80000001ull, -0x7FFFFFFF},
        {0x100000200ull, 512},
    };
    for (const Case& c : cases) {
        const std::string path = kit.Path("sparse.bin");
        { std::ofstream create(path); }
        ASSERT_EQ(truncate(path.c_str(), off_t(c.size)), 0);
        std::int32_t size = 12345;
        EXPECT_TRUE(PathExists(path, &size)) << c.size;
        EXPECT_EQ(size, c.taken) << c.size;
    }
    std::int32_t untouched = 12345;
    EXPECT_FALSE(PathExists(kit.Path("missing"), &untouched));
    EXPECT_EQ(untouched, 12345);
}

}  // namespace
