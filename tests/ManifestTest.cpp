// What the application manifest does at run time. This test program carries
// the programs' manifest (it is built with their resource script), and the
// program itself is started as a second process.
#include "ChildProcess.h"
#include "CosKeys.h"
#include "TestSupport.h"
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <psapi.h>

namespace {

const char NET_CLASS[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The paths of the comctl32.dll modules a process has loaded.
std::vector<std::string> CommonControlsModules(HANDLE process)
{
    std::vector<std::string> found;
    HMODULE modules[512];
    DWORD needed = 0;
    if (!EnumProcessModules(process, modules, sizeof modules, &needed))
        return found;
    for (DWORD i = 0; i < std::min<DWORD>(needed / sizeof(HMODULE), 512); ++i) {
        char path[MAX_PATH] = "";
        GetModuleFileNameExA(process, modules[i], path, MAX_PATH);
        std::string lower = Lower(path);
        if (lower.size() >= 12 && lower.compare(lower.size() - 12, 12, "comctl32.dll") == 0)
            found.push_back(lower);
    }
    return found;
}

} // namespace

// supportedOS up to Windows 10 and 11: on a system that is Windows 10 the
// program is told 10.0 (not 6.2, what programs without it are told), and the
// adapter key search takes the network class key of Windows 2000 and later.
// This runs in a copy of this test program that Wine makes Windows 10.
TEST(ManifestTest, ProgramIsToldWindows10AndFindsTheAdapterKeysOfItsFamily)
{
    const std::string probe = TestFolder() + "kr220w10probe.exe";
    const std::string appDefaults = "Software\\Wine\\AppDefaults\\kr220w10probe.exe";
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    ASSERT_TRUE(CopyFileA(self, probe.c_str(), FALSE));
    RegSetKeyValueA(HKEY_CURRENT_USER, appDefaults.c_str(), "Version", REG_SZ, "win10", 6);

    ChildProcess copy(probe, "--gtest_also_run_disabled_tests --gtest_filter=ManifestProbe.*");
    ASSERT_TRUE(copy.Started());
    EXPECT_EQ(0u, copy.WaitForExit(60000)) << "the checks in the Windows 10 copy failed";

    RegDeleteTreeA(HKEY_CURRENT_USER, appDefaults.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, appDefaults.c_str());
    DeleteFileA(probe.c_str());
}

// Run only by the test above, in the copy that is told Windows 10.
TEST(ManifestProbe, DISABLED_ToldWindows10)
{
    OSVERSIONINFOA reported = {};
    reported.dwOSVersionInfoSize = sizeof reported;
    ASSERT_TRUE(GetVersionExA(&reported));
    EXPECT_EQ(10u, reported.dwMajorVersion);
    EXPECT_EQ(0u, reported.dwMinorVersion);

    CosPlatform platform = CosPlatform::Current();
    EXPECT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), platform.platformId);
    EXPECT_EQ(10u, platform.majorVersion);
    EXPECT_FALSE(platform.IsOldNt());

    const std::string ours = std::string(NET_CLASS) + "\\9911", other = std::string(NET_CLASS) + "\\9912";
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, ours.c_str(), "InfSection", REG_SZ, "ZRL58XX.ndi", 12);
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, other.c_str(), "InfSection", REG_SZ, "OTHER", 6);
    EXPECT_EQ(ours, GetCosKeyPath(1));
    EXPECT_EQ("", GetCosKeyPath(2));
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, ours.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, other.c_str());
}

// The dependency on Common Controls 6: the program's dialog is drawn by the
// version 6 library from the side-by-side store, not by the system folder's.
TEST(ManifestTest, ProgramLoadsCommonControls6)
{
    ScratchRegistryKey settings("SOFTWARE\\kr220dia");
    SimScenarioFile scenario("SIMNIC", "adapter=Only\n");
    settings.SetString("nicdlls", "SIMNIC.DLL");
    ChildProcess program(DistFolder() + "kr220dia.exe");
    ASSERT_TRUE(program.Started());
    HWND dialog = program.WaitForWindow(DIALOG_CLASS);
    ASSERT_NE(nullptr, dialog);

    std::vector<std::string> modules = CommonControlsModules(program.Handle());
    ASSERT_EQ(1u, modules.size());
    EXPECT_NE(std::string::npos, modules[0].find("\\winsxs\\")) << modules[0];
    EXPECT_NE(std::string::npos, modules[0].find("common-controls")) << modules[0];
    EXPECT_NE(std::string::npos, modules[0].find("_6.0.")) << modules[0];
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(0u, program.WaitForExit(30000));
}
