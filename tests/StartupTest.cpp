// The program file started as its own process keeps the libraries that only
// later clicks need out of its start-up, and loads each one when the click
// comes: the rich edit library with the Diagnostics page, the shell library
// with the notification-area icon.
#include "ChildProcess.h"
#include "TestSupport.h"
#include "resource.h"
#include <gtest/gtest.h>
#include <psapi.h>
#include <algorithm>
#include <cctype>

namespace {

const int DIAGNOSTICS_PAGE = 1;

// Whether the process has loaded a module of that file name (any letter case).
bool HasModule(HANDLE process, std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    HMODULE modules[512];
    DWORD size = 0;
    if (!EnumProcessModules(process, modules, sizeof modules, &size))
        return false;
    for (DWORD i = 0; i < size / sizeof modules[0] && i < std::size(modules); ++i) {
        char base[MAX_PATH] = "";
        GetModuleBaseNameA(process, modules[i], base, sizeof base);
        std::string found = base;
        std::transform(found.begin(), found.end(), found.begin(), [](unsigned char c) { return std::tolower(c); });
        if (found == name)
            return true;
    }
    return false;
}

class StartupTest : public ::testing::Test {
protected:
    std::string Program() const { return DistFolder() + "kr220dia.exe"; }
    ScratchRegistryKey m_key { "SOFTWARE\\kr220dia" };
    SimScenarioFile m_scenario { "SIMNIC", "adapter=Started Adapter\nlink=1\nsent=5\nreceived=6\ntest=7:0\n" };
};

} // namespace

TEST_F(StartupTest, LibrariesOfLaterClicksAreLoadedWhenTheClickComes)
{
    m_key.SetString("nicdlls", "SIMNIC.DLL");
    ChildProcess process(Program());
    ASSERT_TRUE(process.Started());
    HWND dialog = process.WaitForWindow(DIALOG_CLASS);
    ASSERT_NE(nullptr, dialog);
    HANDLE handle = process.Handle();
    EXPECT_FALSE(HasModule(handle, "riched32.dll"));
    EXPECT_FALSE(HasModule(handle, "shell32.dll"));

    // The Diagnostics page: its log view is made from the library loaded just before.
    HWND sheet = FindWindowExA(dialog, nullptr, "#32770", nullptr);
    ASSERT_NE(nullptr, sheet);
    SendMessageA(sheet, PSM_SETCURSEL, DIAGNOSTICS_PAGE, 0);
    auto page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_INDEXTOHWND, DIAGNOSTICS_PAGE, 0));
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(HasModule(handle, "riched32.dll"));
    EXPECT_NE(nullptr, GetDlgItem(page, IDC_TEST_LOG));
    EXPECT_NE(nullptr, GetDlgItem(page, IDC_TEST_CHIP));
    EXPECT_FALSE(HasModule(handle, "shell32.dll"));

    // The check box that puts the icon in the notification area.
    HWND trayCheck = GetDlgItem(dialog, IDC_TRAY_CHECK);
    SendMessageA(trayCheck, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_TRAY_CHECK, BN_CLICKED), reinterpret_cast<LPARAM>(trayCheck));
    EXPECT_TRUE(HasModule(handle, "shell32.dll"));

    SendMessageA(trayCheck, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_TRAY_CHECK, BN_CLICKED), reinterpret_cast<LPARAM>(trayCheck));
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(0u, process.WaitForExit(30000));
}
