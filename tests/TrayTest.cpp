// The notification-area icon and the link monitor of the main dialog, and the
// icon's return when the shell starts again.
#include "DialogFixture.h"
#include "DialogProbe.h"
#include "resource.h"
#include "Shell.h"

namespace {

// Each test keeps its checks inside the function it gives to RunDialog, because the dialog's
// window, icon and timer are examined while the dialog is alive.
class TrayTest : public DialogFixture {
protected:
    void SetUp() override { SetNicDlls("SIMA.DLL"); }

    // BM_CLICK acts like a real press: the box changes and the dialog gets BN_CLICKED.
    // BM_SETCHECK, used in other tests, changes only the mark. SendMessageA returns after the
    // handlers have run, so the caller can check the result on its next line.
    static void ClickTrayBox(CDiagDialog& dialog)
    {
        SendMessageA(GetDlgItem(dialog.m_hWnd, IDC_TRAY_CHECK), BM_CLICK, 0, 0);
    }
    // Copying the tip into a std::string makes EXPECT_EQ compare characters rather than addresses.
    static std::string Tip(CDiagDialog& dialog) { return Probe(dialog).TrayIcon().m_record.szTip; }
};

// Ends the menu that TrackPopupMenu shows, from inside its own loop.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR timer, DWORD)
{
    // A timer repeats until it is killed, so this makes CloseMenu run once and keeps a late tick
    // from reaching a later menu.
    KillTimer(nullptr, timer);
    EndMenu();
}

} // namespace

TEST_F(TrayTest, CheckingTheBoxShowsTheAdaptersStateAndStartsTheMonitor)
{
    // The counters are expected as signed numbers: 0x80000001 is 2147483649, and less 4294967296
    // that gives -2147483647. The link number is not limited to 0 and 1, as link=5 must show the
    // same icon as link=1.
    struct Case {
        const char* counters;
        const char* expectedTip;
        bool linkUp;
    } cases[] = {
        { "sent=12\nreceived=7\nlink=1\n", "12 tx/7 rx", true },
        { "sent=0x80000001\nreceived=0\nlink=0\n", "-2147483647 tx/0 rx", false },
        { "sent=1\nreceived=2\nlink=5\n", "1 tx/2 rx", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counters);
        SetScenario("SIMA", std::string("adapter=A\n") + c.counters);
        RunDialog([&](CDiagDialog& dialog) {
            EXPECT_FALSE(Probe(dialog).TrayIcon().IsShown());
            ClickTrayBox(dialog);
            EXPECT_TRUE(Probe(dialog).TrayIcon().IsShown());
            EXPECT_EQ(c.expectedTip, Tip(dialog));
            // This compares handles, not pictures, so the record must hold the very icon the
            // dialog keeps. TrayIconsTest checks the pictures.
            EXPECT_EQ(c.linkUp ? Probe(dialog).LinkUpIcon() : Probe(dialog).LinkDownIcon(), Probe(dialog).TrayIcon().m_record.hIcon);
            EXPECT_EQ(TRAY_TIMER_ID, Probe(dialog).TrayTimer());
            // The window and the message decide where mouse events on the icon arrive; the other
            // tests send WM_TRAY_CALLBACK to this same window.
            EXPECT_EQ(dialog.m_hWnd, Probe(dialog).TrayIcon().m_record.hWnd);
            EXPECT_EQ(WM_TRAY_CALLBACK, Probe(dialog).TrayIcon().m_record.uCallbackMessage);

            ClickTrayBox(dialog);   // unchecked: icon and timer go
            EXPECT_FALSE(Probe(dialog).TrayIcon().IsShown());
            EXPECT_EQ(0u, Probe(dialog).TrayTimer());
        });
    }
}

// Draws each icon on a white bitmap in memory and samples single pixels. Only the window colour
// differs between the two cases; roof, wall and corner must match. The colours are compared
// exactly, so the screen format must be able to hold them unrounded.
TEST(TrayIconsTest, LinkIconsAreHousesWithLitOrDarkWindows)
{
    struct Case {
        UINT id;
        COLORREF windows;
    } cases[] = { { IDI_LINK_UP, RGB(255, 255, 0) }, { IDI_LINK_DOWN, RGB(0, 0, 128) } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HICON icon = static_cast<HICON>(
            LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(c.id), IMAGE_ICON, 16, 16, 0));
        // The assertion leaves the test at once on failure, so it stands before the device
        // contexts and the bitmap are created and nothing is left to release.
        ASSERT_NE(nullptr, icon);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // The bitmap is made to suit the screen, not dc: a new memory context holds a monochrome
        // bitmap, and one compatible with it would lose the colours.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all = { 0, 0, 16, 16 };
        // The white ground makes transparency visible: where the icon draws nothing, as at (0, 0),
        // the pixel stays white.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
        EXPECT_EQ(c.windows, GetPixel(dc, 5, 10));      // a window
        EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, 7, 2));  // the roof
        EXPECT_EQ(RGB(128, 128, 128), GetPixel(dc, 3, 13));   // the wall
        EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 0, 0));   // transparent corner
        // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        DestroyIcon(icon);
    }
}

TEST_F(TrayTest, NoCurrentAdapterShowsNothing)
{
    SetScenario("SIMA", "adapter=A\n");
    RunDialog([&](CDiagDialog& dialog) {
        // The scenario names one adapter, which has index 0, so index 5 leaves the dialog without
        // a current one.
        Probe(dialog).Adapters().SetCurrent(5);   // no adapter there
        SendMessageA(GetDlgItem(dialog.m_hWnd, IDC_TRAY_CHECK), BM_SETCHECK, BST_CHECKED, 0);
        // Since BM_SETCHECK does not notify the dialog, the click is sent by hand, with the
        // control's id in the low word and BN_CLICKED in the high word.
        SendMessageA(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TRAY_CHECK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog.m_hWnd, IDC_TRAY_CHECK)));
        EXPECT_FALSE(Probe(dialog).TrayIcon().IsShown());
        EXPECT_EQ(0u, Probe(dialog).TrayTimer());
        // The refused request leaves the box checked, so a checked box alone does not prove that
        // an icon is shown.
        EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(dialog.m_hWnd, IDC_TRAY_CHECK), BM_GETCHECK, 0, 0));
        // Gives the dialog a valid current adapter again before it goes on to close.
        Probe(dialog).Adapters().SetCurrent(0);
    });
}

TEST_F(TrayTest, OkWithTheBoxCheckedHidesAndOpenBringsItBack)
{
    SetScenario("SIMA", "adapter=A\nsent=3\nreceived=4\n");
    RunDialog([&](CDiagDialog& dialog) {
        // Only the mark is set here, with no BN_CLICKED, so in the first round it is the OK
        // command that has to bring up the icon and start the timer. In the second round Cancel
        // finds the icon already there.
        SendMessageA(GetDlgItem(dialog.m_hWnd, IDC_TRAY_CHECK), BM_SETCHECK, BST_CHECKED, 0);
        for (UINT command : { IDOK, IDCANCEL }) {
            SCOPED_TRACE(command);
            SendMessageA(dialog.m_hWnd, WM_COMMAND, command, 0);
            EXPECT_FALSE(IsWindowVisible(dialog.m_hWnd));
            // The window is hidden but its modal loop goes on, which is what lets the icon's
            // messages still reach it.
            EXPECT_TRUE(dialog.IsModalLoopRunning());
            EXPECT_TRUE(Probe(dialog).TrayIcon().IsShown());
            EXPECT_EQ("3 tx/4 rx", Tip(dialog));
            EXPECT_EQ(TRAY_TIMER_ID, Probe(dialog).TrayTimer());

            // A double click on the icon runs "&Open".
            EXPECT_EQ(1, SendMessageA(dialog.m_hWnd, WM_TRAY_CALLBACK, IDR_TRAY, WM_LBUTTONDBLCLK));
            EXPECT_TRUE(IsWindowVisible(dialog.m_hWnd));
            EXPECT_TRUE(Probe(dialog).TrayIcon().IsShown());   // the icon stays
        }
        // Unchecked, Cancel ends the run and the icon goes.
        SendMessageA(GetDlgItem(dialog.m_hWnd, IDC_TRAY_CHECK), BM_SETCHECK, BST_UNCHECKED, 0);
        // The same command that hid the dialog in the loop above now ends it; the state of the box
        // makes the difference.
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        EXPECT_FALSE(dialog.IsModalLoopRunning());
        EXPECT_FALSE(Probe(dialog).TrayIcon().IsShown());
    });
}

TEST_F(TrayTest, MouseEventsOnTheIcon)
{
    SetScenario("SIMA", "adapter=A\n");
    RunDialog([&](CDiagDialog& dialog) {
        ClickTrayBox(dialog);
        // A result of 0 is expected for mouse messages that run no command and for an icon id
        // other than IDR_TRAY, even with a double click or a right-button release.
        struct Case {
            WPARAM id;
            LPARAM mouse;
            LRESULT expected;
        } cases[] = {
            { IDR_TRAY, WM_LBUTTONDOWN, 0 }, { IDR_TRAY, WM_LBUTTONUP, 0 }, { IDR_TRAY, WM_RBUTTONDOWN, 0 },
            { IDR_TRAY, WM_MOUSEMOVE, 0 },   { 9999, WM_LBUTTONDBLCLK, 0 }, { 9999, WM_RBUTTONUP, 0 },
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, SendMessageA(dialog.m_hWnd, WM_TRAY_CALLBACK, c.id, c.mouse))
                << c.id << " " << c.mouse;

        // The pointer resting on the icon refreshes it at once.
        SimClearLogOf("SIMA.DLL");
        SendMessageA(dialog.m_hWnd, WM_TRAY_CALLBACK, IDR_TRAY, WM_MOUSEMOVE);
        // The whole log is compared, so one move must read the two counters and the link once, in
        // this order. The log was cleared just before because earlier clicks and moves also
        // refresh.
        EXPECT_EQ("NumberFramesReceived();NumberFramesSent();LinkState();", SimCallLogOf("SIMA.DLL"));

        // A right-button release shows the menu (closed again from inside it).
        SetTimer(nullptr, 0, 200, &CloseMenu);
        // This call does not return while the menu is open. The 200 ms timer set above must
        // therefore exist first, as its callback is what closes the menu.
        EXPECT_EQ(1, SendMessageA(dialog.m_hWnd, WM_TRAY_CALLBACK, IDR_TRAY, WM_RBUTTONUP));
    });
}

TEST_F(TrayTest, MonitorRefreshesEveryTwoSeconds)
{
    SetScenario("SIMA", "adapter=A\n");
    RunDialog([&](CDiagDialog& dialog) {
        ClickTrayBox(dialog);
        SimClearLogOf("SIMA.DLL");
        // The time allows one two-second tick with 300 ms to spare, and messages must be pumped
        // for the timer to be served. The log was cleared after the click, so the first refresh
        // does not count.
        PumpMessages(2300);
        EXPECT_NE(std::string::npos, SimCallLogOf("SIMA.DLL").find("NumberFramesReceived();NumberFramesSent();LinkState();"));
        EXPECT_EQ(TRAY_TIMER_ID, Probe(dialog).TrayTimer());
    });
}

namespace {

// A bare CTrayIcon whose callbacks go to a window of its own.
class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RECT rect = { 0, 0, 10, 10 };
        ASSERT_TRUE(window.CreateEx(0, "STATIC", "", WS_POPUP, rect, nullptr, 0));
        tray.SetCallbackWindow(&window, WM_TRAY_CALLBACK);
    }
    void TearDown() override { window.DestroyWindow(); }

    CWnd window;
    HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(32512) /* IDI_APPLICATION */);
    CTrayIcon tray { IDR_TRAY };
};

} // namespace

TEST_F(TrayIconTest, AddModifyRemoveAndRecoverFromALostIcon)
{
    EXPECT_EQ(static_cast<DWORD>(NOTIFYICONDATAA_V1_SIZE), tray.m_record.cbSize);   // the first, 88-byte form on 32-bit
    EXPECT_STREQ("", tray.m_record.szTip);   // there is no string 4126

    EXPECT_TRUE(tray.RemoveIcon());   // nothing shown: no call, success
    EXPECT_TRUE(tray.SetIconAndTip(icon, std::string(80, 't').c_str()));
    EXPECT_TRUE(tray.IsShown());
    EXPECT_EQ(std::string(63, 't'), tray.m_record.szTip);
    EXPECT_TRUE(tray.SetIconAndTip(icon, nullptr));   // a modify keeps the tip
    EXPECT_EQ(std::string(63, 't'), tray.m_record.szTip);

    // The notification area loses the icon: the next modify fails, the one after adds it back.
    NOTIFYICONDATAA lost = tray.m_record;
    Shell_NotifyIconA(NIM_DELETE, &lost);
    EXPECT_FALSE(tray.SetIconAndTip(icon, "again"));
    EXPECT_FALSE(tray.IsShown());
    EXPECT_TRUE(tray.SetIconAndTip(icon, "again"));
    EXPECT_TRUE(tray.IsShown());

    EXPECT_TRUE(tray.RemoveIcon());
    EXPECT_FALSE(tray.IsShown());
    EXPECT_TRUE(tray.RemoveIcon());
}

TEST_F(TrayIconTest, AddAgainBringsBackALostIconAndLeavesAKeptOneAsItIs)
{
    EXPECT_TRUE(tray.AddAgain());   // nothing shown: nothing added
    EXPECT_FALSE(tray.IsShown());

    ASSERT_TRUE(tray.SetIconAndTip(icon, "tip"));
    NOTIFYICONDATAA probe = tray.m_record;   // a change of nothing succeeds only for an icon the shell has
    for (bool lost : { true, false }) {
        SCOPED_TRACE(lost ? "the shell lost the icon" : "the shell kept the icon");
        if (lost) {
            ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &probe));
        }
        EXPECT_TRUE(tray.AddAgain());
        EXPECT_TRUE(tray.IsShown());
        probe.uFlags = 0;
        EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &probe));
        EXPECT_STREQ("tip", tray.m_record.szTip);
    }
    EXPECT_TRUE(tray.RemoveIcon());
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &probe));
}

namespace {

// The notification area as this Wine shows it on a display without one of
// its own: a "Wine System Tray" window, each icon a child window of it with
// a tooltip window that the tray owns.
HWND ShellTray()
{
    return FindWindowA("__winex11_standalone_tray", nullptr);
}

// The window that shows the one icon in the notification area; null when it shows none.
HWND ShellIconWindow()
{
    return FindWindowExA(ShellTray(), nullptr, "__winex11_tray_icon", nullptr);
}

struct ShownTip {
    HWND tray;
    std::string text;
};

BOOL CALLBACK FindShownTip(HWND window, LPARAM found)
{
    auto* tip = reinterpret_cast<ShownTip*>(found);
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    if (strcmp(className, "tooltips_class32") != 0 || GetWindow(window, GW_OWNER) != tip->tray || !IsWindowVisible(window))
        return TRUE;
    char text[128] = "";
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, &copied);
    tip->text = text;
    return FALSE;
}

// Rests the pointer on the icon, as a user does, and reads the tip the
// notification area shows then; "" when none shows within ten seconds.
std::string TipShownOver(HWND icon)
{
    RECT place;
    GetWindowRect(icon, &place);
    SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    INPUT nudge = {};
    nudge.type = INPUT_MOUSE;
    nudge.mi.dx = 1;
    nudge.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &nudge, sizeof nudge);
    ShownTip tip { ShellTray(), "" };
    for (DWORD end = GetTickCount() + 10000; tip.text.empty() && static_cast<LONG>(end - GetTickCount()) > 0;) {
        PumpMessages(50);   // the icon tells the dialog that the pointer rests on it
        EnumWindows(&FindShownTip, reinterpret_cast<LPARAM>(&tip));
    }
    return tip.text;
}

// Double-clicks the middle of window with the left mouse button, as a user does.
void DoubleClick(HWND window)
{
    RECT place;
    GetWindowRect(window, &place);
    SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    std::vector<INPUT> clicks;
    for (DWORD flags : { MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP }) {
        INPUT click = {};
        click.type = INPUT_MOUSE;
        click.mi.dwFlags = flags;
        clicks.push_back(click);
    }
    SendInput(static_cast<UINT>(clicks.size()), clicks.data(), sizeof(INPUT));
}

} // namespace

TEST_F(TrayTest, TheIconComesBackAtOnceWhenTheShellStartsAgain)
{
    // The shell, started again, has lost every icon and tells every
    // top-level window so: the dialog hidden to the tray hears it sent to
    // itself and among all windows.
    enum Delivery { TO_THE_DIALOG, TO_EVERY_WINDOW };
    for (Delivery delivery : { TO_THE_DIALOG, TO_EVERY_WINDOW }) {
        SCOPED_TRACE(delivery == TO_THE_DIALOG ? "sent to the dialog" : "sent to every top-level window");
        SetScenario("SIMA", "adapter=A\nsent=3\nreceived=4\n");
        RunDialog([&](CDiagDialog& dialog) {
            ClickTrayBox(dialog);
            SendMessageA(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
            ASSERT_FALSE(IsWindowVisible(dialog.m_hWnd));
            ASSERT_NE(nullptr, ShellIconWindow());

            // The icon goes behind the program's back.
            NOTIFYICONDATAA lost = {};
            lost.cbSize = NOTIFYICONDATAA_V1_SIZE;
            lost.hWnd = dialog.m_hWnd;
            lost.uID = IDR_TRAY;
            ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &lost));
            ASSERT_EQ(nullptr, ShellIconWindow());

            if (delivery == TO_THE_DIALOG) {
                SendMessageA(dialog.m_hWnd, AfxTaskbarCreatedMessage(), 0, 0);
            } else {
                DWORD_PTR answer = 0;
                SendMessageTimeoutA(HWND_BROADCAST, AfxTaskbarCreatedMessage(), 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
            }
            // Back when the message has been handled, not with the monitor's next tick.
            HWND icon = ShellIconWindow();
            ASSERT_NE(nullptr, icon) << "no icon in the notification area";
            NOTIFYICONDATAA there = lost;   // changing nothing succeeds only for an icon the shell has
            EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &there));
            EXPECT_EQ("3 tx/4 rx", TipShownOver(icon));

            DoubleClick(icon);
            for (DWORD end = GetTickCount() + 10000; !IsWindowVisible(dialog.m_hWnd) && static_cast<LONG>(end - GetTickCount()) > 0;)
                PumpMessages(20);
            EXPECT_TRUE(IsWindowVisible(dialog.m_hWnd)) << "the double click did not bring the dialog back";
            CheckDlgButton(dialog.m_hWnd, IDC_TRAY_CHECK, BST_UNCHECKED);
        });
    }
}
