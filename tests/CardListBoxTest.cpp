// The owner-drawn adapter list: item heights, pictures and colours on screen.
#include "DialogFixture.h"
#include "DialogProbe.h"

namespace {

class CardListBoxTest : public DialogFixture {
protected:
    void SetUp() override { SetNicDlls("SIMA.DLL"); }
};

int ItemHeight(HWND list, int index)
{
    return static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, static_cast<WPARAM>(index), 0));
}

RECT ItemRect(HWND list, int index)
{
    RECT rect = {};
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    return rect;
}

// The first column, from the left, in which row y holds a pixel of colour.
int FirstColumnOf(const WindowCapture& shot, COLORREF colour, int top, int bottom)
{
    for (int x = 0; x < shot.Width(); ++x)
        for (int y = top; y < bottom; ++y)
            if (shot.Pixel(x, y) == colour)
                return x;
    return -1;
}

} // namespace

TEST_F(CardListBoxTest, PictureSetsTheItemHeight)
{
    // Picture gives null first, then the 32 x 32 bitmap: the first item has
    // no picture, the later ones share the bitmap.
    SetScenario("SIMA", "pictures=0,101\nadapter=One\nadapter=Two\nadapter=Three\n");
    RunDialog([&](CDiagDialog& dialog) {
        HWND list = CardList(dialog);
        CCardListBox& box = *Probe(dialog).CardList();
        EXPECT_EQ(nullptr, box.m_pictures[0]);
        ASSERT_NE(nullptr, box.m_pictures[1]);
        EXPECT_EQ(box.m_pictures[1], box.m_pictures[2]);
        EXPECT_LT(ItemHeight(list, 0), 42);
        EXPECT_EQ(42, ItemHeight(list, 1));
        EXPECT_EQ(42, ItemHeight(list, 2));
    });
}

TEST_F(CardListBoxTest, SelectedItemHighlightsOnlyItsTextArea)
{
    SetScenario("SIMA", "pictures=0,101\nadapter=No picture\nadapter=Pictured\n");
    RunDialog([&](CDiagDialog& dialog) {
        HWND list = CardList(dialog);
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        const COLORREF window = GetSysColor(COLOR_WINDOW);

        // Item 0 (selected, no picture): highlighted from its left edge.
        RECT first = ItemRect(list, 0);
        WindowCapture shot(list);
        EXPECT_EQ(highlight, shot.Pixel(first.left + 1, first.bottom - 2));
        EXPECT_EQ(highlight, shot.Pixel(first.right - 2, first.bottom - 2));

        // Item 1 selected: the picture sits 2 pixels in, the text area starts at 37.
        ClickListItem(list, 1);
        RECT second = ItemRect(list, 1);
        WindowCapture after(list);
        int y = second.top + 20;
        EXPECT_NE(highlight, after.Pixel(second.left + 36, y));
        EXPECT_EQ(highlight, after.Pixel(second.left + 37, y));
        EXPECT_EQ(highlight, after.Pixel(second.left + 37, second.bottom - 3));
        EXPECT_NE(highlight, after.Pixel(second.left + 1, y));            // the margin is not filled
        EXPECT_NE(window, after.Pixel(second.left + 2 + 16, second.top + 2 + 10));   // the chip of the picture
        EXPECT_EQ(window, after.Pixel(first.left + 1, first.bottom - 2));   // item 0 is no longer highlighted
    });
}

TEST_F(CardListBoxTest, DisabledListShowsGreyTextAndNoSelection)
{
    SetScenario("SIMA", "pictures=0\nadapter=WWWWWWWW\n");
    RunDialog([&](CDiagDialog& dialog) {
        HWND list = CardList(dialog);
        EnableWindow(list, FALSE);
        RECT item = ItemRect(list, 0);
        WindowCapture shot(list);
        EXPECT_EQ(-1, FirstColumnOf(shot, GetSysColor(COLOR_HIGHLIGHT), item.top, item.bottom));
        EXPECT_GE(FirstColumnOf(shot, RGB(128, 128, 128), item.top, item.bottom), 0);
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), shot.Pixel(item.right - 2, item.top + 1));
    });
}

TEST_F(CardListBoxTest, ItemsAfterTheTenthHaveNoPicture)
{
    std::string twelve;
    for (int i = 0; i < 12; ++i)
        twelve += "adapter=Card " + std::to_string(i) + "\n";
    SetScenario("SIMA", twelve);
    RunDialog([&](CDiagDialog& dialog) {
        HWND list = CardList(dialog);
        EXPECT_EQ(12, static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)));
        EXPECT_EQ(42, ItemHeight(list, 9));
        EXPECT_LT(ItemHeight(list, 10), 42);
        EXPECT_LT(ItemHeight(list, 11), 42);
        SendMessageA(list, LB_SETTOPINDEX, 11, 0);
        WindowCapture shot(list);   // drawing them must not read past the picture table
        EXPECT_GT(shot.Width(), 0);
    });
}

TEST_F(CardListBoxTest, FocusOnlyRedrawTogglesTheFocusRectangle)
{
    SetScenario("SIMA", "pictures=0\nadapter=Item\n");
    RunDialog([&](CDiagDialog& dialog) {
        CCardListBox& box = *Probe(dialog).CardList();
        RECT area = { 0, 0, 60, 20 };
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 60, 20);
        HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        FillRect(dc, &area, white);

        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_LISTBOX;
        item.itemID = 0;
        item.itemAction = ODA_FOCUS;
        item.hwndItem = box.m_hWnd;
        item.hDC = dc;
        item.rcItem = area;
        // Pixels of the top edge that are not white: the dotted focus mark.
        auto markedOnTopEdge = [&] {
            int marked = 0;
            for (int x = 0; x < 60; ++x)
                marked += GetPixel(dc, x, 0) != RGB(255, 255, 255);
            return marked;
        };
        box.DrawItem(&item);
        int marked = markedOnTopEdge();
        COLORREF middle = GetPixel(dc, 30, 10);
        box.DrawItem(&item);   // a second toggle removes it again
        int markedAfter = markedOnTopEdge();

        item.itemID = static_cast<UINT>(-1);   // an empty list's focus mark
        box.DrawItem(&item);
        int markedEmpty = markedOnTopEdge();

        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);

        EXPECT_GT(marked, 10);
        EXPECT_EQ(RGB(255, 255, 255), middle);   // the contents are left alone
        EXPECT_EQ(0, markedAfter);
        EXPECT_GT(markedEmpty, 10);
    });
}
