// The version, privilege and library answers of the running system: the seam's Win32 entries
// must agree with what the system itself reports, and DllLoader loads only what exists.
#include "host/winversion.h"

#include <gtest/gtest.h>

#include "host/dllloader.h"
#include "host/ntprivutils.h"
#include "launch/oscategory.h"

namespace {

TEST(RealVersion, FamilyAndVersionAgreeWithTheSystem) {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(IsWindowsNT(), info.dwPlatformId == VER_PLATFORM_WIN32_NT ? 1 : 0);
    EXPECT_EQ(IsWindows9x(), info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 1 : 0);
    int major = 0, minor = 0;
    GetWindowsVersion(major, minor);
    EXPECT_EQ(unsigned(major), info.dwMajorVersion);
    EXPECT_EQ(unsigned(minor), info.dwMinorVersion);
    // The category is one of the section names, and the NT ones follow the privilege test.
    std::string category = OsCategory();
    if (IsWindowsNT())
        EXPECT_EQ(category, IsPrivilegedUser() ? "Windows NT - Privileged"
                                               : "Windows NT - Non-Privileged");
    else
        EXPECT_TRUE(category == "Windows 98" || category == "Windows 95" ||
                    category == "Unrecognized") << category;
}

TEST(DllLoader, LoadsSystemLibrariesAndFindsTheirExports) {
    DllLoader advapi("ADVAPI32.DLL");
    EXPECT_EQ(advapi.loaded, 1);
    EXPECT_NE(advapi.GetProc("OpenSCManagerA"), nullptr);
    EXPECT_NE(advapi.GetProc("CloseServiceHandle"), nullptr);
    EXPECT_EQ(advapi.GetProc("NoSuchExportAnywhere"), nullptr);
}

TEST(DllLoader, AMissingLibraryIsNotLoadedAndBringsNoErrorBox) {
    UINT before = SetErrorMode(0);
    SetErrorMode(before);
    DllLoader missing("NOSUCHLIB.DLL");
    EXPECT_EQ(missing.loaded, 0);
    EXPECT_EQ(missing.module, nullptr);
    EXPECT_EQ(missing.GetProc("Anything"), nullptr);
    UINT after = SetErrorMode(0);
    SetErrorMode(after);
    EXPECT_EQ(after, before);  // the error mode is changed only around the load
}

}  // namespace
