// The package identity texts of the banner.
#include "identity/packageinfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "identity/checksum.h"

namespace {

TEST(PackageInfo, VersionTextInEnglish) {
    // The process-wide translator chose English: no lookup files beside C:\KITS\SETUP.EXE.
    EXPECT_EQ(PackageInfo::VersionText(), "5.00 FT2");
    EXPECT_EQ(TextKey(kPackageVersion), 0x46BDA767u);
}

TEST(PackageInfo, CopyrightNoticeIsOneConstantLine) {
    const char* notice = PackageInfo::CopyrightNotice();
    const std::size_t length = std::strlen(notice);
    ASSERT_GT(length, 2u);
    EXPECT_EQ(notice[0], '\n');
    EXPECT_EQ(notice[length - 1], '\n');
    EXPECT_EQ(std::strchr(notice + 1, '\n'), notice + length - 1);  // a single line
    EXPECT_EQ(PackageInfo::CopyrightNotice(), notice);
}

TEST(PackageInfo, NamesForThePackageTokens) {
    EXPECT_STREQ(kPackageName, "Orvanex Launch Utility");
    EXPECT_EQ(std::string(kPackageFullName), std::string(kPackageName) + " " + kPackageVersion);
}

}  // namespace
