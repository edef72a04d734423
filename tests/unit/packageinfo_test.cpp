// The package identity texts of the banner.
#include "identity/packageinfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "identity/checksum.h"
#include "identity/translator.h"
#include "lookupfixture.h"

namespace {

using VersionText = lookuptest::KitFolder;

TEST_F(VersionText, InTheTranslatorsLanguage) {
    EXPECT_EQ(TextKey(kPackageVersion), 0x46BDA767u);
    Translator english(folder_ + "\\", 0, lookuptest::NoLeadByte);
    EXPECT_EQ(PackageInfo::VersionText(english), "5.00 FT2");
    Write("RuzIreDE.LKP", "46BDA767 0 \"5.00 FT2\" \"5.00 FT2 ($PKGNAME$, deutsch)\"\n");
    Translator detected(folder_ + "\\", kDetectLanguage, lookuptest::NoLeadByte);
    EXPECT_EQ(PackageInfo::VersionText(detected),
              std::string("5.00 FT2 (") + kPackageName + ", deutsch)");
    EXPECT_EQ(PackageInfo::VersionText(english), "5.00 FT2");  // English reads no file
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
