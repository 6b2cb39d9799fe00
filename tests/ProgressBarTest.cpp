// The percent progress bar, checked on the pixels it paints.
#include "TestSupport.h"
#include "PercentProgressCtrl.h"
#include <gtest/gtest.h>

namespace {

// Creates a bar of 200 by 24 pixels in a visible popup and checks it through window captures or
// single pixels read from its device context. The strong bar colour lets the filled part be
// measured along the top row. For the repaint tests a marker pixel is put in the bottom right
// corner: drawing the bar wipes it out, so a marker that stays means that nothing was drawn there.
// SetUp lets the first paint pass before a test begins.
const COLORREF GREEN = RGB(0, 255, 70);
const COLORREF MARKER = RGB(255, 0, 255);

class ProgressBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RECT frame = { 0, 0, 260, 80 };
        ASSERT_TRUE(m_parent.CreateEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, frame, nullptr, 0));
        RECT place = { 10, 10, 210, 34 };   // 200 x 24 pixels
        ASSERT_TRUE(m_bar.Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, place, &m_parent, 8200));
        m_bar.SetBarColour(GREEN);
        // Lets the messages of the creation, the first paint among them, run out before a test
        // draws or measures.
        PumpMessages(50);
    }
    void TearDown() override { m_parent.DestroyWindow(); }

    // The first column from the left whose top row is not the bar colour.
    static int FilledWidth(const WindowCapture& shot)
    {
        // With position 2 in the range 0 to 3, columns 0 to 132 are green and x stops at 133. A
        // full bar never meets another colour, so the width check ends the loop at 200.
        int x = 0;
        while (x < shot.Width() && shot.Pixel(x, 0) == GREEN)
            ++x;
        return x;
    }
    static int Count(const WindowCapture& shot, COLORREF colour, int left, int right)
    {
        int count = 0;
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = left; x < right; ++x)
                count += shot.Pixel(x, y) == colour;
        return count;
    }
    void PutMarker()
    {
        HDC dc = GetDC(m_bar.m_hWnd);
        // The last pixel of the 200 by 24 bar. Drawing straight to the device context invalidates
        // nothing, so the marker does not cause a paint that would remove it.
        SetPixel(dc, 199, 23, MARKER);
        ReleaseDC(m_bar.m_hWnd, dc);
    }
    bool MarkerStays()
    {
        HDC dc = GetDC(m_bar.m_hWnd);
        bool stays = GetPixel(dc, 199, 23) == MARKER;
        ReleaseDC(m_bar.m_hWnd, dc);
        return stays;
    }

    CWnd m_parent;
    CPercentProgressCtrl m_bar;
};

} // namespace

TEST(ProgressBarWithoutWindowTest, SetPosAnswersMinusOneAndKeepsThePosition)
{
    CPercentProgressCtrl bar;
    EXPECT_EQ(-1, bar.SetPos(5));
    EXPECT_EQ(0, bar.GetPos());
}

TEST_F(ProgressBarTest, FilledPartIsTheTruncatedShareOfTheWidth)
{
    struct Case {
        int lower, upper, position, expectedWidth;
    } cases[] = {
        { 0, 3, 2, 133 },    // 200 * 2/3 = 133.33
        { 0, 3, 3, 200 },
        { 0, 4, 1, 50 },
        { 0, 3, 0, 0 },
        { 10, 20, 5, 0 },    // below the range: nothing filled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        m_bar.SetRange(c.lower, c.upper);
        m_bar.SetPos(c.position);
        WindowCapture shot(m_bar.m_hWnd);
        EXPECT_EQ(c.expectedWidth, FilledWidth(shot));
        // A full bar has no column after its filled part; column 200 would lie outside the
        // capture.
        if (c.expectedWidth < 200) {
            EXPECT_EQ(GetSysColor(COLOR_WINDOW), shot.Pixel(c.expectedWidth, 0));
        }
    }
}

TEST_F(ProgressBarTest, TextChangesColourWhereTheFilledPartEnds)
{
    m_bar.SetRange(0, 2);
    m_bar.SetPos(1);   // half filled; "50%" straddles the edge at x = 100
    // A row of wide letters reaches well to both sides of x = 100, so each half has enough text
    // pixels to count.
    SetWindowTextA(m_bar.m_hWnd, "WWWWWWWWWWWW");
    WindowCapture shot(m_bar.m_hWnd);
    const COLORREF overBar = GetSysColor(COLOR_WINDOW);
    const COLORREF overBackground = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_GT(Count(shot, overBar, 0, 100), 10);             // text over the bar
    EXPECT_EQ(0, Count(shot, overBackground, 0, 100));
    EXPECT_GT(Count(shot, overBackground, 100, 200), 10);    // text over the rest
    EXPECT_EQ(0, Count(shot, GREEN, 100, 200));
}

TEST_F(ProgressBarTest, WindowTextReplacesThePercentageUntilEmptied)
{
    m_bar.SetRange(0, 3);
    m_bar.SetPos(2);
    WindowCapture percent(m_bar.m_hWnd);
    SetWindowTextA(m_bar.m_hWnd, "Loopback test");
    char text[64] = "";
    // The length leaves out the terminator: 8 letters, a space and 4 letters make 13.
    EXPECT_EQ(13, GetWindowTextA(m_bar.m_hWnd, text, sizeof text));
    EXPECT_STREQ("Loopback test", text);
    WindowCapture named(m_bar.m_hWnd);
    SetWindowTextA(m_bar.m_hWnd, "");
    WindowCapture again(m_bar.m_hWnd);

    auto same = [](const WindowCapture& a, const WindowCapture& b) {
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (a.Pixel(x, y) != b.Pixel(x, y))
                    return false;
        return true;
    };
    // The two pictures must differ, or the equality below would prove nothing about the percentage
    // coming back.
    EXPECT_FALSE(same(percent, named));
    EXPECT_TRUE(same(percent, again));

    // A buffer too small gets the start of the text, terminated.
    SetWindowTextA(m_bar.m_hWnd, "Loopback test");
    // Room for four characters and the terminator, hence the answer 4.
    char small[5];
    EXPECT_EQ(4, SendMessageA(m_bar.m_hWnd, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)));
    EXPECT_STREQ("Loop", small);
}

TEST_F(ProgressBarTest, RepaintsOnlyWhenSomethingVisibleChanges)
{
    m_bar.SetRange(0, 1000);
    m_bar.SetPos(500);
    // Finishes any paint still pending; otherwise it could wipe the marker later and be taken for
    // a repaint by SetPos.
    UpdateWindow(m_bar.m_hWnd);

    PutMarker();
    m_bar.SetPos(500);                       // same width
    EXPECT_TRUE(MarkerStays());
    SetWindowTextA(m_bar.m_hWnd, "");        // same (empty) text: nothing to invalidate
    UpdateWindow(m_bar.m_hWnd);
    EXPECT_TRUE(MarkerStays());

    m_bar.SetPos(600);                       // a new width repaints at once
    // 500 of 1000 fills 100 pixels, 600 fills 120. No message is pumped in between, so the paint
    // has to happen inside SetPos.
    EXPECT_FALSE(MarkerStays());

    PutMarker();
    // Taller only: the filled width stays the same.
    SetWindowPos(m_bar.m_hWnd, nullptr, 0, 0, 200, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    // Together with SWP_NOREDRAW this leaves no paint pending from the resize, so only the SetPos
    // that follows can remove the marker.
    ValidateRect(m_bar.m_hWnd, nullptr);
    m_bar.SetPos(600);                       // after a resize the same position repaints once
    EXPECT_FALSE(MarkerStays());
}

TEST_F(ProgressBarTest, EmptyRangeDrawsNothing)
{
    m_bar.SetRange(5, 5);
    // The answer is the previous position, 0. The new one is kept as given, although 3 lies
    // outside the range 5 to 5.
    EXPECT_EQ(0, m_bar.SetPos(3));
    EXPECT_EQ(3, m_bar.GetPos());
    UpdateWindow(m_bar.m_hWnd);
    PutMarker();
    // Erasing is asked for as well, so a marker that stays shows that neither the background nor
    // the bar was drawn.
    RedrawWindow(m_bar.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_TRUE(MarkerStays());
    RECT update;
    EXPECT_FALSE(GetUpdateRect(m_bar.m_hWnd, &update, FALSE));   // the paint was still completed
}

TEST_F(ProgressBarTest, PartialRepaintMatchesAFullOne)
{
    m_bar.SetRange(0, 3);
    m_bar.SetPos(2);
    SetWindowTextA(m_bar.m_hWnd, "Register test");
    WindowCapture full(m_bar.m_hWnd);
    // Columns 90 to 149 take in the edge of the filled part at 133, so the partial paint has to
    // get both sides of it right.
    RECT part = { 90, 0, 150, 24 };
    RedrawWindow(m_bar.m_hWnd, &part, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(m_bar.m_hWnd);
    int differences = 0;
    // The whole bar is compared, not just the repainted part, so damage outside the part would
    // count too.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x)
            differences += GetPixel(dc, x, y) != full.Pixel(x, y);
    ReleaseDC(m_bar.m_hWnd, dc);
    EXPECT_EQ(0, differences);
}
