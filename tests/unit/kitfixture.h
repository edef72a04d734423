// A kit folder of its own for a kitcheck test: files and folders written into a fresh
// temporary folder, removed with everything in it when the test ends; kitcheck run on string
// streams; an INI file with nothing to report.
#ifndef TESTS_UNIT_KITFIXTURE_H
#define TESTS_UNIT_KITFIXTURE_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/platform.h"
#include "kitcheck/kitcheck.h"

class TempKit {
public:
    TempKit() {
        char pattern[] = "/tmp/kitcheck-test-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    ~TempKit() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TempKit(const TempKit&) = delete;
    TempKit& operator=(const TempKit&) = delete;

    const std::string& Folder() const { return folder_; }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // Writes a file (its folders made first); a name that ends in '/' makes a folder.
    void Write(const std::string& name, const std::string& bytes) const {
        const std::string path = Path(name);
        if (!name.empty() && name.back() == '/') {
            std::filesystem::create_directories(path);
            return;
        }
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    void MakeFifo(const std::string& name) const {
        ASSERT_EQ(mkfifo(Path(name).c_str(), 0600), 0) << name;
    }

private:
    std::string folder_;
};

// An INI file with a section for every category and nothing to report (its package on a share,
// so that a kit of this file alone holds every file it names).
const char kCleanIni[] =
    "[Windows NT - Privileged]\n"
    "Command=%SystemRoot%\\System32\\msiexec.exe /i \\\\SERVER\\Packages\\Tool.msi /qn\n"
    "[Windows NT - Non-Privileged]\n"
    "MessageText=Ask an administrator.\n"
    "[Windows 98]\n"
    "MessageText=Not supported.\n"
    "[Windows 95]\n"
    "MessageText=Not supported.\n"
    "[Unrecognized]\n"
    "MessageText=Not supported.\n";

// kitcheck's exit status and what it wrote on each stream.
struct KitRun {
    int status;
    std::string out;
    std::string err;
};

inline KitRun Kitcheck(const std::vector<std::string>& arguments, bool colour = false) {
    std::ostringstream out, err;
    KitRun run;
    run.status = RunKitcheck(arguments, out, err, colour);
    run.out = out.str();
    run.err = err.str();
    ResetPlatform();
    return run;
}

// A test name of a table row's name: letters and digits kept, everything else '_'.
struct RowName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        std::string name;
        for (char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    }
};

#endif
