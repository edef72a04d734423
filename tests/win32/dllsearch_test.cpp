// The DLL search and the binding of system libraries on a real loader: where SetDefaultDllDirectories
// exists the search is the system folder alone; elsewhere the current folder is taken out and
// every load asks for the altered search path. Libraries come from the system folder by full
// path, also where a library of the same name lies in the application's folder, and the
// function table is filled from them.
#include "host/dllloader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/systemfunctions_win32.h"
#include "host/systemlibraries.h"
#include "launch/runlogcatalogue.h"
#include "launch/runlogtext.h"

namespace {

// A copy of this program started with "--dll-search-child HOW NAME RECORD" loads the library
// NAME, by its bare name (HOW "bare") or through DllLoader under the search of the oldest
// systems (HOW "fallback"), writes the path of the module it got into RECORD and exits before
// any test runs.
bool LoadAsChildIfAsked() {
    const char* line = std::strstr(GetCommandLineA(), " --dll-search-child ");
    if (!line) return false;
    char how[16] = "", name[MAX_PATH] = "", record[MAX_PATH] = "";
    if (std::sscanf(line, " --dll-search-child %15s %259s %259[^\n]", how, name, record) != 3)
        ExitProcess(2);
    HMODULE module = nullptr;
    if (std::strcmp(how, "bare") == 0) {
        module = LoadLibraryA(name);
    } else {
        RestrictDllSearch(DllSearchFunctions{nullptr, nullptr});
        static DllLoader library(name);  // loaded until the process ends
        module = library.module;
    }
    char path[MAX_PATH] = "";
    if (module) GetModuleFileNameA(module, path, MAX_PATH);
    if (std::FILE* out = std::fopen(record, "wb")) {
        std::fputs(path, out);
        std::fclose(out);
    }
    ExitProcess(module ? 0 : 1);
    return true;
}
const bool g_loadedAsChild = LoadAsChildIfAsked();

std::vector<std::string> g_calls;  // the fake kernel32 entries called, in order
BOOL g_defaultDirectoriesAnswer = TRUE;

BOOL WINAPI FakeSetDefaultDllDirectories(DWORD flags) {
    g_calls.push_back("SetDefaultDllDirectories " + std::to_string(flags));
    return g_defaultDirectoriesAnswer;
}
BOOL WINAPI FakeSetDllDirectoryA(LPCSTR folder) {
    g_calls.push_back(std::string("SetDllDirectoryA \"") + (folder ? folder : "(null)") + "\"");
    return TRUE;
}

class DllSearchTest : public ::testing::Test {
protected:
    // Puts the process back on the search that SETUP.EXE itself uses.
    void TearDown() override { RestrictDllSearch(Kernel32DllSearchFunctions()); }
};

TEST_F(DllSearchTest, TheSystemFolderAloneWhereTheLoaderOffersItElseTheBestThatExists) {
    struct Case {
        const char* name;
        bool hasDefault;
        BOOL defaultAnswer;
        bool hasSetDllDirectory;
        int restricted;
        std::vector<std::string> calls;
        DWORD flags;
    } cases[] = {
        {"Windows 8 and later, Wine", true, TRUE, true, 1, {"SetDefaultDllDirectories 2048"}, 0},
        {"the call exists but fails", true, FALSE, true, 0,
         {"SetDefaultDllDirectories 2048", "SetDllDirectoryA \"\""}, LOAD_WITH_ALTERED_SEARCH_PATH},
        {"Windows XP SP1 to 7 without the loader update", false, TRUE, true, 0,
         {"SetDllDirectoryA \"\""}, LOAD_WITH_ALTERED_SEARCH_PATH},
        {"Windows 95 to XP", false, TRUE, false, 0, {}, LOAD_WITH_ALTERED_SEARCH_PATH},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        g_defaultDirectoriesAnswer = c.defaultAnswer;
        DllSearchFunctions functions = {c.hasDefault ? FakeSetDefaultDllDirectories : nullptr,
                                        c.hasSetDllDirectory ? FakeSetDllDirectoryA : nullptr};
        EXPECT_EQ(RestrictDllSearch(functions), c.restricted) << c.name;
        EXPECT_EQ(g_calls, c.calls) << c.name;
        EXPECT_EQ(DllLoader::LoadFlags(), c.flags) << c.name;
    }
}

TEST_F(DllSearchTest, WineOffersTheRestrictedSearch) {
    DllSearchFunctions functions = Kernel32DllSearchFunctions();
    EXPECT_NE(functions.setDefaultDllDirectories, nullptr);
    EXPECT_NE(functions.setDllDirectoryA, nullptr);
    EXPECT_EQ(RestrictDllSearch(functions), 1);
    EXPECT_EQ(DllLoader::LoadFlags(), 0u);
}

std::string Upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        char buffer[512];
        std::size_t count;
        while ((count = std::fread(buffer, 1, sizeof(buffer), in)) > 0) bytes.append(buffer, count);
        std::fclose(in);
    }
    return bytes;
}

// A folder of its own holding a copy of this program and, under the name of a system library,
// the marker library of the field test and the end-to-end tests (PLANTED.DLL of the build's
// fieldtest folder), which appends a line to PLANTED.TXT beside itself whenever it is loaded.
// Wine loads its built-in library whatever lies beside a program unless the name is overridden
// native first: the children get that override for the planted name through WINEDLLOVERRIDES,
// as test_security.py gives it to SETUP.EXE (on Windows the variable means nothing).
class PlantedLibrary : public ::testing::Test {
protected:
    static constexpr const char* kName = "dwmapi.dll";  // a name setup programs are attacked with

    void SetUp() override {
        char self[MAX_PATH], temp[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
        ASSERT_GT(length, 0u);
        std::string build(self, length);
        build.erase(build.rfind('\\'));  // <build>\tests\win32
        build.erase(build.rfind('\\'));  // <build>\tests
        const std::string marker = build.substr(0, build.rfind('\\')) + "\\fieldtest\\PLANTED.DLL";
        GetTempPathA(MAX_PATH, temp);
        folder_ = std::string(temp) + "dllsearch_test\\";
        CreateDirectoryA(folder_.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(self, (folder_ + "TESTS.EXE").c_str(), FALSE)) << GetLastError();
        ASSERT_TRUE(CopyFileA(marker.c_str(), (folder_ + kName).c_str(), FALSE))
            << marker << " " << GetLastError();
        DeleteFileA((folder_ + "PLANTED.TXT").c_str());

        char overrides[4096] = "";
        const DWORD had = GetEnvironmentVariableA("WINEDLLOVERRIDES", overrides, sizeof(overrides));
        hadOverrides_ = had > 0 && had < sizeof(overrides);
        savedOverrides_ = hadOverrides_ ? overrides : "";
        const std::string stem = std::string(kName).substr(0, std::strlen(kName) - 4);
        SetEnvironmentVariableA("WINEDLLOVERRIDES",
                                (savedOverrides_ + (hadOverrides_ ? ";" : "") + stem + "=n,b").c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableA("WINEDLLOVERRIDES", hadOverrides_ ? savedOverrides_.c_str() : nullptr);
        for (const char* name : {"TESTS.EXE", kName, "PLANTED.TXT", "module.txt"})
            DeleteFileA((folder_ + name).c_str());
        RemoveDirectoryA(folder_.c_str());
    }

    // Runs the copy as a child that loads the planted name as HOW says; answers the upper-case
    // path of the module it got ("" when it got none).
    std::string LoadInChild(const char* how) {
        const std::string record = folder_ + "module.txt";
        DeleteFileA(record.c_str());
        std::string command = "\"" + folder_ + "TESTS.EXE\" --dll-search-child " + how + " " +
                              kName + " " + record;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        EXPECT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                   folder_.c_str(), &startup, &process))
            << GetLastError();
        if (!process.hProcess) return "";
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), DWORD(WAIT_OBJECT_0)) << how;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return Upper(ReadFile(record));
    }

    std::string folder_;
    std::string savedOverrides_;
    bool hadOverrides_ = false;
};

TEST_F(PlantedLibrary, TheFallbackSearchLoadsTheSystemsLibraryNotThePlantedOne) {
    // The trap is live: a load by the bare name picks the planted copy, which says so.
    EXPECT_EQ(LoadInChild("bare"), Upper(folder_ + kName));
    const std::string trapped = ReadFile(folder_ + "PLANTED.TXT");
    ASSERT_NE(trapped, "") << "the planted library was never loaded: the test shows nothing";

    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_EQ(LoadInChild("fallback"), Upper(std::string(system, length) + "\\" + kName));
    EXPECT_EQ(ReadFile(folder_ + "PLANTED.TXT"), trapped) << "the planted library was loaded";
}

TEST(SystemFunctions, EveryLibraryOfTheTableBindsWithAllItsFunctions) {
    ResetSystemLibrariesForTesting();
    ASSERT_NE(User32(), nullptr);
    ASSERT_NE(Shell32(), nullptr);
    ASSERT_NE(Ole32(), nullptr);
    ASSERT_NE(Advapi32(), nullptr);
    ASSERT_NE(ShFolder(), nullptr);
    // The bound functions are the system's: a few answers that only the real ones give.
    char text[64];
    User32()->wsprintfA(text, kLogAgentMessageFormat, 0x42a);
    EXPECT_EQ(text, FilledLine("AGENT_MESSAGE", {"42a"}));
    char folder[MAX_PATH] = "";
    EXPECT_EQ(ShFolder()->SHGetFolderPathA(nullptr, 38, nullptr, 0, folder), S_OK);  // Program Files
    EXPECT_NE(folder[0], '\0');
    EXPECT_TRUE(SUCCEEDED(Ole32()->CoInitialize(nullptr)));
    Ole32()->CoUninitialize();
}

}  // namespace
