// The DLL search and the binding of system libraries on a real loader: where SetDefaultDllDirectories
// exists the search is the system folder alone; elsewhere the current folder is taken out and
// every load asks for the altered search path. Libraries come from the system folder by full
// path, and the function table is filled from them.
#include "host/dllloader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/systemfunctions_win32.h"
#include "host/systemlibraries.h"
#include "launch/runlogcatalogue.h"
#include "launch/runlogtext.h"

namespace {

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

// The folder of a loaded module, in upper case.
std::string ModuleFolder(HMODULE module) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    std::string folder(path, length);
    folder.erase(folder.rfind('\\') + 1);
    for (char& c : folder) c = char(std::toupper(static_cast<unsigned char>(c)));
    return folder;
}

TEST_F(DllSearchTest, EveryLoadComesFromTheSystemFolderUnderEitherSearch) {
    char system[MAX_PATH];
    UINT length = GetSystemDirectoryA(system, MAX_PATH);
    std::string expected(system, length);
    expected += '\\';
    for (char& c : expected) c = char(std::toupper(static_cast<unsigned char>(c)));

    const DllSearchFunctions older = {nullptr, nullptr};
    for (const DllSearchFunctions& functions : {Kernel32DllSearchFunctions(), older}) {
        RestrictDllSearch(functions);
        for (const char* name : {"version.dll", "shfolder.dll", "ADVAPI32.DLL"}) {
            DllLoader library(name);
            ASSERT_EQ(library.loaded, 1) << name;
            EXPECT_EQ(ModuleFolder(library.module), expected) << name;
        }
    }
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
