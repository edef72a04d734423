// Test helpers for the translator's tests: a temporary kit folder that lookup files are
// written into, the module path of the platform seam pointed at it, and a Shift-JIS lead
// byte test (0x81-0x9F, 0xE0-0xFC) to run the reader as under a Japanese code page, beside
// the test of a single-byte code page.
#ifndef TESTS_UNIT_LOOKUPFIXTURE_H
#define TESTS_UNIT_LOOKUPFIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/platform.h"

namespace lookuptest {

inline int ShiftJisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// A single-byte code page.
inline int NoLeadByte(unsigned char) { return 0; }

// The module path the seam reports: "<kit folder>\SETUP.EXE". The native build maps the
// backslash to a slash when it opens or probes a file.
inline std::string& ModulePath() {
    static std::string path;
    return path;
}

inline unsigned FakeModuleFileName(char* buffer, unsigned size) {
    const std::string& path = ModulePath();
    if (path.size() + 1 > size) return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return unsigned(path.size());
}

// A fresh folder per test, removed with its files at the end. Tests that build a Translator
// get this folder as its lookup folder.
class KitFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lookuptest-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ModulePath() = folder_ + "\\SETUP.EXE";
        ThePlatform().getModuleFileName = FakeModuleFileName;
    }
    void TearDown() override {
        for (const std::string& name : written_) std::remove((folder_ + "/" + name).c_str());
        rmdir(folder_.c_str());
        ResetPlatform();
    }

    // Writes the bytes as they are (binary) and answers the Windows-style path of the file.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::FILE* file = std::fopen((folder_ + "/" + name).c_str(), "wb");
        EXPECT_NE(file, nullptr) << name;
        if (!file) return std::string();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        written_.push_back(name);
        return WindowsPath(name);
    }

    std::string WindowsPath(const std::string& name) const { return folder_ + "\\" + name; }

    std::string folder_;
    std::vector<std::string> written_;
};

}  // namespace lookuptest

#endif
