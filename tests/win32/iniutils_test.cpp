// ReadIniString against real INI files, through GetPrivateProfileStringA.
#include "host/iniutils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/windows_include.h"

namespace {

class IniFile : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        path_ = std::string(folder) + "launch_ini_test.ini";
        std::FILE* out = std::fopen(path_.c_str(), "w");
        ASSERT_NE(out, nullptr);
        // Text mode writes each "\n" as CR LF on Windows; EnableDebug is left empty and Command
        // gets 2000 characters so the default and cut cases below have something to hit.
        std::fprintf(out, "[Control]\nEnableDebug=\n[Windows 98]\nVisible=No\nCommand=%s\n",
                     std::string(2000, 'c').c_str());
        std::fclose(out);
    }
    // Removing the file after each test means every test reads the copy its own SetUp wrote.
    void TearDown() override { DeleteFileA(path_.c_str()); }
    std::string path_;
};

TEST_F(IniFile, ValuesDefaultsAndTruncation) {
    std::string value;
    EXPECT_EQ(ReadIniString("windows 98", "VISIBLE", "Yes", path_.c_str(), value), 2u);
    EXPECT_EQ(value, "No");  // section and key names compare without case

    EXPECT_EQ(ReadIniString("Control", "EnableDebug", "No", path_.c_str(), value), 0u);
    EXPECT_EQ(value, "No");  // an empty value yields the default

    EXPECT_EQ(ReadIniString("Windows 95", "Command", "", path_.c_str(), value), 0u);
    EXPECT_EQ(value, "");  // missing section

    // The 2000-character value comes back cut to 1023 characters, and the count returned matches
    // what is kept.
    EXPECT_EQ(ReadIniString("Windows 98", "Command", "", path_.c_str(), value), 1023u);
    EXPECT_EQ(value, std::string(1023, 'c'));
}

TEST_F(IniFile, MissingFileYieldsTheDefault) {
    std::string value;
    // Only the value is checked here, not the count returned.
    ReadIniString("Control", "EnableDebug", "No", "C:\\no\\such\\folder\\x.ini", value);
    EXPECT_EQ(value, "No");
}

TEST_F(IniFile, SectionNamesComeOnePerLine) {
    std::string value;
    // Null section and key ask for the section list, which arrives with the names joined by
    // newlines.
    ReadIniString(nullptr, nullptr, "", path_.c_str(), value);
    EXPECT_EQ(value, "Control\nWindows 98");
}

}  // namespace
