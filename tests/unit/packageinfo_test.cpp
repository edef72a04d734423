// The package identity texts of the banner.
#include "identity/packageinfo.h"

#include <gtest/gtest.h>

#include <string>

#include "identity/checksum.h"
#include "identity/translator.h"
#include "lookupfixture.h"

namespace {

using VersionText = lookuptest::KitFolder;

// The fixture supplies folder_ and Write; the first check ties the version text's key to the
// leading field of the lookup line written below, so that line is found under this key.
TEST_F(VersionText, InTheTranslatorsLanguage) {
    EXPECT_EQ(TextKey(kPackageVersion), 0x46BDA767u);
    // A translator made with language 0 returns the built-in text, and it does so here before any
    // lookup file exists in the folder.
    Translator english(folder_ + "\\", 0, lookuptest::NoLeadByte);
    EXPECT_EQ(PackageInfo::VersionText(english), "5.00 FT2");
    Write("RuzIreDE.LKP", "46BDA767 0 \"5.00 FT2\" \"5.00 FT2 ($PKGNAME$, deutsch)\"\n");
    Translator detected(folder_ + "\\", kDetectLanguage, lookuptest::NoLeadByte);
    EXPECT_EQ(PackageInfo::VersionText(detected),
              std::string("5.00 FT2 (") + kPackageName + ", deutsch)");
    EXPECT_EQ(PackageInfo::VersionText(english), "5.00 FT2");  // English reads no file
}

// These literals pin the tokens; the full name is the name, one blank, then the version.
TEST(PackageInfo, NamesForThePackageTokens) {
    EXPECT_STREQ(kPackageName, "Orvanex Launch Utility");
    EXPECT_STREQ(kPackageVersion, "5.00 FT2");
    EXPECT_STREQ(kPackageFullName, "Orvanex Launch Utility 5.00 FT2");
}

}  // namespace
