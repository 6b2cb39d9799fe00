// The About box, its hyperlink label and the version-resource reader.
#include "DialogFixture.h"
#include "AboutBox.h"
#include "Branding.h"
#include "FileVersionInfo.h"
#include "kr220version.h"
#include "resource.h"
#include <regex>

namespace {

class AboutBoxTest : public DialogFixture {
protected:
    // Runs a fresh About box and calls body while it is up.
    static void RunAbout(const std::function<void(CAboutBox&)>& body)
    {
        CAboutBox about(nullptr);
        bool ran = false;
        RunDialogWith(about, [&] {
            ran = true;
            body(about);
        });
        EXPECT_TRUE(ran) << "the About box did not open";
    }
    static std::string Text(CAboutBox& about, int id) { return WindowText(GetDlgItem(about.m_hWnd, id)); }

    static int CountColour(HWND window, COLORREF colour)
    {
        WindowCapture shot(window);
        int count = 0;
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x)
                count += shot.Pixel(x, y) == colour;
        return count;
    }
};

const COLORREF BLUE = RGB(0, 0, 255);
const COLORREF PURPLE = RGB(128, 0, 128);

} // namespace

TEST_F(AboutBoxTest, ShowsCopyrightLinkVersionAndBuildTime)
{
    RunAbout([&](CAboutBox& about) {
        EXPECT_EQ("About...", WindowText(about.m_hWnd));
        EXPECT_EQ(BrandingText("LegalCopyright"), Text(about, IDC_ABOUT_COPYRIGHT));
        EXPECT_EQ(BrandingText("Company URL"), Text(about, IDC_ABOUT_LINK));
        EXPECT_EQ("Applet version: " KR220_VERSION_TEXT, Text(about, IDC_ABOUT_VERSION));
        std::string stamp = Text(about, IDC_ABOUT_BUILD);
        EXPECT_EQ(24u, stamp.size()) << stamp;
        EXPECT_TRUE(std::regex_match(stamp, std::regex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun) [A-Z][a-z]{2} [ 1-3][0-9] "
                                                       "[0-2][0-9]:[0-5][0-9]:[0-5][0-9] 20[0-9]{2}")))
            << stamp;
    });
}

namespace {

bool g_aboutBoxSeen = false;

// Closes the About box once it is up, from inside its modal loop.
void CALLBACK CloseAboutBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = FindWindowA(nullptr, "About...");
    if (!box || !IsWindowVisible(box))
        return;
    KillTimer(nullptr, timer);
    g_aboutBoxSeen = true;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

} // namespace

TEST_F(AboutBoxTest, SystemMenuItemOpensTheBox)
{
    SetNicDlls("NOSUCH.DLL");
    RunDialog([&](CDiagDialog& dialog) {
        g_aboutBoxSeen = false;
        UINT_PTR timer = SetTimer(nullptr, 0, 100, &CloseAboutBox);
        SendMessageA(dialog.m_hWnd, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);   // returns when the box is closed
        KillTimer(nullptr, timer);
        EXPECT_TRUE(g_aboutBoxSeen);
        EXPECT_EQ(nullptr, FindWindowA(nullptr, "About..."));
        EXPECT_TRUE(dialog.IsModalLoopRunning());
    });
}

TEST_F(AboutBoxTest, LinkIsBlueUnderlinedAndTurnsPurpleOnceOpened)
{
    RunAbout([&](CAboutBox& about) {
        HWND link = about.m_link.m_hWnd;
        // The first paint asks for clicks.
        EXPECT_GT(CountColour(link, BLUE), 10);
        EXPECT_TRUE(GetWindowLongA(link, GWL_STYLE) & SS_NOTIFY);
        LOGFONTA font = {};
        GetObjectA(about.m_link.m_underlineFont, sizeof font, &font);
        EXPECT_TRUE(font.lfUnderline);

        // A target the shell cannot open: a beep, and still blue.
        SetWindowTextA(link, "Z:\\no\\such\\place.kr220nothing");
        SendMessageA(about.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_LINK, STN_CLICKED), reinterpret_cast<LPARAM>(link));
        EXPECT_FALSE(about.m_link.m_visited);
        EXPECT_EQ(0, CountColour(link, PURPLE));
        // The target was fixed at the first click; a new text does not change it.
        SetWindowTextA(link, "rundll32.exe");
        SendMessageA(about.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_LINK, STN_CLICKED), reinterpret_cast<LPARAM>(link));
        EXPECT_FALSE(about.m_link.m_visited);
        EXPECT_STREQ("Z:\\no\\such\\place.kr220nothing", about.m_link.m_link);
    });
    RunAbout([&](CAboutBox& about) {
        // A new box starts unvisited; a target that opens turns the label purple.
        HWND link = about.m_link.m_hWnd;
        EXPECT_FALSE(about.m_link.m_visited);
        SetWindowTextA(link, "rundll32.exe");   // a program that starts and ends at once
        // The label has no background of its own: let the box repaint under it.
        RedrawWindow(about.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        SendMessageA(about.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_LINK, STN_CLICKED), reinterpret_cast<LPARAM>(link));
        EXPECT_TRUE(about.m_link.m_visited);
        EXPECT_GT(CountColour(link, PURPLE), 10);
        EXPECT_EQ(0, CountColour(link, BLUE));
    });
}

TEST_F(AboutBoxTest, OtherStaticKindsKeepTheDialogsColours)
{
    RunAbout([&](CAboutBox& about) {
        CStaticLink frame;
        RECT rect = { 0, 0, 20, 10 };
        ASSERT_TRUE(frame.CreateEx(0, "STATIC", "", WS_CHILD | SS_BLACKFRAME, rect, &about, 999));
        CDC dc;
        dc.Attach(GetDC(frame.m_hWnd));
        EXPECT_EQ(nullptr, frame.CtlColor(&dc, CTLCOLOR_STATIC));
        ReleaseDC(frame.m_hWnd, dc.Detach());
        frame.DestroyWindow();
    });
}

TEST(FileVersionInfoTest, ReadsTheStringsOfTheFirstTranslation)
{
    CFileVersionInfo info;
    ASSERT_TRUE(info.Load(GetModuleHandleA(nullptr)));   // this program carries the version resource
    EXPECT_EQ(0xFEEF04BDu, info.m_fixed.dwSignature);
    EXPECT_STREQ(KR220_VERSION_TEXT, info.GetString("FileVersion"));
    EXPECT_STREQ("Vexo Networks Inc.", info.GetString("CompanyName"));
    EXPECT_STREQ("", info.GetString("NoSuchString"));

    HMODULE plugin = LoadLibraryA("SIMA.DLL");   // has no version resource
    ASSERT_NE(nullptr, plugin);
    CFileVersionInfo none;
    EXPECT_FALSE(none.Load(plugin));
    EXPECT_STREQ("", none.GetString("FileVersion"));
    FreeLibrary(plugin);
}

TEST(BuildTimeStampTest, NamesTheRightWeekday)
{
    // The stamp's weekday must agree with the calendar for its date.
    std::string stamp = BuildTimeStamp().GetString();
    SYSTEMTIME date = {};
    const char* months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    for (WORD m = 0; m < 12; ++m)
        if (stamp.substr(4, 3) == months[m])
            date.wMonth = static_cast<WORD>(m + 1);
    date.wDay = static_cast<WORD>(atoi(stamp.substr(8, 2).c_str()));
    date.wYear = static_cast<WORD>(atoi(stamp.substr(20, 4).c_str()));
    FILETIME asFileTime;
    ASSERT_TRUE(SystemTimeToFileTime(&date, &asFileTime));
    SYSTEMTIME back;
    FileTimeToSystemTime(&asFileTime, &back);
    const char* weekdays[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    EXPECT_EQ(weekdays[back.wDayOfWeek], stamp.substr(0, 3)) << stamp;
}
