// The whole support report that the main dialog gives an adapter's page when
// the page sends it the registered message: every adapter of every plug-in,
// the General page's facts, the status sections of a plug-in that has
// NicStatusReport (SIMSTAT.DLL) and none for one that lacks it (SIMA.DLL).
#include "ChildProcess.h"
#include "DiagnosticsFixture.h"
#include "DialogProbe.h"
#include <sstream>

namespace {

const char STATUS_SCENARIO[] =
    "adapter=Status One\n"
    "summary=SIM\\0001|Status One|Rev. B2|00:20:09:00:00:01\n"
    "status=Connection|  Link: Connected|Last diagnostic run|  No run was made yet.\n"
    "page=1\n"
    "test=7:0:1500\n"
    "adapter=Status Two\n"
    "summary=SIM\\0002|Status Two\n"
    "status=Connection|  Link: Not connected\n"
    "page=1\n";
const char PLAIN_SCENARIO[] =
    "adapter=Plain\n"
    "summary=SIM\\0003|Plain|~|00:20:09:00:00:03\n";

class SupportReportTest : public DiagnosticsFixture {
protected:
    void SetUp() override
    {
        SetScenario("SIMSTAT", STATUS_SCENARIO);
        SetScenario("SIMA", PLAIN_SCENARIO);
        SetNicDlls("SIMSTAT.DLL;SIMA.DLL");
    }

    // Asks as the page does: of its root window, the size first, then the text.
    static std::string AskForReport(HWND page)
    {
        HWND root = GetAncestor(page, GA_ROOT);
        UINT message = RegisterWindowMessageA("Kr220dia.SupportReport");
        LRESULT size = SendMessageA(root, message, 0, 0);
        EXPECT_GT(size, 1);
        if (size <= 1)
            return "";
        std::string buffer(static_cast<size_t>(size) + 16, '#');
        LRESULT written = SendMessageA(root, message, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer.data()));
        EXPECT_EQ(size, written);
        EXPECT_EQ('\0', buffer[static_cast<size_t>(size) - 1]) << "the NUL ends the text the size was given for";
        EXPECT_EQ('#', buffer[static_cast<size_t>(size)]) << "nothing is written past the capacity";
        return buffer.c_str();
    }

    static HWND NicPageOf(CDiagDialog& dialog)
    {
        Probe(dialog).Sheet().SetActivePage(2);
        PumpMessages(50);
        return Probe(dialog).NicPage()->m_hWnd;
    }
};

// The part of text from the line that starts with from up to the next blank line.
std::string Block(const std::string& text, const std::string& from)
{
    size_t start = text.find(from);
    if (start == std::string::npos)
        return "(no block starting \"" + from + "\")";
    size_t end = text.find("\r\n\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end + 2 - start);
}

// The report's lines, without the program line, which names the program
// that made it and when.
std::vector<std::string> LinesBesidesTheProgramLine(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("Program: ", 0) != 0)
            lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST_F(SupportReportTest, TheDialogAnswersThePagesMessageWithEveryAdapterOfEveryPlugin)
{
    RunDialog([&](CDiagDialog& dialog) {
        std::string text = AskForReport(NicPageOf(dialog));
        ASSERT_EQ(0u, text.find("kr220dia support report\r\nProgram: ")) << text;
        EXPECT_NE(std::string::npos, text.find("\r\nWindows: Windows ")) << text;
        EXPECT_NE(std::string::npos, text.find("\r\nPlug-ins: SIMSTAT.DLL (no version information), SIMA.DLL (no version information)\r\n"))
            << text;
        EXPECT_EQ("Adapter: Status One  (plug-in SIMSTAT.DLL)\r\n"
                  "  Adapter Instance ID: SIM\\0001\r\n"
                  "  Description: Status One\r\n"
                  "  MAC Address: 00:20:09:00:00:01\r\n"
                  "  Adapter Version: Rev. B2\r\n"
                  "  Connection\r\n"
                  "    Link: Connected\r\n"
                  "  Last diagnostic run\r\n"
                  "    No run was made yet.\r\n",
                  Block(text, "Adapter: Status One"));
        EXPECT_EQ("Adapter: Status Two  (plug-in SIMSTAT.DLL)\r\n"
                  "  Adapter Instance ID: SIM\\0002\r\n"
                  "  Description: Status Two\r\n"
                  "  Connection\r\n"
                  "    Link: Not connected\r\n",
                  Block(text, "Adapter: Status Two"));
        // A plug-in without NicStatusReport gives its General facts only; a
        // fact it has no text for is shown empty, as on the page.
        EXPECT_EQ("Adapter: Plain  (plug-in SIMA.DLL)\r\n"
                  "  Adapter Instance ID: SIM\\0003\r\n"
                  "  Description: Plain\r\n"
                  "  MAC Address: 00:20:09:00:00:03\r\n"
                  "  Adapter Version: \r\n",
                  Block(text, "Adapter: Plain"));
        // Every line ends in CRLF, and there is no byte order mark.
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            ASSERT_EQ('\r', text[at - 1]) << "a line ends without CR at " << at;
        EXPECT_EQ("\r\n", text.substr(text.size() - 2));
        EXPECT_EQ('k', text[0]);
    });
}

TEST_F(SupportReportTest, TooSmallABufferGetsTheSizeAndNothingWritten)
{
    RunDialog([&](CDiagDialog& dialog) {
        UINT message = RegisterWindowMessageA("Kr220dia.SupportReport");
        LRESULT size = SendMessageA(dialog.m_hWnd, message, 0, 0);
        ASSERT_GT(size, 100);
        std::string buffer(static_cast<size_t>(size), '#');
        EXPECT_EQ(size, SendMessageA(dialog.m_hWnd, message, static_cast<WPARAM>(size - 1),
                                     reinterpret_cast<LPARAM>(buffer.data())));
        EXPECT_EQ(std::string(static_cast<size_t>(size), '#'), buffer);
    });
}

TEST_F(SupportReportTest, TheCurrentAdapterStaysSelectedInItsPlugin)
{
    RunDialog([&](CDiagDialog& dialog) {
        // The first adapter is the current one; the report reads the second after it.
        ASSERT_EQ(0, Probe(dialog).Adapters().CurrentIndex());
        HWND page = NicPageOf(dialog);
        SimClearLogOf("SIMSTAT.DLL");
        AskForReport(page);
        std::string calls = SimCallLogOf("SIMSTAT.DLL");
        EXPECT_NE(std::string::npos, calls.find("SelectCard(1);")) << calls;
        EXPECT_EQ(calls.rfind("SelectCard("), calls.rfind("SelectCard(0);")) << "the current adapter is selected last: "
                                                                             << calls;
        EXPECT_NE(std::string::npos, calls.find("NicStatusReport(0);")) << calls;
        EXPECT_NE(std::string::npos, calls.find("NicStatusReport(1);")) << calls;
        // The General page still shows the current adapter.
        EXPECT_EQ("Status One", WindowText(GetDlgItem(Probe(dialog).GeneralPage().m_hWnd, IDC_DESCRIPTION)));
    });
}

TEST_F(SupportReportTest, ThePagesTwoAsksMakeOneReportThatAsksEachStatusOnceAsText)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = NicPageOf(dialog);
        SimClearLogOf("SIMSTAT.DLL");
        AskForReport(page);
        std::string calls = SimCallLogOf("SIMSTAT.DLL");
        for (const std::string call : { "NicStatusReport(0);", "NicStatusReport(1);" }) {
            size_t count = 0;
            for (size_t at = calls.find(call); at != std::string::npos; at = calls.find(call, at + 1))
                ++count;
            // Its size, then its text; not its JSON, and not again for the second ask.
            EXPECT_EQ(2u, count) << call << "\n" << calls;
        }
    });
}

TEST_F(SupportReportTest, DuringARunItsPluginIsNotMadeToSelectAnotherAdapter)
{
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenDiagnostics(dialog);
        Click(page, IDC_TEST_CHIP);
        ASSERT_FALSE(Enabled(page, IDC_TEST_CHIP));
        SimClearLogOf("SIMSTAT.DLL");
        std::string text = AskForReport(page);
        std::string calls = SimCallLogOf("SIMSTAT.DLL");
        EXPECT_EQ(std::string::npos, calls.find("SelectCard(")) << calls;
        EXPECT_EQ("Adapter: Status Two  (plug-in SIMSTAT.DLL)\r\n"
                  "  The General page's facts could not be read: a diagnostic run of this plug-in is in progress\r\n"
                  "  Connection\r\n"
                  "    Link: Not connected\r\n",
                  Block(text, "Adapter: Status Two"));
        // The other plug-in is not held up by the run.
        EXPECT_NE(std::string::npos, Block(text, "Adapter: Plain").find("  Description: Plain\r\n")) << text;
        ASSERT_TRUE(WaitForIdle(page));
        EXPECT_EQ("Diagnostic test passed.", Log(page));
    });
}

TEST_F(SupportReportTest, ThePagesReportIsTheReportTheConsoleGives)
{
    // By full path, so that the console program in the shipped files' folder
    // loads the same test plug-ins, from its own key.
    const std::string plugins = TestFolder() + "SIMSTAT.DLL;" + TestFolder() + "SIMA.DLL";
    SetNicDlls(plugins);
    ScratchRegistryKey consoleKey("SOFTWARE\\kr220dia");
    consoleKey.SetString("nicdlls", plugins);
    std::string fromThePage;
    RunDialog([&](CDiagDialog& dialog) { fromThePage = AskForReport(NicPageOf(dialog)); });
    ChildProcess console(DistFolder() + "kr220diag.exe", "report --no-tests", ChildOptions { true, false });
    ASSERT_TRUE(console.Started());
    ASSERT_EQ(0u, console.WaitForExit(60000)) << console.Errors();
    ASSERT_NE(std::string::npos, fromThePage.find("Adapter: Plain")) << fromThePage;
    EXPECT_EQ(LinesBesidesTheProgramLine(fromThePage), LinesBesidesTheProgramLine(console.Output()));
}
