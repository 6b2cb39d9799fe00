// The applet file hosted the way a Control Panel host does it: loaded as a
// library, driven through its exported CPlApplet.
#include "DiagApp.h"
#include "DiagDialog.h"
#include "TestSupport.h"
#include "resource.h"
#include <cpl.h>
#include <gtest/gtest.h>

namespace {

using CplAppletFn = LONG (APIENTRY*)(HWND, UINT, LPARAM, LPARAM);

// Loads the applet for each test and drives it through the exported function alone. The scratch
// key is a member, so it exists before SetUp loads the library and outlives TearDown, which
// unloads it. OpenApplet handles the modal part: it starts a timer, makes the blocking call, and
// the timer callback runs the test's body inside the dialog's own message loop.
class AppletTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_module = LoadLibraryA((DistFolder() + "kr220dia.cpl").c_str());
        ASSERT_NE(nullptr, m_module);
        m_applet = ProcAddress<CplAppletFn>(m_module, "CPlApplet");
        ASSERT_NE(nullptr, m_applet);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, and the module may then be null.
        if (m_module)
            FreeLibrary(m_module);
    }

    LONG Call(UINT message, LPARAM l1 = 0, LPARAM l2 = 0, HWND host = nullptr) { return m_applet(host, message, l1, l2); }

    NEWCPLINFOA Inquire()
    {
        NEWCPLINFOA info;
        // The filler is not zero, so a field the applet forgets to write differs from the zeros
        // and empty strings the tests expect.
        memset(&info, 0x5A, sizeof info);
        EXPECT_EQ(0, Call(CPL_NEWINQUIRE, 0, reinterpret_cast<LPARAM>(&info)));
        return info;
    }

    // Opens the applet (CPL_DBLCLK) and calls body while its dialog is up;
    // then cancels the dialog.
    void OpenApplet(HWND host, const std::function<void(HWND dialog)>& body);

    ScratchRegistryKey m_key { "SOFTWARE\\kr220dia" };
    HMODULE m_module = nullptr;
    CplAppletFn m_applet = nullptr;
};

// Lives on OpenApplet's stack and points to the caller's function, so it may be used only until
// that call returns.
struct OpenState {
    const std::function<void(HWND)>* body;
    UINT_PTR timer;
    bool ran;
};
// Set while an opening waits for its dialog. The timer callback has no parameter for user data, so
// it finds the state here; null means the body has started or nothing is waiting.
thread_local OpenState* t_open = nullptr;

// "#32770" is the system's window class for dialogs. Returning FALSE ends the enumeration, so the
// first visible dialog is the one reported through l.
BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM l)
{
    char className[32];
    GetClassNameA(window, className, sizeof className);
    if (strcmp(className, "#32770") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(l) = window;
        return FALSE;
    }
    return TRUE;
}

// Ticks every 50 ms from the dialog's message loop and does nothing until a visible dialog exists.
// The timer and t_open are cleared before the body runs, because the body may dispatch messages
// itself and a further tick would then start it a second time.
void CALLBACK RunOpenBody(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindVisibleDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog || !t_open)
        return;
    OpenState* state = t_open;
    KillTimer(nullptr, state->timer);
    t_open = nullptr;
    state->ran = true;
    (*state->body)(dialog);
    // Posted, not sent: the dialog handles the cancel from its own loop after this callback has
    // returned. A failed ASSERT in the body merely leaves the body, so the dialog is closed in
    // that case too.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

void AppletTest::OpenApplet(HWND host, const std::function<void(HWND)>& body)
{
    OpenState state = { &body, 0, false };
    state.timer = SetTimer(nullptr, 0, 50, &RunOpenBody);
    t_open = &state;
    // Blocks until the dialog has closed; the body has run by then if a dialog appeared.
    EXPECT_EQ(0, Call(CPL_DBLCLK, 0, 0, host));
    // Still set means no dialog came up. The timer must go now, or a later tick would use the
    // state after this function has left its stack frame.
    if (t_open) {
        KillTimer(nullptr, state.timer);
        t_open = nullptr;
    }
    EXPECT_TRUE(state.ran) << "the applet's dialog did not open";
}

} // namespace

TEST_F(AppletTest, ExportsThePlainAndTheClassEntry)
{
    // The name is the mangled static member, and its last letters are parameter types: LPARAM is
    // long long (x) in a 64-bit build and long (l) in a 32-bit one.
    const char* classEntry = sizeof(void*) == 8 ? "_ZN13CControlPanel9CPlAppletEP6HWND__jxx"
                                                 : "_ZN13CControlPanel9CPlAppletEP6HWND__jll";
    EXPECT_NE(nullptr, GetProcAddress(m_module, classEntry));
}

TEST_F(AppletTest, DispatchTable)
{
    // Both parameters are 0 in these calls, so CPL_INQUIRE gets a null pointer and has to answer
    // without writing through it. Numbers without a handler, such as 11 and 1000, are expected to
    // give 1.
    struct Case {
        UINT message;
        LONG expected;
    } cases[] = {
        { CPL_INIT, 1 }, { CPL_GETCOUNT, 1 }, { CPL_INQUIRE, 0 }, { CPL_SELECT, 1 }, { CPL_STOP, 1 },
        { CPL_EXIT, 0 }, { 0, 1 }, { CPL_STARTWPARMSA, 0 }, { CPL_STARTWPARMSW, 0 }, { 11, 1 }, { 1000, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Call(c.message)) << "message " << c.message;
}

TEST_F(AppletTest, NewInquireDescribesTheApplet)
{
    ASSERT_EQ(1, Call(CPL_INIT));
    NEWCPLINFOA info = Inquire();
    EXPECT_EQ(sizeof(NEWCPLINFOA), info.dwSize);
    EXPECT_EQ(0u, info.dwFlags);
    EXPECT_EQ(0u, info.dwHelpContext);
    EXPECT_EQ(0, info.lData);
    EXPECT_NE(nullptr, info.hIcon);
    EXPECT_STREQ("Tavrolin", info.szName);
    EXPECT_STREQ("Tavrolin Control Panel Applet", info.szInfo);
    EXPECT_STREQ("", info.szHelpFile);
    Call(CPL_EXIT);
}

TEST_F(AppletTest, LongIconNameIsCutToTheFields)
{
    // szName holds 31 characters and a terminator, so 40 are cut to 31. The description is built
    // from the uncut name: 40 + 21 = 61 characters, which fit into the 63 of szInfo.
    const std::string name40 = "Forty characters of an applet name here!";
    ASSERT_EQ(40u, name40.size());
    m_key.SetString("Icon Name", name40);
    ASSERT_EQ(1, Call(CPL_INIT));
    NEWCPLINFOA info = Inquire();
    EXPECT_EQ(name40.substr(0, 31), info.szName);
    EXPECT_EQ((name40 + " Control Panel Applet").substr(0, 63), info.szInfo);
    Call(CPL_EXIT);
}

TEST_F(AppletTest, OpeningRunsTheDialogWithoutOwnerAndWithTheOverrides)
{
    SimScenarioFile scenario("SIMNIC", "adapter=Applet adapter\nadapter=Second adapter\n");
    m_key.SetString("nicdlls", "SIMNIC.DLL");
    m_key.SetString("Title", "Overridden title");
    m_key.SetString("Icon Name", "Overridden");

    // Passed as the host window of CPL_DBLCLK; the body then checks that the dialog did not take
    // it as its owner.
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(1, Call(CPL_INIT));

    std::vector<std::vector<std::string>> lists;
    // The second run in the same load must find the same adapters, so the first one may not leave
    // the plug-in list used up or doubled.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        OpenApplet(host, [&](HWND dialog) {
            EXPECT_EQ(nullptr, GetWindow(dialog, GW_OWNER));
            EXPECT_EQ(nullptr, GetParent(dialog));
            EXPECT_EQ("Overridden title", WindowText(dialog));
            HWND list = FindWindowExA(dialog, nullptr, "ListBox", nullptr);
            lists.push_back(ListBoxItems(list));
        });
        // The applet's name stays the installation's for the whole load.
        EXPECT_STREQ("Overridden", Inquire().szName);
    }
    ASSERT_EQ(2u, lists.size());
    EXPECT_EQ((std::vector<std::string> { "Applet adapter", "Second adapter" }), lists[0]);
    EXPECT_EQ(lists[0], lists[1]);
    EXPECT_EQ(nullptr, GetModuleHandleA("SIMNIC.DLL"));   // released after each run

    // Unloading releases the copies: the defaults are back.
    EXPECT_EQ(0, Call(CPL_EXIT));
    // The registry still holds "Overridden" here, so an inquiry outside CPL_INIT and CPL_EXIT must
    // not read the key again.
    EXPECT_STREQ("Tavrolin", Inquire().szName);
    DestroyWindow(host);
}

TEST_F(AppletTest, CopyWithAnotherExtensionReadsTheSameKey)
{
    // With two dots in the file name, the value under "kr220dia" is found only if the key's name
    // ends at the first dot.
    std::string copy = TestFolder() + "kr220dia.new.cpl";
    ASSERT_TRUE(CopyFileA((DistFolder() + "kr220dia.cpl").c_str(), copy.c_str(), FALSE));
    m_key.SetString("Icon Name", "Renamed");
    HMODULE module = LoadLibraryA(copy.c_str());
    ASSERT_NE(nullptr, module);
    auto applet = ProcAddress<CplAppletFn>(module, "CPlApplet");
    ASSERT_EQ(1, applet(nullptr, CPL_INIT, 0, 0));
    NEWCPLINFOA info = {};
    applet(nullptr, CPL_NEWINQUIRE, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ("Renamed", info.szName);
    applet(nullptr, CPL_EXIT, 0, 0);
    FreeLibrary(module);
    DeleteFileA(copy.c_str());
}

TEST_F(AppletTest, HostKeepsItsOwnLibrarySearchPath)
{
    SimScenarioFile scenario("SIMNIC", "adapter=Applet adapter\n");
    m_key.SetString("nicdlls", "SIMNIC.DLL");
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The DLL directory belongs to the whole process, so a change made by the applet for its
    // plug-ins would remain with the host. The value set here must come back unchanged after the
    // dialog and CPL_EXIT.
    ASSERT_TRUE(SetDllDirectoryA(temp));
    ASSERT_EQ(1, Call(CPL_INIT));
    OpenApplet(nullptr, [&](HWND dialog) {
        HWND list = FindWindowExA(dialog, nullptr, "ListBox", nullptr);
        EXPECT_EQ((std::vector<std::string> { "Applet adapter" }), ListBoxItems(list));
    });
    Call(CPL_EXIT);
    char now[MAX_PATH] = "";
    GetDllDirectoryA(MAX_PATH, now);
    EXPECT_STREQ(temp, now);
    // Null restores the default search order for the tests that follow in this process.
    SetDllDirectoryA(nullptr);
}

TEST_F(AppletTest, PluginsBesideTheAppletFileAreFoundWhereverTheHostIs)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "kr220_applet";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string applet = folder + "\\kr220dia.cpl";
    // The plug-in gets a name of its own, so a SIMNIC.DLL elsewhere cannot satisfy the search. The
    // scenario is named after the copy to match.
    std::string plugin = folder + "\\BESIDECPL.DLL";
    ASSERT_TRUE(CopyFileA((DistFolder() + "kr220dia.cpl").c_str(), applet.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((DistFolder() + "SIMNIC.DLL").c_str(), plugin.c_str(), FALSE));
    SimScenarioFile scenario("BESIDECPL", "adapter=Beside the applet\n");
    m_key.SetString("nicdlls", "BESIDECPL.DLL");
    {
        HMODULE module = LoadLibraryA(applet.c_str());
        ASSERT_NE(nullptr, module);
        // Call and OpenApplet go through m_applet, so it is pointed at the copied applet for this
        // block. It has to be put back before the copy is unloaded.
        CplAppletFn entry = m_applet;
        m_applet = ProcAddress<CplAppletFn>(module, "CPlApplet");
        ASSERT_EQ(1, Call(CPL_INIT));
        OpenApplet(nullptr, [&](HWND dialog) {
            HWND list = FindWindowExA(dialog, nullptr, "ListBox", nullptr);
            EXPECT_EQ((std::vector<std::string> { "Beside the applet" }), ListBoxItems(list));
        });
        Call(CPL_EXIT);
        m_applet = entry;
        // Windows does not delete the file of a loaded module, so the library goes before the
        // files and the files before the folder.
        FreeLibrary(module);
    }
    DeleteFileA(applet.c_str());
    DeleteFileA(plugin.c_str());
    RemoveDirectoryA(folder.c_str());
}

namespace {

// Cancels every visible dialog of this thread but the one given; counts them.
thread_local HWND t_firstDialog = nullptr;
// Counts cancel messages, not dialogs: one that is still closing at the next tick is counted
// again. Only zero or not zero has a meaning.
thread_local int t_otherDialogs = 0;

BOOL CALLBACK CancelOtherDialog(HWND window, LPARAM)
{
    char className[32];
    GetClassNameA(window, className, sizeof className);
    if (window != t_firstDialog && strcmp(className, "#32770") == 0 && IsWindowVisible(window)) {
        ++t_otherDialogs;
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    }
    return TRUE;
}

// Unlike RunOpenBody this timer keeps ticking until the test kills it, so a dialog that opens late
// is cancelled as well.
void CALLBACK CancelOtherDialogs(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), &CancelOtherDialog, 0);
}

} // namespace

TEST_F(AppletTest, AnActiveHostStaysUsableWhileTheDialogRunsAndAfterItHidesToTheTray)
{
    SimScenarioFile scenario("SIMNIC", "adapter=Applet adapter\n");
    m_key.SetString("nicdlls", "SIMNIC.DLL");
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                nullptr);
    SetForegroundWindow(host);
    SetActiveWindow(host);
    // A modal dialog disables its owner. The host has to be the active window for the test to
    // notice a dialog that adopts the active window as owner.
    ASSERT_EQ(host, GetActiveWindow());
    ASSERT_EQ(1, Call(CPL_INIT));

    OpenApplet(host, [&](HWND dialog) {
        EXPECT_EQ(nullptr, GetWindow(dialog, GW_OWNER));
        EXPECT_TRUE(IsWindowEnabled(host));
        // Hidden in the notification area, the dialog's run goes on.
        SendMessageA(GetDlgItem(dialog, IDC_TRAY_CHECK), BM_SETCHECK, BST_CHECKED, 0);
        // With the tray box checked, OK hides the dialog and its modal loop keeps running; the
        // double-click message below brings it back.
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(IsWindowVisible(dialog));
        EXPECT_TRUE(IsWindowEnabled(host));
        SendMessageA(dialog, WM_TRAY_CALLBACK, IDR_TRAY, WM_LBUTTONDBLCLK);
        SendMessageA(GetDlgItem(dialog, IDC_TRAY_CHECK), BM_SETCHECK, BST_UNCHECKED, 0);
    });
    EXPECT_TRUE(IsWindowEnabled(host));
    EXPECT_EQ(0, Call(CPL_EXIT));
    DestroyWindow(host);
}

TEST_F(AppletTest, OpeningTheAppletAgainWhileItRunsBringsTheRunningDialogBack)
{
    SimScenarioFile scenario("SIMNIC", "adapter=Applet adapter\n");
    m_key.SetString("nicdlls", "SIMNIC.DLL");
    ASSERT_EQ(1, Call(CPL_INIT));
    OpenApplet(nullptr, [&](HWND dialog) {
        // Hidden in the notification area, as the second opening may find it.
        SendMessageA(GetDlgItem(dialog, IDC_TRAY_CHECK), BM_SETCHECK, BST_CHECKED, 0);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        ASSERT_FALSE(IsWindowVisible(dialog));

        // A second dialog, should one open, is cancelled and counted.
        t_firstDialog = dialog;
        // The counter keeps its value for the thread, so it is reset before the timer starts.
        t_otherDialogs = 0;
        UINT_PTR timer = SetTimer(nullptr, 0, 100, &CancelOtherDialogs);
        // Called from the body, while the first CPL_DBLCLK is still on the stack. It must return
        // without a loop of its own; should a second dialog open, the timer cancels it so that the
        // test can end.
        EXPECT_EQ(0, Call(CPL_DBLCLK));
        KillTimer(nullptr, timer);
        EXPECT_EQ(0, t_otherDialogs);
        EXPECT_TRUE(IsWindowVisible(dialog));
        SendMessageA(GetDlgItem(dialog, IDC_TRAY_CHECK), BM_SETCHECK, BST_UNCHECKED, 0);
    });
    EXPECT_EQ(0, Call(CPL_EXIT));
}

// A host keeps the applet loaded for as long as it runs: each opening loads
// and unloads the plug-ins, and nothing of it may stay behind.
TEST_F(AppletTest, OpeningsLeaveNoHandlesBehind)
{
    SimScenarioFile scenario("SIMNIC", "adapter=Applet adapter\n");
    for (const char* plugin : { "SIMNIC.DLL", "KR220NIC.DLL" }) {
        SCOPED_TRACE(plugin);
        m_key.SetString("nicdlls", plugin);
        ASSERT_EQ(1, Call(CPL_INIT));
        auto openOnce = [&] { OpenApplet(nullptr, [](HWND) {}); };
        // What is made once per host (a window class, a cache of the system's) is made now.
        openOnce();
        openOnce();
        // Gives messages still queued after closing a chance to run before the handles are
        // counted.
        PumpMessages(100);
        long before = OpenHandleCount();
        const int OPENINGS = 5;
        // The comparison is exact, and five openings make a leak plain: one handle left by each
        // shows as a difference of 5.
        for (int i = 0; i < OPENINGS; ++i)
            openOnce();
        PumpMessages(100);
        EXPECT_EQ(before, OpenHandleCount()) << "after " << OPENINGS << " openings";
        EXPECT_EQ(0, Call(CPL_EXIT));
    }
}
