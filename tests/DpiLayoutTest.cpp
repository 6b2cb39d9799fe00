// The main dialog, its pages, the rule dialog and the About box at the DPI
// this run was started at (KR220_DPI; 96 when unset): every control lies
// inside its parent, no page is cut by the sheet, the General page's fields
// hold their widest facts whole, and the painted parts
// (the adapter pictures, the title, the tray icon) have the size their DPI
// asks for. ctest runs this program at 96, 120, 144 and 192 DPI, each in a
// Wine prefix of its own.
#include "DialogFixture.h"
#include "DialogProbe.h"
#include "Kr220NicResource.h"
#include "ScreenScale.h"
#include "resource.h"
#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

int ExpectedDpi()
{
    const char* value = getenv("KR220_DPI");
    return value && *value ? atoi(value) : 96;
}

// Sizes given at 96 DPI, at the expected DPI (exact, not by the code under test).
int AtDpi(int pixelsAt96)
{
    return MulDiv(pixelsAt96, ExpectedDpi(), 96);
}

RECT ScreenRect(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    return rect;
}

RECT ClientScreenRect(HWND window)
{
    RECT rect;
    GetClientRect(window, &rect);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string Describe(const RECT& r)
{
    std::ostringstream out;
    out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
    return out.str();
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// Every visible child of parent lies within its client area.
void ExpectChildrenInside(HWND parent, const std::string& what)
{
    RECT client = ClientScreenRect(parent);
    int checked = 0;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        ++checked;
        RECT rect = ScreenRect(child);
        EXPECT_TRUE(Inside(rect, client)) << what << ": control " << GetDlgCtrlID(child) << " \"" << WindowText(child)
                                          << "\" at " << Describe(rect) << " leaves " << Describe(client);
    }
    EXPECT_GT(checked, 0) << what;
}

// The size a page's template asks for, in the page's own dialog units.
SIZE TemplatePixels(HWND page, const PROPSHEETPAGEA& record)
{
    HRSRC found = FindResourceA(record.hInstance, record.pszTemplate, MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(record.hInstance, found)));
    if (!bytes)
        return { 0, 0 };
    const WORD* words = reinterpret_cast<const WORD*>(bytes);
    const auto* size = reinterpret_cast<const short*>(bytes + (words[0] == 1 && words[1] == 0xFFFF ? 22 : 14));
    RECT rect = { 0, 0, size[0], size[1] };
    MapDialogRect(page, &rect);
    return { rect.right, rect.bottom };
}

// The bounding box of the pixels of a capture that match.
template <class Match> RECT BoundsOf(const WindowCapture& shot, const RECT& area, Match match)
{
    RECT box = { area.right, area.bottom, area.left, area.top };
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (match(shot.Pixel(x, y))) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

// How wide text is, in pixels, in the font control draws with.
int TextWidth(HWND control, const std::string& text)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

class DpiLayoutTest : public DialogFixture {
protected:
    DpiLayoutTest() : m_cos("SOFTWARE\\Dravanta\\CoS")
    {
        m_cos.SetDword("ShowPriority", 1);
        SetScenario("SIMA", "pictures=101\nadapter=Simulated Fast Ethernet Adapter\npage=1\nadapter=Second\n");
        SetNicDlls("SIMA.DLL");
    }

    ScratchRegistryKey m_cos;
};

// The main dialog with the shipped plug-in, whose Status page is the sheet's last.
class StatusPageDpiTest : public DialogFixture {
protected:
    StatusPageDpiTest() { SetNicDlls("KR220NIC.DLL"); }
};

// The width the control's text takes on one line in the control's font.
int TextWidth(HWND control)
{
    std::string text = WindowText(control);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT box = { 0, 0, 0, 0 };
    DrawTextA(dc, text.c_str(), -1, &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return box.right;
}

} // namespace

TEST_F(StatusPageDpiTest, StatusPageIsWholeAndItsValuesFitTheirPlaces)
{
    RunDialog([&](CDiagDialog& dialog) {
        CPropertyPage* nicPage = Probe(dialog).NicPage();
        ASSERT_NE(nullptr, nicPage);
        CPropertySheet& sheet = Probe(dialog).Sheet();
        sheet.SetActivePage(sheet.GetPageIndex(nicPage));
        PumpMessages(100);
        HWND page = nicPage->m_hWnd;
        ASSERT_NE(nullptr, page);
        EXPECT_EQ("Status", WindowText(page));

        HWND tab = sheet.GetTabControl();
        RECT area;
        GetClientRect(tab, &area);
        SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
        MapWindowPoints(tab, nullptr, reinterpret_cast<POINT*>(&area), 2);
        EXPECT_TRUE(Inside(ScreenRect(page), area)) << Describe(ScreenRect(page)) << " leaves " << Describe(area);
        ExpectChildrenInside(page, "Status page");

        // Every value of one line shows whole: the longest the page gives
        // (a MAC address, "Not connected", a count of bytes) fit too.
        struct Value {
            int id;
            const char* longest;
        } values[] = {
            { IDC_STATUS_LINK, "Not connected" },      { IDC_STATUS_MTU, "Not available" },
            { IDC_STATUS_TYPE, "Wireless LAN" },       { IDC_STATUS_MAC, "DD:DD:DD:DD:DD:DD" },
            { IDC_STATUS_SPEED, "Receive 866.7 Mbps, transmit 866.7 Mbps" },
            { IDC_STATUS_BYTES_SENT, "999,999,999,999" }, { IDC_STATUS_BYTES_RECEIVED, "999,999,999,999" },
            { IDC_STATUS_RATE_SENT, "Not measured" }, { IDC_STATUS_RATE_RECEIVED, "Not measured" },
        };
        for (const Value& value : values) {
            HWND control = GetDlgItem(page, value.id);
            RECT client;
            GetClientRect(control, &client);
            EXPECT_LE(TextWidth(control), client.right) << "control " << value.id << " \"" << WindowText(control) << "\"";
            SetWindowTextA(control, value.longest);
            EXPECT_LE(TextWidth(control), client.right) << "control " << value.id << " \"" << value.longest << "\"";
        }
        // The graph keeps its place's size: 104 x 38 dialog units.
        RECT graph;
        GetClientRect(GetDlgItem(page, IDC_STATUS_GRAPH), &graph);
        RECT units = { 0, 0, 104, 38 };
        MapDialogRect(page, &units);
        EXPECT_EQ(units.right, graph.right);
        EXPECT_EQ(units.bottom, graph.bottom);
    });
}

TEST(DpiTest, RunsAtItsDpiAndIsDeclaredAware)
{
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(ExpectedDpi(), GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(ExpectedDpi(), ScreenDpi());
    // The test program carries the program's resources, its manifest too.
    EXPECT_TRUE(IsProcessDPIAware());

    // The shipped program declares system awareness in its manifest.
    HMODULE program = LoadLibraryExA((DistFolder() + "kr220dia.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, program);
    HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24) /* RT_MANIFEST */);
    ASSERT_NE(nullptr, found);
    std::string manifest(static_cast<const char*>(LockResource(LoadResource(program, found))),
                         SizeofResource(program, found));
    EXPECT_NE(std::string::npos, manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>"))
        << manifest;
    FreeLibrary(program);
}

TEST_F(DpiLayoutTest, MainDialogAndEveryPageAreWhole)
{
    RunDialog([&](CDiagDialog& dialog) {
        // The sheet's window has an empty border of its own round the tab
        // control; what shows is the tab control.
        HWND tab = Probe(dialog).Sheet().GetTabControl();
        RECT client = ClientScreenRect(dialog.m_hWnd);
        for (HWND child = GetWindow(dialog.m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!IsWindowVisible(child))
                continue;
            RECT rect = ScreenRect(child == SheetOf(dialog) ? tab : child);
            EXPECT_TRUE(Inside(rect, client)) << "control " << GetDlgCtrlID(child) << " at " << Describe(rect)
                                              << " leaves " << Describe(client);
        }

        // The tabs end above the row of OK, Cancel and the tray box, and
        // begin below the adapter list.
        RECT tabs = ScreenRect(tab);
        for (int id : { IDOK, IDCANCEL, IDC_TRAY_CHECK, IDC_TRAY_LABEL }) {
            RECT control = ScreenRect(GetDlgItem(dialog.m_hWnd, id));
            EXPECT_LE(tabs.bottom, control.top) << "control " << id;
        }
        RECT list = ScreenRect(Probe(dialog).CardList()->m_hWnd);
        EXPECT_LE(list.bottom, tabs.top);

        ASSERT_EQ(4, Probe(dialog).Sheet().GetPageCount());   // General, Diagnostics, Priorities, the adapter's
        for (int i = 0; i < Probe(dialog).Sheet().GetPageCount(); ++i) {
            Probe(dialog).Sheet().SetActivePage(i);
            PumpMessages(50);
            HWND page = reinterpret_cast<HWND>(SendMessageA(SheetOf(dialog), PSM_GETCURRENTPAGEHWND, 0, 0));
            ASSERT_NE(nullptr, page);
            std::string name = "page " + WindowText(page);
            SCOPED_TRACE(name);

            // The page lies in the tab control's page area, at its template's full size.
            RECT area;
            GetClientRect(tab, &area);
            SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
            MapWindowPoints(tab, nullptr, reinterpret_cast<POINT*>(&area), 2);
            RECT pageRect = ScreenRect(page);
            EXPECT_TRUE(Inside(pageRect, area)) << Describe(pageRect) << " leaves " << Describe(area);
            EXPECT_TRUE(Inside(pageRect, ClientScreenRect(SheetOf(dialog))));
            SIZE wanted = TemplatePixels(page, Probe(dialog).Sheet().GetPage(i)->m_psp);
            EXPECT_GE(pageRect.right - pageRect.left, wanted.cx);
            EXPECT_GE(pageRect.bottom - pageRect.top, wanted.cy);
            // ... and not much larger: the sheet fits its pages.
            EXPECT_LE(area.right - area.left, wanted.cx + 2);
            EXPECT_LE(area.bottom - area.top, wanted.cy + 2);
            ExpectChildrenInside(page, name);
        }

        // The percentage bar is as high as a line of the page's text.
        Probe(dialog).Sheet().SetActivePage(1);
        PumpMessages(50);
        HWND bar = GetDlgItem(Probe(dialog).TestPage().m_hWnd, IDC_TEST_BAR);
        RECT barClient;
        GetClientRect(bar, &barClient);
        HDC dc = GetDC(bar);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(Probe(dialog).TestPage().m_hWnd, WM_GETFONT, 0, 0)));
        TEXTMETRICA metrics = {};
        GetTextMetricsA(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(bar, dc);
        EXPECT_GE(barClient.bottom, metrics.tmHeight);
    });
}

TEST_F(DpiLayoutTest, GeneralPageFieldsShowTheirWholeText)
{
    // The facts whose form is fixed, as the plug-ins report them, each at its
    // widest: "D" is the widest hex digit of the page's font (checked below),
    // so no instance ID (a GUID), MAC address or memory range is wider.
    struct Case {
        int field;
        const char* text;
    } cases[] = {
        { IDC_INSTANCE_ID, "{6B29FC40-CA47-1067-B31D-00DD010662DA}" },
        { IDC_INSTANCE_ID, "{DDDDDDDD-DDDD-DDDD-DDDD-DDDDDDDDDDDD}" },
        { IDC_MAC_ADDRESS, "DD:DD:DD:DD:DD:DD" },
        { IDC_BUS_SLOT_FUNC, "255/31/7" },
        { IDC_MEMORY_ADDRESS, "0xDDDDDDDD-0xDDDDDDDD" },
    };
    // The summary's first six values, in the plug-in's order; "~" is no text.
    const int SUMMARY_FIELDS[] = { IDC_INSTANCE_ID,   IDC_DESCRIPTION,    IDC_ADAPTER_VERSION,
                                   IDC_MAC_ADDRESS,   IDC_BUS_SLOT_FUNC,  IDC_MEMORY_ADDRESS };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string summary;
        for (int field : SUMMARY_FIELDS)
            summary += std::string(summary.empty() ? "" : "|") + (field == c.field ? c.text : "~");
        SetScenario("SIMA", "adapter=A\nsummary=" + summary + "\n");
        RunDialog([&](CDiagDialog& dialog) {
            HWND control = GetDlgItem(Probe(dialog).GeneralPage().m_hWnd, c.field);
            ASSERT_EQ(c.text, WindowText(control));
            for (char digit : std::string("0123456789ABCDEF"))
                ASSERT_LE(TextWidth(control, std::string(1, digit)), TextWidth(control, "D")) << digit;
            RECT client;
            GetClientRect(control, &client);
            EXPECT_LE(TextWidth(control, c.text), client.right) << "field " << c.field;
        });
    }
}

TEST_F(DpiLayoutTest, RuleDialogAndAboutBoxAreWhole)
{
    RunDialog([&](CDiagDialog& dialog) {
        Probe(dialog).Sheet().SetActivePage(2);
        PumpMessages(50);
        HWND page = Probe(dialog).PriorityPage().m_hWnd;
        ASSERT_NE(nullptr, page);
        DialogAction rule("Application Information", [&](HWND box) {
            ExpectChildrenInside(box, "rule dialog");
            SendMessageA(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
        });
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_COS_NEW, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_COS_NEW)));
        EXPECT_TRUE(rule.Ran());

        DialogAction about("About...", [&](HWND box) {
            ExpectChildrenInside(box, "About box");
            SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        });
        SendMessageA(dialog.m_hWnd, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        EXPECT_TRUE(about.Ran());
    });
}

TEST_F(DpiLayoutTest, ListItemsHoldTheScaledPictureAndTheName)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND list = CardList(dialog);
        BITMAP picture = {};
        GetObjectA(Probe(dialog).CardList()->PictureShown(0), sizeof picture, &picture);
        EXPECT_EQ(AtDpi(32), picture.bmWidth);
        EXPECT_EQ(AtDpi(32), picture.bmHeight);

        int height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        EXPECT_GE(height, AtDpi(32) + AtDpi(10));
        HDC dc = GetDC(list);
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        if (HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)))
            SelectObject(dc, font);
        TEXTMETRICA metrics = {};
        GetTextMetricsA(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(list, dc);
        EXPECT_GE(height, metrics.tmHeight);

        // The painted picture: the bright blue of the simulated card's board
        // (inside its frame) spans 28 of its 32 columns and 17 of its rows,
        // from 2 pixels in; the picture itself sits 2 pixels in. All scaled.
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        WindowCapture shot(list);
        RECT item;
        SendMessageA(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
        RECT board = BoundsOf(shot, item, [](COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 60; });
        EXPECT_NEAR(AtDpi(28), board.right - board.left, 2) << Describe(board);
        EXPECT_NEAR(AtDpi(17), board.bottom - board.top, 2) << Describe(board);
        EXPECT_NEAR(item.left + AtDpi(2) + AtDpi(2), board.left, 1) << Describe(board);
    });
}

TEST_F(DpiLayoutTest, TitleHasTheSizeItsDpiAsks)
{
    RunDialog([&](CDiagDialog& dialog) {
        LOGFONTA font = {};
        GetObjectA(Probe(dialog).TitleFont(), sizeof font, &font);
        EXPECT_EQ(AtDpi(24), font.lfHeight);

        WindowCapture shot(dialog.m_hWnd);
        RECT all = { 0, 0, shot.Width(), shot.Height() };
        RECT text = BoundsOf(shot, all, [](COLORREF c) { return c == RGB(0, 53, 180); });
        // "Vexo" in Arial bold: capital height, about 0.6 of the cell.
        int cell = AtDpi(24);
        EXPECT_GE(text.bottom - text.top, cell * 5 / 10) << Describe(text);
        EXPECT_LE(text.bottom - text.top, cell * 8 / 10) << Describe(text);

        // Two lines under the text, each as thick as 2 pixels at 96 DPI.
        int x = (text.left + text.right) / 2;
        std::vector<int> runs;
        bool inRun = false;
        for (int y = text.bottom; y < shot.Height(); ++y) {
            bool line = shot.Pixel(x, y) == RGB(176, 130, 100);
            if (line && !inRun)
                runs.push_back(0);
            if (line)
                ++runs.back();
            inRun = line;
        }
        ASSERT_EQ(2u, runs.size());
        for (int run : runs)
            EXPECT_EQ(AtDpi(2), run);
    });
}

TEST_F(DpiLayoutTest, TrayIconHasTheSmallIconSize)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND box = GetDlgItem(dialog.m_hWnd, IDC_TRAY_CHECK);
        SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
        SendMessageA(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TRAY_CHECK, BN_CLICKED), reinterpret_cast<LPARAM>(box));
        HICON icon = Probe(dialog).TrayIcon().m_record.hIcon;
        ASSERT_NE(nullptr, icon);

        const int size = GetSystemMetrics(SM_CXSMICON);
        EXPECT_GE(size, AtDpi(16) - 1);
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP mask = {};
        GetObjectA(info.hbmMask, sizeof mask, &mask);
        EXPECT_EQ(size, mask.bmWidth);
        DeleteObject(info.hbmMask);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);

        // Drawn at its own size: the house fills 14 of every 16 rows.
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all = { 0, 0, size, size };
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        int top = size, bottom = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        EXPECT_NEAR(size * 14 / 16, bottom - top, 1);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);

        SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageA(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TRAY_CHECK, BN_CLICKED), reinterpret_cast<LPARAM>(box));
    });
}
