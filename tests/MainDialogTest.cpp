// The main dialog: caption, sheet, adapter selection, failures shown by the
// framework, the system menu, OK and Cancel, and the painted title.
#include "DialogFixture.h"
#include "DialogProbe.h"
#include "SimResource.h"

namespace {

// First and Second each bring a page, Third has none, so one scenario covers both swapping the
// plug-in's tab and removing it.
const char TWO_WITH_PAGES[] = "adapter=First\npage=1\nadapter=Second\npage=1\nadapter=Third\n";

class MainDialogTest : public DialogFixture {
protected:
    // Runs before each test's body. A test that needs other adapters calls SetScenario or
    // SetNicDlls again before it opens a dialog.
    void SetUp() override
    {
        SetScenario("SIMA", TWO_WITH_PAGES);
        SetNicDlls("SIMA.DLL");
    }
};

// Looks the text up in the copy of SIMA.DLL already in the process and does not load it, so call
// it only while a dialog runs. A string that cannot be loaded gives "".
std::string SimString(UINT id)
{
    char text[512] = "";
    LoadStringA(GetModuleHandleA("SIMA.DLL"), id, text, sizeof text);
    return text;
}

} // namespace

TEST_F(MainDialogTest, OpensWithCaptionSheetAndFirstAdapterSelected)
{
    RunDialog([&](CDiagDialog& dialog) {
        EXPECT_EQ("Tavrolin Information and Diagnostics", WindowText(dialog.m_hWnd));
        EXPECT_EQ(nullptr, GetWindow(dialog.m_hWnd, GW_OWNER));
        EXPECT_EQ((std::vector<std::string> { "General", "Diagnostics", "Simulated" }), SheetTabs(SheetOf(dialog)));

        // Without an owner it opens centred on the screen.
        RECT window, work;
        GetWindowRect(dialog.m_hWnd, &window);
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        // Both centres are halved as integers, so odd sizes may differ by one: in a work area 1024
        // wide, a window 501 wide at 261 ends at 762, and 1023 / 2 is 511, not 512.
        EXPECT_NEAR((work.left + work.right) / 2, (window.left + window.right) / 2, 1);
        EXPECT_NEAR((work.top + work.bottom) / 2, (window.top + window.bottom) / 2, 1);
        EXPECT_EQ(0, static_cast<int>(SendMessageA(CardList(dialog), LB_GETCURSEL, 0, 0)));
        EXPECT_EQ(0, Probe(dialog).Adapters().CurrentIndex());
        // The whole log is compared, so one extra, missing or reordered plug-in call fails here.
        // All names are read before the first selection, and UnSelectCard comes before SelectCard
        // even when nothing was selected yet.
        EXPECT_EQ("Version();CardName(0);Picture();CardName(1);CardName(2);UnSelectCard();SelectCard(0);GetNicTab();"
                  "CardSummaryName(0);CardSummaryName(0);",
                  SimCallLogOf("SIMA.DLL"));

        // The sheet sits where the hidden frame marks it, less its own margin.
        RECT frame, sheet;
        // A hidden control still has a rectangle, so the frame can serve as a position mark. Both
        // rectangles are in screen coordinates.
        GetWindowRect(GetDlgItem(dialog.m_hWnd, IDC_SHEET_FRAME), &frame);
        GetWindowRect(SheetOf(dialog), &sheet);
        EXPECT_EQ(frame.left - 7, sheet.left);
        EXPECT_EQ(frame.top - 7, sheet.top);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog.m_hWnd, IDC_SHEET_FRAME)));
        // With this style, keyboard navigation goes into the sheet's child controls instead of
        // treating the sheet as one control.
        EXPECT_TRUE(GetWindowLongA(SheetOf(dialog), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
        EXPECT_TRUE(GetWindowLongA(SheetOf(dialog), GWL_STYLE) & WS_TABSTOP);

        // The adapter list takes the place of its placeholder, with the same
        // id; first in the tab order, it is the control that id finds.
        EXPECT_EQ(CardList(dialog), GetDlgItem(dialog.m_hWnd, IDC_CARD_LIST));
        // GetDlgItem stops at the first child with the id, so the second one is found by walking
        // the siblings behind the list. The walk ends with null if there is none, which the
        // assertion below catches.
        HWND placeholder = GetWindow(CardList(dialog), GW_HWNDNEXT);
        while (placeholder && GetDlgCtrlID(placeholder) != IDC_CARD_LIST)
            placeholder = GetWindow(placeholder, GW_HWNDNEXT);
        ASSERT_NE(nullptr, placeholder);
        EXPECT_FALSE(IsWindowVisible(placeholder));
        EXPECT_EQ(IDC_CARD_LIST, GetDlgCtrlID(CardList(dialog)));
        RECT placeholderRect, listRect;
        GetWindowRect(placeholder, &placeholderRect);
        GetWindowRect(CardList(dialog), &listRect);
        EXPECT_TRUE(EqualRect(&placeholderRect, &listRect));
        DWORD style = static_cast<DWORD>(GetWindowLongA(Probe(dialog).CardList()->m_hWnd, GWL_STYLE));
        const DWORD expected = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY |
                               LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL;
        // Only the listed bits are compared; further styles on the list do no harm.
        EXPECT_EQ(expected, style & expected);
        // Sorting would break the match between a row's number and its adapter's index, on which
        // selection by row depends.
        EXPECT_EQ(0u, style & LBS_SORT);
    });
}

TEST_F(MainDialogTest, SelectingAnotherAdapterReplacesItsPage)
{
    RunDialog([&](CDiagDialog& dialog) {
        CPropertyPage* firstPage = Probe(dialog).NicPage();
        ASSERT_NE(nullptr, firstPage);
        // From here the log holds only what the click causes, not the calls made while opening.
        SimClearLogOf("SIMA.DLL");

        ClickListItem(CardList(dialog), 1);
        EXPECT_EQ(1, Probe(dialog).Adapters().CurrentIndex());
        EXPECT_EQ("UnSelectCard();SelectCard(1);GetNicTab();CardSummaryName(0);CardSummaryName(0);", SimCallLogOf("SIMA.DLL"));
        EXPECT_NE(firstPage, Probe(dialog).NicPage());
        std::vector<std::string> tabs = SheetTabs(SheetOf(dialog));
        // Two program pages and one from the plug-in: a fourth tab would mean the old page was
        // left in. The assertion also keeps back() off an empty vector.
        ASSERT_EQ(3u, tabs.size());
        EXPECT_EQ("Simulated", tabs.back());
        EXPECT_EQ(Probe(dialog).NicPage(), Probe(dialog).Sheet().GetPage(Probe(dialog).Sheet().GetPageCount() - 1));

        // An adapter without a page leaves only the program's pages.
        ClickListItem(CardList(dialog), 2);
        EXPECT_EQ(nullptr, Probe(dialog).NicPage());
        EXPECT_EQ((std::vector<std::string> { "General", "Diagnostics" }), SheetTabs(SheetOf(dialog)));

        // Clicking the adapter that is already selected asks the plug-in nothing.
        SimClearLogOf("SIMA.DLL");
        ClickListItem(CardList(dialog), 2);
        EXPECT_EQ("", SimCallLogOf("SIMA.DLL"));
    });
}

TEST_F(MainDialogTest, SelectionFailureIsShownAndTheDialogGoesOn)
{
    // Broken has page=1 as well, so its missing tab below can only come from the failed selection.
    SetScenario("SIMA", "adapter=First\npage=1\nadapter=Broken\nselect=6\npage=1\nadapter=Third\n");
    RunDialog([&](CDiagDialog& dialog) {
        // Must exist before the click, because the message box comes up during the selection
        // itself.
        MessageBoxWatcher watcher;
        ClickListItem(CardList(dialog), 1);
        ASSERT_EQ(1u, watcher.Texts().size());
        EXPECT_EQ(SimString(IDS_SIM_SELECT), watcher.Texts()[0]);
        // The list and the current index show the new adapter, its page is not added.
        EXPECT_EQ(1, Probe(dialog).Adapters().CurrentIndex());
        EXPECT_EQ(1, static_cast<int>(SendMessageA(CardList(dialog), LB_GETCURSEL, 0, 0)));
        EXPECT_EQ(nullptr, Probe(dialog).NicPage());
        EXPECT_EQ(2u, SheetTabs(SheetOf(dialog)).size());

        // The dialog still works.
        ClickListItem(CardList(dialog), 0);
        EXPECT_EQ(0, Probe(dialog).Adapters().CurrentIndex());
        EXPECT_NE(nullptr, Probe(dialog).NicPage());
    });
}

TEST_F(MainDialogTest, FailureWhileOpeningStillOpensWithoutTitle)
{
    SetScenario("SIMA", "adapter=Broken\nselect=5\n");
    // Created outside the run, since the box appears while the dialog is opening, before the
    // function given to RunDialog is called.
    MessageBoxWatcher watcher;
    RunDialog([&](CDiagDialog& dialog) {
        ASSERT_EQ(1u, watcher.Texts().size());
        EXPECT_EQ(SimString(IDS_SIM_UNSELECT), watcher.Texts()[0]);
        // The failed first selection leaves the title without text and font, yet the window is
        // shown. Compare the test without adapters, where the title is set.
        EXPECT_TRUE(Probe(dialog).TitleText().IsEmpty());
        EXPECT_EQ(nullptr, Probe(dialog).TitleFont().m_hObject);
        EXPECT_TRUE(IsWindowVisible(dialog.m_hWnd));
    });
}

TEST_F(MainDialogTest, SystemMenuEndsWithTheAboutItem)
{
    RunDialog([&](CDiagDialog& dialog) {
        // FALSE asks for the window's own copy of the menu; TRUE would reset it to the default and
        // drop the added items.
        HMENU menu = GetSystemMenu(dialog.m_hWnd, FALSE);
        int count = GetMenuItemCount(menu);
        ASSERT_GE(count, 2);
        // The state is a set of flags, so the separator bit is masked out before comparing.
        EXPECT_EQ(MF_SEPARATOR, GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR);
        EXPECT_EQ(static_cast<UINT>(IDM_ABOUTBOX), GetMenuItemID(menu, count - 1));
        char text[64] = "";
        GetMenuStringA(menu, static_cast<UINT>(count - 1), text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ("About diagnostics...", text);
        // Other system commands still reach the system.
        SendMessageA(dialog.m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        EXPECT_TRUE(IsIconic(dialog.m_hWnd));
        ShowWindow(dialog.m_hWnd, SW_RESTORE);
    });
}

TEST_F(MainDialogTest, OkCancelAndCloseBoxEndTheRun)
{
    struct Case {
        UINT message;
        WPARAM wParam;
        INT_PTR expected;
    } cases[] = {
        { WM_COMMAND, IDOK, IDOK },
        { WM_COMMAND, IDCANCEL, IDCANCEL },
        { WM_CLOSE, 0, IDCANCEL },
    };
    // Each way of ending gets a fresh adapter set and dialog. The dialog is deleted before the set
    // it refers to goes out of scope.
    for (const Case& c : cases) {
        CAdapterSet adapters;
        auto* dialog = new CDiagDialog(nullptr, adapters);
        INT_PTR result = RunDialogWith(*dialog, [&] {
            // Posted, not sent, so that the message is handled from the queue while messages are
            // pumped. By then the loop must have been told to end, and the run returns the
            // expected code.
            PostMessageA(dialog->m_hWnd, c.message, c.wParam, 0);
            PumpMessages(100);
            EXPECT_FALSE(dialog->IsModalLoopRunning());
        });
        EXPECT_EQ(c.expected, result);
        delete dialog;
    }
}

TEST_F(MainDialogTest, NoAdapterLeavesTheTrayControlsDisabled)
{
    // Replaces the list from SetUp with a DLL that gives no adapter; nothing is selected, so no
    // selection can fail and the title is still set.
    SetNicDlls("NOSUCH.DLL");
    RunDialog([&](CDiagDialog& dialog) {
        EXPECT_EQ(0, Probe(dialog).Adapters().CardCount());
        EXPECT_EQ(nullptr, Probe(dialog).Adapters().GetCurrentCard());
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog.m_hWnd, IDC_TRAY_CHECK)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog.m_hWnd, IDC_TRAY_LABEL)));
        EXPECT_EQ((std::vector<std::string> { "General", "Diagnostics" }), SheetTabs(SheetOf(dialog)));
        EXPECT_STREQ("Vexo", Probe(dialog).TitleText());
    });
}

TEST_F(MainDialogTest, TitleIsPaintedBesideTheButtons)
{
    RunDialog([&](CDiagDialog& dialog) {
        // Where the title must be: measured with the same font.
        RECT frame, ok;
        GetWindowRect(GetDlgItem(dialog.m_hWnd, IDC_SHEET_FRAME), &frame);
        GetWindowRect(GetDlgItem(dialog.m_hWnd, IDOK), &ok);
        // The count of 2 maps a RECT as its two corner points, from screen to client coordinates.
        MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<POINT*>(&frame), 2);
        MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<POINT*>(&ok), 2);
        RECT title = { frame.left, ok.top - 3, ok.left, ok.bottom - 3 };
        HDC dc = GetDC(dialog.m_hWnd);
        HGDIOBJ old = SelectObject(dc, Probe(dialog).TitleFont());
        // DT_CALCRECT draws nothing; it pulls the right edge in to the text's width, and the
        // checks below rely on that.
        DrawTextA(dc, "Vexo", -1, &title, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
        // The font belongs to the dialog, so it must not stay selected in the DC when that is
        // released.
        SelectObject(dc, old);
        ReleaseDC(dialog.m_hWnd, dc);

        LOGFONTA font = {};
        GetObjectA(Probe(dialog).TitleFont(), sizeof font, &font);
        // A positive height is the cell height; the same size as a character height would be
        // negative.
        EXPECT_EQ(24, font.lfHeight);
        EXPECT_EQ(700, font.lfWeight);
        EXPECT_STREQ("Arial", font.lfFaceName);

        WindowCapture shot(dialog.m_hWnd);
        // Right and bottom are excluded, so x to x + 1 reads one column. Coordinates are the
        // client ones used for the title rectangle.
        auto countInRect = [&](COLORREF colour, int left, int top, int right, int bottom) {
            int count = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    count += shot.Pixel(x, y) == colour;
            return count;
        };
        const COLORREF blue = RGB(0, 53, 180);
        const COLORREF line = RGB(176, 130, 100);
        // The text: blue pixels inside its rectangle, none around it.
        EXPECT_GT(countInRect(blue, title.left, title.top, title.right, title.bottom), 40);
        EXPECT_EQ(0, countInRect(blue, 0, 0, shot.Width(), title.top));
        EXPECT_EQ(0, countInRect(blue, title.right + 1, 0, shot.Width(), shot.Height()));
        // Leftmost blue column: at the frame's left edge (a glyph's bearing aside).
        int leftmost = shot.Width();
        // Stops at the first column with blue. If there is none, leftmost stays at the width and
        // the upper bound below fails.
        for (int x = 0; x < shot.Width() && leftmost == shot.Width(); ++x)
            if (countInRect(blue, x, title.top, x + 1, title.bottom))
                leftmost = x;
        EXPECT_GE(leftmost, frame.left);
        EXPECT_LE(leftmost, frame.left + 3);

        // Two 2-pixel lines, 2 and 5 pixels below the text, as long as the text.
        for (int below : { 2, 5 }) {
            SCOPED_TRACE(below);
            // The three rows around y must hold exactly two coloured pixels, so the line may start
            // at y - 1 or at y. For 2 the rows are bottom + 1 to + 3, for 5 they are + 4 to + 6,
            // so neither line is counted for the other. The end columns are skipped.
            int y = title.bottom + below;
            for (int x = title.left + 1; x < title.right - 1; ++x)
                EXPECT_EQ(2, countInRect(line, x, y - 1, x + 1, y + 2)) << "x=" << x;
        }
        // The eight rows under the text take in both lines: nothing may run on to their right,
        // nor, in the next check, appear below them.
        EXPECT_EQ(0, countInRect(line, title.right + 2, title.bottom, shot.Width(), title.bottom + 8));
        EXPECT_EQ(0, countInRect(line, 0, title.bottom + 8, shot.Width(), shot.Height()));
    });
}
