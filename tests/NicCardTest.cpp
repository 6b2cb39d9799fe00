// The adapter handle: selection order, the plug-in's failure texts and the
// loading of its strings.
#include "TestSupport.h"
#include "AdapterSet.h"
#include "DiagErr.h"
#include "NicCard.h"
#include "SimResource.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

// Drives the adapter handle against a simulated plug-in whose behaviour each test writes as
// scenario lines, such as adapter names and failure codes. Load hands the scenario to the plug-in,
// a CNicCard made on m_dll makes the calls, and the tests compare the results with the plug-in's
// call log and with strings read straight from its resources. Failures arrive as raised errors,
// which DiagErrTextOf turns into text. The status report test at the end needs no DLL: it puts a
// function of its own into an otherwise empty CNicDll.
class NicCardTest : public ::testing::Test {
protected:
    void Load(const std::string& scenario) { ASSERT_TRUE(LoadSimPlugin(m_dll, "SIMA.DLL", scenario)); }
    std::string Calls() { return SimCallLogOf("SIMA.DLL"); }

    CNicDll m_dll;
};

// The system's text for a code, asked of the system itself.
std::string SystemText(DWORD code)
{
    char text[512] = "";
    // No arguments are passed for inserts, so the flag that leaves placeholders such as %1 as they
    // are is required.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, LANG_USER_DEFAULT, text,
                   sizeof text, nullptr);
    return text;
}

std::string DllString(HMODULE module, UINT id)
{
    char text[1024] = "";
    LoadStringA(module, id, text, sizeof text);
    return text;
}

} // namespace

TEST_F(NicCardTest, SelectReleasesThenSelects)
{
    Load("adapter=A\nadapter=B\n");
    CNicCard card(&m_dll, 1);
    EXPECT_EQ(0, card.Select());
    // The release is called even though this handle had selected nothing before.
    EXPECT_EQ("UnSelectCard();SelectCard(1);", Calls());
}

TEST_F(NicCardTest, SelectFailuresCarryThePluginsText)
{
    struct Case {
        const char* scenario;
        int card;
        UINT stringId;
        const char* expectedCalls;
    } cases[] = {
        // The selected adapter refuses to be released: SelectCard is never called.
        { "adapter=A\nunselect=5\nadapter=B\n", 1, IDS_SIM_UNSELECT, "SelectCard(0);UnSelectCard();" },
        { "adapter=A\nadapter=B\nselect=6\n", 1, IDS_SIM_SELECT, "SelectCard(0);UnSelectCard();SelectCard(1);" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        CNicDll dll;
        ASSERT_TRUE(LoadSimPlugin(dll, "SIMA.DLL", c.scenario));
        CNicCard first(&dll, 0);
        // Gives the second handle's Select an adapter to release. The log is cleared afterwards,
        // so it holds only the calls of the Select under test.
        first.Select();
        SimClearLogOf("SIMA.DLL");
        CNicCard card(&dll, c.card);
        std::string text = DiagErrTextOf([&] { card.Select(); });
        EXPECT_EQ(DllString(dll.m_hModule, c.stringId), text);
        // The log was cleared after adapter 0 was selected.
        EXPECT_EQ(std::string(c.expectedCalls).substr(strlen("SelectCard(0);")), Calls());
    }
}

TEST_F(NicCardTest, LoadDllStringGetsLongStringsWhole)
{
    Load("adapter=A\n");
    CNicCard card(&m_dll, 0);
    struct Case {
        UINT id;
        int length;
    } cases[] = { { IDS_SIM_LOOPBACK, 13 }, { IDS_SIM_LONG255, 255 }, { IDS_SIM_LONG300, 300 } };
    // The lengths 255 and 300 lie on both sides of a 256-byte buffer, so a fixed buffer of that
    // size would cut the last one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CString text = "old";
        EXPECT_EQ(c.length, card.LoadDllString(text, c.id));
        EXPECT_EQ(c.length, text.GetLength());
        EXPECT_EQ(DllString(m_dll.m_hModule, c.id), std::string(text));
    }
}

TEST_F(NicCardTest, MissingStringNamesItsIdAndTheSystemsReason)
{
    Load("adapter=A\n");
    CNicCard card(&m_dll, 0);
    CString text;
    std::string message = DiagErrTextOf([&] { card.LoadDllString(text, 12); });
    std::string reason = SystemText(ERROR_RESOURCE_NAME_NOT_FOUND);
    // The system ends its text with a line break, while the message is expected to have exactly
    // one after the reason.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
        reason.pop_back();
    ASSERT_FALSE(reason.empty());
    EXPECT_EQ(("Cannot load string resource 12\n" + reason + "\n").substr(0, 127), message);
}

TEST_F(NicCardTest, LongFailureTextsAreCutTo127Characters)
{
    Load("adapter=A\nadapter=B\nselect=22\n");
    CNicCard card(&m_dll, 1);
    std::string text = DiagErrTextOf([&] { card.Select(); });
    EXPECT_EQ(DllString(m_dll.m_hModule, IDS_SIM_LONG200).substr(0, 127), text);
}

TEST_F(NicCardTest, TestNameReturnsIdsAndRaisesFailures)
{
    // The second test's value is 9 with the top bit set. GetTestName raises the text for 9 instead
    // of returning an id, and index 2, past the last test, simply gives 0.
    Load("adapter=A\ntest=7:0\ntest=0x80000009:0\n");
    CNicCard card(&m_dll, 0);
    card.Select();
    EXPECT_EQ(IDS_SIM_LOOPBACK, card.GetTestName(0));
    EXPECT_EQ(DllString(m_dll.m_hModule, IDS_SIM_CABLE), DiagErrTextOf([&] { card.GetTestName(1); }));
    EXPECT_EQ(0, card.GetTestName(2));
}

TEST_F(NicCardTest, ForwardersReturnThePluginsAnswers)
{
    Load("adapter=A\nsent=12\nreceived=0x80000001\nsummary=first|~\ntest=7:9\n");
    CNicCard card(&m_dll, 0);
    card.Select();
    EXPECT_EQ(12, card.GetFramesSent());
    // The top bit marks a failure for a test name, but a frame count with it set is passed on as a
    // negative number and raises nothing.
    EXPECT_EQ(static_cast<int>(0x80000001), card.GetFramesReceived());
    char value[52] = "";
    EXPECT_NE(0, card.GetSummaryValue(0, value));
    EXPECT_STREQ("first", value);
    EXPECT_EQ(0, card.GetSummaryValue(1, value));
    // A failing test is an ordinary answer here: the id of its text is returned, not raised.
    EXPECT_EQ(IDS_SIM_CABLE, card.RunTest(0));
    EXPECT_EQ(0, card.RestartNic());
    EXPECT_EQ(nullptr, card.GetNicTab());
}

TEST(CurrentCardTest, NullWhileNoAdapterIsListed)
{
    CAdapterSet adapters;
    ASSERT_EQ(0, adapters.CardCount());
    // With no adapter listed even index 0 is out of range, and the lookup must give null, not a
    // handle to nothing.
    for (int index : { -1, 0, 1, MAX_CARDS }) {
        adapters.SetCurrent(index);
        EXPECT_EQ(nullptr, adapters.GetCurrentCard()) << index;
    }
}

namespace {

// A plug-in's NicStatusReport that tells a report of g_reportSize bytes, NUL
// included, and writes it when there is room.
int g_reportSize = 0;
// Tells the full size whether or not it wrote, so a caller can ask first and then come back with
// enough room.
int __cdecl SizedStatusReport(int, int, char* buffer, int capacity)
{
    if (buffer && capacity >= g_reportSize) {
        memset(buffer, 'x', static_cast<size_t>(g_reportSize - 1));
        buffer[g_reportSize - 1] = '\0';
    }
    return g_reportSize;
}

} // namespace

TEST(NicCardStatusReportTest, AReportOfUpToOneMegabyteIsReadAndALargerOneIsNot)
{
    CNicDll dll;
    dll.m_statusReport = &SizedStatusReport;
    CNicCard card(&dll, 0);
    const int MEGABYTE = 1 << 20;
    for (bool json : { false, true }) {
        SCOPED_TRACE(json ? "json" : "text");
        std::string text = "old";
        // The limit counts the NUL: 1048576 bytes are accepted and leave 1048575 characters.
        g_reportSize = MEGABYTE;
        EXPECT_TRUE(card.ReadStatusReport(json, text));
        EXPECT_EQ(static_cast<size_t>(MEGABYTE - 1), text.size());
        g_reportSize = MEGABYTE + 1;
        EXPECT_FALSE(card.ReadStatusReport(json, text));
        // The refused report must also clear the text, which still held the report accepted just
        // before.
        EXPECT_EQ("", text);
    }
}
