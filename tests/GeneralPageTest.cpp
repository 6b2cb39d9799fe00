// The General page: which summary index fills which field, and the notice.
#include "DialogFixture.h"
#include "DialogProbe.h"
#include "resource.h"

namespace {

// The fields in summary-index order; index 9 is the notice.
const int FIELDS[] = { IDC_INSTANCE_ID,   IDC_DESCRIPTION,    IDC_ADAPTER_VERSION, IDC_MAC_ADDRESS,
                       IDC_BUS_SLOT_FUNC, IDC_MEMORY_ADDRESS, IDC_IMAGE_PATH,      IDC_DRIVER_VERSION,
                       IDC_LAST_MODIFIED, IDC_NOTICE,         IDC_COPYRIGHT };

// Builds a scenario line whose values carry their own index, so a value in the wrong field shows
// where it came from. Summary(3, "a") gives "summary=a0|a1|a2" and a line end.
std::string Summary(int count, const char* prefix)
{
    std::string values;
    for (int i = 0; i < count; ++i)
        values += (i ? "|" : "") + std::string(prefix) + std::to_string(i);
    return "summary=" + values + "\n";
}

// Each test starts with SIMA as the only plug-in. The scenario has to be set before RunDialog,
// which opens the dialog that reads it.
class GeneralPageTest : public DialogFixture {
protected:
    void SetUp() override { SetNicDlls("SIMA.DLL"); }

    // The fields are children of the page's window, not of the dialog, so the control is looked up
    // there.
    static std::string Field(CDiagDialog& dialog, int id)
    {
        return WindowText(GetDlgItem(Probe(dialog).GeneralPage().m_hWnd, id));
    }
};

} // namespace

TEST_F(GeneralPageTest, SummaryIndicesFillTheirFields)
{
    struct Case {
        int entries;
        const char* expectedCopyright;
    } cases[] = { { 9, "" }, { 11, "a10" }, { 14, "a10" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        SetScenario("SIMA", "adapter=A\n" + Summary(c.entries, "a"));
        RunDialog([&](CDiagDialog& dialog) {
            // Stops before index 9, the notice, which is checked apart because a9 must not appear
            // in it.
            for (int index = 0; index < 9; ++index)
                EXPECT_EQ("a" + std::to_string(index), Field(dialog, FIELDS[index])) << "index " << index;
            EXPECT_EQ("", Field(dialog, IDC_NOTICE));   // the notice never shows a value
            EXPECT_EQ(c.expectedCopyright, Field(dialog, IDC_COPYRIGHT));
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(Probe(dialog).GeneralPage().m_hWnd, IDC_NOTICE)));

            // What the plug-in was asked, from the last selection on.
            std::string log = SimCallLogOf("SIMA.DLL");
            // The name of index 0 is asked for once on its own, before the walk asks for it again.
            // The walk then takes name and value in pairs, and ends at the first index without a
            // name, whose value is not requested. With 9 entries the last call is
            // CardSummaryName(9).
            std::string expected = "CardSummaryName(0);";
            for (int i = 0; i < c.entries; ++i)
                expected += "CardSummaryName(" + std::to_string(i) + ");CardSummaryValue(" + std::to_string(i) + ");";
            expected += "CardSummaryName(" + std::to_string(c.entries) + ");";
            EXPECT_NE(std::string::npos, log.find("GetNicTab();" + expected)) << log;
        });
    }
}

TEST_F(GeneralPageTest, FieldsFollowTheSelectionAndKeepWhatIsNotReported)
{
    // The adapters report fewer and fewer values: indices 0 to 10, then 0 to 8, then 0 to 2, where
    // "~" stands for a value without text. The selections below build on each other, so their
    // order matters.
    SetScenario("SIMA", "adapter=Eleven\n" + Summary(11, "e") + "adapter=Nine\n" + Summary(9, "n") +
                            "adapter=Gaps\nsummary=g0|~|g2\n");
    RunDialog([&](CDiagDialog& dialog) {
        // The first adapter is already selected when the dialog opens, so no click is needed here.
        EXPECT_EQ("e10", Field(dialog, IDC_COPYRIGHT));
        ClickListItem(CardList(dialog), 1);
        EXPECT_EQ("n0", Field(dialog, IDC_INSTANCE_ID));
        EXPECT_EQ("n8", Field(dialog, IDC_LAST_MODIFIED));
        EXPECT_EQ("e10", Field(dialog, IDC_COPYRIGHT));   // not reported by the second adapter
        ClickListItem(CardList(dialog), 2);
        EXPECT_EQ("g0", Field(dialog, IDC_INSTANCE_ID));
        EXPECT_EQ("", Field(dialog, IDC_DESCRIPTION));      // a value without text empties its field
        EXPECT_EQ("g2", Field(dialog, IDC_ADAPTER_VERSION));
        // Index 3 is beyond the third adapter's list, so the field still shows the second
        // adapter's text. Index 1 was reported without text and is therefore emptied.
        EXPECT_EQ("n3", Field(dialog, IDC_MAC_ADDRESS));
    });
}

TEST_F(GeneralPageTest, WithoutAdapterEveryFieldIsEmpty)
{
    // Replaces the SIMA setting from SetUp with a plug-in that does not load, which leaves no
    // adapter to select.
    SetNicDlls("NOSUCH.DLL");
    RunDialog([&](CDiagDialog& dialog) {
        for (int id : FIELDS)
            EXPECT_EQ("", Field(dialog, id)) << "control " << id;
    });
}

TEST_F(GeneralPageTest, NoticeIsDarkRedAndUnderlinedOnThePageBackground)
{
    SetScenario("SIMA", "adapter=A\n");
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = Probe(dialog).GeneralPage().m_hWnd;
        HWND notice = GetDlgItem(page, IDC_NOTICE);
        // Wide letters give enough coloured pixels for the count below.
        SetWindowTextA(notice, "WWWWWWWW");
        RECT area;
        GetWindowRect(notice, &area);
        // GetWindowRect answers in screen coordinates, while the capture is read in those of the
        // page. The rectangle is converted as two points, its top left and bottom right corners.
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&area), 2);
        WindowCapture shot(page);
        const COLORREF background = shot.Pixel(area.left - 5, area.top);   // the page beside the notice
        int red = 0, other = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                // The match is exact: a pixel is the text colour, the page's background or a
                // failure. A blended edge or a background of the control's own would count as
                // other.
                COLORREF pixel = shot.Pixel(x, y);
                if (pixel == RGB(128, 0, 0))
                    ++red;
                else if (pixel != background)
                    ++other;
            }
        EXPECT_GT(red, 20);
        EXPECT_EQ(0, other);   // no background of its own: the page shows through
        // The text is drawn in an underlined copy of the control's font (the
        // line itself falls below the 8-unit high control).
        LOGFONTA font = {};
        // Without a font object GetObjectA would fill in nothing, and the check below would say
        // little about the cause.
        ASSERT_NE(nullptr, Probe(dialog).GeneralPage().m_notice.m_font.m_hObject);
        GetObjectA(Probe(dialog).GeneralPage().m_notice.m_font, sizeof font, &font);
        EXPECT_TRUE(font.lfUnderline);
    });
}

TEST_F(GeneralPageTest, OtherStaticKindsKeepTheirParentsColours)
{
    SetScenario("SIMA", "adapter=A\n");
    RunDialog([&](CDiagDialog& dialog) {
        // A black frame is a static control without text. For this kind CtlColor returns no brush,
        // which leaves the colours to the parent.
        CMyStatic frame;
        RECT rect = { 0, 0, 40, 20 };
        ASSERT_TRUE(frame.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, rect,
                                   &Probe(dialog).GeneralPage(), 999));
        CDC dc;
        dc.Attach(GetDC(frame.m_hWnd));
        EXPECT_EQ(nullptr, frame.CtlColor(&dc, CTLCOLOR_STATIC));
        // A device context from GetDC has to go back through ReleaseDC with its window. Detach
        // takes the handle out of the wrapper first, so that dc no longer holds it when it goes
        // out of scope.
        ReleaseDC(frame.m_hWnd, dc.Detach());
        frame.DestroyWindow();
    });
}
