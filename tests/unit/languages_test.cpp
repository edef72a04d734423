// The language codes and component stems that name lookup files.
#include "host/dllloader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LanguageCode, CodesAndTheEnglishDefault) {
    const char* codes[] = {"EN", "FR", "DE", "ES", "RU", "IT", "JP"};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(LanguageCode(i), codes[i]) << i;
    EXPECT_STREQ(LanguageCode(7), "EN");
    EXPECT_STREQ(LanguageCode(9), "EN");
    EXPECT_STREQ(LanguageCode(-1), "EN");  // outside the contract, but never out of bounds
}

TEST(ComponentName, StemsAndTheFirstAsDefault) {
    const char* names[] = {"RuzIre", "RozEzu", "DazEdo", "RedOVuzev"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(ComponentName(i), names[i]) << i;
    EXPECT_STREQ(ComponentName(4), "RuzIre");
    EXPECT_STREQ(ComponentName(7), "RuzIre");
    EXPECT_STREQ(ComponentName(-3), "RuzIre");
}

}  // namespace
