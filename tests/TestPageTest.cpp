// The Diagnostics page: runs on the worker thread, their results, stopping,
// and what an adapter change does to a run.
#include "DiagnosticsFixture.h"
#include "DialogProbe.h"
#include "SimResource.h"
#include "PostedString.h"

namespace {

// Runs the Diagnostics page inside a real dialog against a simulated plug-in. Each test describes
// the adapters and their tests with SetScenario before RunDialog, then clicks in the lambda and
// compares the page's log, bar and buttons, and often the plug-in's call log, with what it
// expects. In a line such as test=8:0:400 the numbers are the string that names the test, its
// result (0 passes) and the milliseconds it lasts. The worker reports to the page by posted
// messages, so messages must be let through, with PumpMessages or WaitForIdle, before a result can
// be read.
class TestPageTest : public DiagnosticsFixture {
protected:
    // One plug-in is the default for this fixture. A test that needs two calls SetNicDlls again
    // before RunDialog.
    void SetUp() override { SetNicDlls("SIMA.DLL"); }
};

// The RunTest calls in a copy of the simulated plug-in's call log, in order.
std::string RunTestCalls(const std::string& calls)
{
    std::string runs;
    // Each piece runs from the name up to and including its semicolon. In
    // "SelectCard(0);RunTest(0);" the name is found at 14 and the semicolon at 24, so 24 - 14 + 1
    // = 11 characters, "RunTest(0);", are taken. The next search starts one past the last hit, or
    // it would find the same call for ever.
    for (size_t at = calls.find("RunTest("); at != std::string::npos; at = calls.find("RunTest(", at + 1))
        runs += calls.substr(at, calls.find(';', at) - at + 1);
    return runs;
}

} // namespace

TEST_F(TestPageTest, StartsIdleWithAnEmptyBar)
{
    SetScenario("SIMA", "adapter=A\ntest=7:0\n");
    RunDialog([&](CDiagDialog& dialog) {
        EXPECT_EQ(nullptr, Probe(dialog).TestPage().m_hWnd);   // made only when the tab is first shown
        HWND page = OpenDiagnostics(dialog);
        ASSERT_NE(nullptr, page);
        EXPECT_TRUE(Enabled(page, IDC_TEST_CHIP));
        EXPECT_FALSE(Enabled(page, IDC_STOP_TESTING));
        // The bar stays disabled until a run has been started; RunOutcomes checks that it is
        // enabled afterwards.
        EXPECT_FALSE(IsWindowEnabled(Probe(dialog).TestPage().m_bar.m_hWnd));
        EXPECT_EQ(IDC_TEST_BAR, GetDlgCtrlID(Probe(dialog).TestPage().m_bar.m_hWnd));
        EXPECT_EQ("", Log(page));
    });
}

// Each row is one whole run. The position counts the tests that passed before the run ended: with
// results 0, 9, 0 the second test fails, the third is not run and the bar stays at 1. An adapter
// without tests passes at position 0, and RestartNIC is called even then. A result whose text
// cannot be found still counts as a failure, with a fallback text in the log.
TEST_F(TestPageTest, RunOutcomes)
{
    struct Case {
        const char* tests;
        const char* expectedLog;   // empty: the plug-in's string 9
        int expectedPosition;
        COLORREF expectedColour;
        const char* expectedBarText;
        const char* expectedRuns;
    } cases[] = {
        { "test=7:0\ntest=8:0\ntest=7:0\n", "Diagnostic test passed.", 3, TEST_OK_COLOUR, "",
          "RunTest(0);RunTest(1);RunTest(2);RestartNIC();" },
        { "test=7:0\ntest=8:9\ntest=7:0\n", "", 1, TEST_FAIL_COLOUR, "Register test",
          "RunTest(0);RunTest(1);RestartNIC();" },
        { "", "Diagnostic test passed.", 0, TEST_OK_COLOUR, "", "RestartNIC();" },
        { "test=7:0x80000017\n", "Diagnostic test aborted.", 0, TEST_FAIL_COLOUR, "Loopback test",
          "RunTest(0);RestartNIC();" },
        { "test=7:0x80000999\n", "Cannot load erro string", 0, TEST_FAIL_COLOUR, "Loopback test",
          "RunTest(0);RestartNIC();" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tests);
        SetScenario("SIMA", std::string("adapter=A\n") + c.tests);
        RunDialog([&](CDiagDialog& dialog) {
            HWND page = OpenDiagnostics(dialog);
            // Cleared after the page is open, so that the log holds just the calls from the click
            // on.
            SimClearLogOf("SIMA.DLL");
            Click(page, IDC_TEST_CHIP);
            // An ASSERT leaves only this lambda, so the rows after a failed one are still tried.
            ASSERT_TRUE(WaitForIdle(page));
            std::string expectedLog = *c.expectedLog ? c.expectedLog : SimText(IDS_SIM_CABLE);
            EXPECT_EQ(expectedLog, Log(page));
            EXPECT_EQ(c.expectedPosition, Probe(dialog).TestPage().m_bar.GetPos());
            EXPECT_EQ(c.expectedColour, Probe(dialog).TestPage().m_bar.GetBarColour());
            EXPECT_EQ(c.expectedBarText, BarText(dialog));
            EXPECT_FALSE(Enabled(page, IDC_STOP_TESTING));
            EXPECT_TRUE(IsWindowEnabled(Probe(dialog).TestPage().m_bar.m_hWnd));
            std::string calls = SimCallLogOf("SIMA.DLL");
            std::string runs = RunTestCalls(calls);
            // RunTestCalls drops all other calls, so RestartNIC is joined on here. The result says
            // that it was called, not where in the order or how often.
            if (calls.find("RestartNIC();") != std::string::npos)
                runs += "RestartNIC();";
            EXPECT_EQ(c.expectedRuns, runs);
        });
    }
}

TEST_F(TestPageTest, StopBetweenTestsAbortsTheRun)
{
    // The first test lasts 400 ms and the stop comes about 100 ms after the start, which puts it
    // well inside test 0.
    SetScenario("SIMA", "adapter=A\ntest=7:0:400\ntest=8:0\ntest=7:0\n");
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenDiagnostics(dialog);
        SimClearLogOf("SIMA.DLL");
        Click(page, IDC_TEST_CHIP);
        // The buttons change over in the click itself, so this is checked before any message of
        // the worker is let through.
        EXPECT_FALSE(Enabled(page, IDC_TEST_CHIP));
        EXPECT_TRUE(Enabled(page, IDC_STOP_TESTING));
        PumpMessages(100);
        Click(page, IDC_STOP_TESTING);   // during test 0: it runs to its end, then the run stops
        // Stopping waits for the worker, so the buttons are back as soon as the click returns. The
        // log text comes with the worker's posted end, which is why it is read only after
        // WaitForIdle.
        EXPECT_TRUE(Enabled(page, IDC_TEST_CHIP));
        EXPECT_FALSE(Enabled(page, IDC_STOP_TESTING));
        ASSERT_TRUE(WaitForIdle(page));
        EXPECT_EQ("Diagnostic test aborted.", Log(page));
        // Test 0 was allowed to finish and is counted, although the run as a whole is aborted.
        EXPECT_EQ(1, Probe(dialog).TestPage().m_bar.GetPos());
        EXPECT_EQ(TEST_FAIL_COLOUR, Probe(dialog).TestPage().m_bar.GetBarColour());
        std::string calls = SimCallLogOf("SIMA.DLL");
        EXPECT_NE(std::string::npos, calls.find("RunTest(0);"));
        EXPECT_EQ(std::string::npos, calls.find("RunTest(1);"));
        EXPECT_NE(std::string::npos, calls.find("RestartNIC();"));
        EXPECT_FALSE(Probe(dialog).TestPage().m_worker.HasRun());
    });
}

// A stop takes effect between tests. After the last one there is nothing left to give up, so the
// run ends with its normal result.
TEST_F(TestPageTest, StopDuringTheLastTestStillPasses)
{
    SetScenario("SIMA", "adapter=A\ntest=7:0\ntest=8:0:400\n");
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenDiagnostics(dialog);
        Click(page, IDC_TEST_CHIP);
        // Polls for up to about a second until the bar names the second test, which shows that the
        // last test has begun. That test lasts 400 ms, so a poll every 10 ms leaves ample time to
        // click while it runs.
        for (int i = 0; i < 100 && BarText(dialog) != "Register test"; ++i)
            PumpMessages(10);
        ASSERT_EQ("Register test", BarText(dialog));
        Click(page, IDC_STOP_TESTING);
        ASSERT_TRUE(WaitForIdle(page));
        EXPECT_EQ("Diagnostic test passed.", Log(page));
    });
}

TEST_F(TestPageTest, AdapterChangeStopsTheRunAndShowsNothingOfIt)
{
    // The second test of A would fail, so a run that went on after the change would leave a
    // failure in the log and on the bar.
    SetScenario("SIMA", "adapter=A\ntest=7:0:400\ntest=8:9\nadapter=B\ntest=7:0\n");
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenDiagnostics(dialog);
        Click(page, IDC_TEST_CHIP);
        PumpMessages(100);
        ClickListItem(CardList(dialog), 1);
        EXPECT_FALSE(Probe(dialog).TestPage().m_worker.HasRun());
        // Longer than the roughly 300 ms that test 0 still had to go, so late messages would have
        // arrived by now.
        PumpMessages(600);   // anything the old run posted has been dropped
        EXPECT_EQ("", Log(page));
        EXPECT_EQ("", BarText(dialog));
        EXPECT_EQ(0, Probe(dialog).TestPage().m_bar.GetPos());
        EXPECT_EQ(TEST_OK_COLOUR, Probe(dialog).TestPage().m_bar.GetBarColour());
        EXPECT_TRUE(Enabled(page, IDC_TEST_CHIP));
        EXPECT_FALSE(Enabled(page, IDC_STOP_TESTING));
    });
}

// A run after a change of adapter runs the tests of the adapter selected
// now, not those of the one before: in one plug-in, which is asked to select
// again, and in another plug-in. A has one test that passes, B three, the
// last of which fails.
TEST_F(TestPageTest, ARunAfterAnAdapterChangeRunsTheNewAdaptersTests)
{
    // The two adapters differ in number, names and outcome of their tests, so a run with the wrong
    // adapter's tests cannot give the expected log, position or calls.
    const char ADAPTER_A[] = "adapter=A\ntest=7:0\n";
    const char ADAPTER_B[] = "adapter=B\ntest=8:0\ntest=8:0\ntest=7:9\n";
    struct Case {
        const char* what;
        std::string nicDlls;
        std::string simA;
        std::string simB;
        const char* pluginOfB;
    } cases[] = {
        { "one plug-in", "SIMA.DLL", std::string(ADAPTER_A) + ADAPTER_B, "", "SIMA.DLL" },
        { "two plug-ins", "SIMA.DLL;SIMB.DLL", ADAPTER_A, ADAPTER_B, "SIMB.DLL" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetNicDlls(c.nicDlls);
        SetScenario("SIMA", c.simA);
        // With one plug-in both adapters stand in SIMA's scenario and there is none for SIMB.
        if (!c.simB.empty())
            SetScenario("SIMB", c.simB);
        RunDialog([&](CDiagDialog& dialog) {
            HWND page = OpenDiagnostics(dialog);
            Click(page, IDC_TEST_CHIP);
            ASSERT_TRUE(WaitForIdle(page));
            ASSERT_EQ("Diagnostic test passed.", Log(page));

            ClickListItem(CardList(dialog), 1);
            ASSERT_EQ(1, Probe(dialog).Adapters().CurrentIndex());
            // With one plug-in the run of A is in the same log, and its RunTest(0) would be
            // counted as one of B's.
            SimClearLogOf(c.pluginOfB);
            Click(page, IDC_TEST_CHIP);
            ASSERT_TRUE(WaitForIdle(page));
            EXPECT_EQ(SimText(IDS_SIM_CABLE), Log(page));
            // B's first two tests pass and the third fails, so the bar stops at 2 with the name of
            // the failing test.
            EXPECT_EQ(2, Probe(dialog).TestPage().m_bar.GetPos());
            EXPECT_EQ("Loopback test", BarText(dialog));
            std::string calls = SimCallLogOf(c.pluginOfB);
            EXPECT_EQ("RunTest(0);RunTest(1);RunTest(2);", RunTestCalls(calls)) << calls;
        });
    }
}

TEST_F(TestPageTest, WorkerThatOverrunsTheStopIsEndedBeforeTheStopReturns)
{
    // The test lasts 20 seconds, longer than the stop is prepared to wait.
    SetScenario("SIMA", "adapter=A\ntest=7:0:20000\n");
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenDiagnostics(dialog);
        SimClearLogOf("SIMA.DLL");
        Click(page, IDC_TEST_CHIP);
        PumpMessages(100);
        HANDLE worker = nullptr;
        // A handle of the test's own keeps the thread object waitable after the stop, whatever
        // becomes of the worker's handle. SYNCHRONIZE is the only right a wait needs.
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), Probe(dialog).TestPage().m_worker.ThreadHandle(),
                                    GetCurrentProcess(), &worker, SYNCHRONIZE, FALSE, 0));
        DWORD start = GetTickCount();
        Click(page, IDC_STOP_TESTING);   // waits ten seconds, then gives up on the worker
        DWORD waited = GetTickCount() - start;
        // The thread has ended when the stop returns, so the plug-in may go.
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(worker, 0));
        CloseHandle(worker);
        // The lower limit allows a second of slack below the ten-second wait. The upper one lies
        // well under the nearly 20 seconds that waiting for the test's own end would take.
        EXPECT_GE(waited, 9000u);
        EXPECT_LT(waited, 15000u) << "the worker was waited for, not ended";
        EXPECT_FALSE(Probe(dialog).TestPage().m_worker.HasRun());
        PumpMessages(200);
        // The worker was ended inside RunTest, so it posted no result and, as checked below, never
        // came to RestartNIC.
        EXPECT_EQ("", Log(page));
        EXPECT_TRUE(Enabled(page, IDC_TEST_CHIP));
        EXPECT_FALSE(Enabled(page, IDC_STOP_TESTING));
        EXPECT_EQ(std::string::npos, SimCallLogOf("SIMA.DLL").find("RestartNIC();"));
    });
    // RunDialog has returned, so the plug-in must be unloaded even after a worker was ended by
    // force.
    EXPECT_EQ(nullptr, GetModuleHandleA("SIMA.DLL"));
}

TEST_F(TestPageTest, BarAndTestNameAdvanceDuringASlowRun)
{
    // Three slow tests with names that tell them apart.
    SetScenario("SIMA", "adapter=A\ntest=7:0:500\ntest=8:0:500\ntest=9:0:500\n");
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenDiagnostics(dialog);
        Click(page, IDC_TEST_CHIP);
        // What the bar shows while the run goes, each change once.
        std::vector<std::pair<int, std::string>> shown;
        // The run is over when Stop Testing is disabled. It takes about 1.5 seconds; the
        // ten-second limit keeps a run that hangs from blocking the test. Looking every 20 ms
        // cannot miss a step of 500 ms.
        for (DWORD end = GetTickCount() + 10000; Enabled(page, IDC_STOP_TESTING) && GetTickCount() < end;) {
            PumpMessages(20);
            // The run may have ended during the pump. The bar then shows its final state, position
            // 3, which is not a step of the run and must not be recorded.
            if (!Enabled(page, IDC_STOP_TESTING))
                break;
            std::pair<int, std::string> now { Probe(dialog).TestPage().m_bar.GetPos(), BarText(dialog) };
            // Before the first report the bar shows its percentage, without a name.
            if (!now.second.empty() && (shown.empty() || shown.back() != now))
                shown.push_back(now);
        }
        // Each position is the number of tests finished while the named one runs, so the first
        // name goes with 0 and the last with 2.
        const std::vector<std::pair<int, std::string>> expected = {
            { 0, SimText(IDS_SIM_LOOPBACK) },
            { 1, SimText(IDS_SIM_REGISTERS) },
            { 2, SimText(IDS_SIM_CABLE) },
        };
        EXPECT_EQ(expected, shown);
        ASSERT_TRUE(WaitForIdle(page));
        EXPECT_EQ("Diagnostic test passed.", Log(page));
        EXPECT_EQ(3, Probe(dialog).TestPage().m_bar.GetPos());
    });
}

// The dialog is closed about 50 ms into a run of 600 ms, while the plug-in's code is still
// executing on the worker thread. Unloading the DLL before that thread has ended would take the
// code away from under it.
TEST_F(TestPageTest, ClosingTheDialogDuringARunWaitsForTheWorker)
{
    SetScenario("SIMA", "adapter=A\ntest=7:0:300\ntest=8:0:300\n");
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenDiagnostics(dialog);
        Click(page, IDC_TEST_CHIP);
        PumpMessages(50);
    });
    // The dialog, its adapters and the plug-in are gone; the worker went first.
    EXPECT_EQ(nullptr, GetModuleHandleA("SIMA.DLL"));
}

TEST_F(TestPageTest, SelectionBeforeTheTabWasOpenedLeavesThePageAlone)
{
    SetScenario("SIMA", "adapter=A\ntest=7:0\nadapter=B\n");
    RunDialog([&](CDiagDialog& dialog) {
        // The page has no window yet, so the change of adapter must not try to clear its log or
        // bar.
        ClickListItem(CardList(dialog), 1);
        EXPECT_EQ(nullptr, Probe(dialog).TestPage().m_hWnd);
        HWND page = OpenDiagnostics(dialog);
        EXPECT_EQ("", Log(page));
        // The string is handed over with the message and is not freed here. The answer 1 shows
        // that the page, created after the selection, handles messages as usual.
        CString* text = AfxMakePostedString("log line");
        EXPECT_EQ(1, SendMessageA(page, WM_LOG_TEXT, 0, reinterpret_cast<LPARAM>(text)));
    });
}

// Progress and end messages can still be in the queue when their run is gone. The page answers
// them with 1, as handled, but shows nothing of them.
TEST_F(TestPageTest, ProgressAndEndThatBelongToNoRunChangeNothing)
{
    SetScenario("SIMA", "adapter=A\ntest=7:0\ntest=8:9\n");
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenDiagnostics(dialog);
        // Must exist before the messages are sent, so that a message box raised by one of them is
        // noticed.
        MessageBoxWatcher watcher;
        // No run is going.
        EXPECT_EQ(1, SendMessageA(page, WM_TEST_PROGRESS, 1, 8));
        EXPECT_EQ(1, SendMessageA(page, WM_TEST_PROGRESS, 2, 12345));
        EXPECT_EQ(1, SendMessageA(page, WM_TEST_DONE, 3, 0));
        EXPECT_EQ(1, SendMessageA(page, WM_TEST_DONE, 1, 9));
        PumpMessages(100);
        EXPECT_TRUE(watcher.Texts().empty());
        EXPECT_EQ("", Log(page));
        EXPECT_EQ("", BarText(dialog));
        EXPECT_EQ(0, Probe(dialog).TestPage().m_bar.GetPos());

        // After a run has ended, a second end of it is not shown either.
        Click(page, IDC_TEST_CHIP);
        ASSERT_TRUE(WaitForIdle(page));
        std::string shown = Log(page);
        EXPECT_EQ(SimText(IDS_SIM_CABLE), shown);
        // An end with result 0 would replace the failure text by the passed one, and the progress
        // would change the name in the bar, so either would show if it were taken up.
        SendMessageA(page, WM_TEST_DONE, 2, 0);
        SendMessageA(page, WM_TEST_PROGRESS, 0, 7);
        EXPECT_EQ(shown, Log(page));
        EXPECT_EQ("Register test", BarText(dialog));
        EXPECT_TRUE(watcher.Texts().empty());
    });
}

// Test Chip is disabled during a run, and Windows does not move the focus away from a control that
// is disabled, so the keyboard would be stuck on it. The rows cover a run that passes, one that
// fails and one that is stopped.
TEST_F(TestPageTest, TheFocusGoesToStopTestingWhileARunGoesOnAndBackToTestChipAfter)
{
    struct Case {
        const char* tests;
        bool stopped;   // with "Stop Testing", during the first test
    } cases[] = {
        { "test=7:0\n", false },
        { "test=7:9\n", false },
        { "test=7:0:400\ntest=8:0\n", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tests);
        SetScenario("SIMA", std::string("adapter=A\n") + c.tests);
        RunDialog([&](CDiagDialog& dialog) {
            HWND page = OpenDiagnostics(dialog);
            HWND start = GetDlgItem(page, IDC_TEST_CHIP);
            HWND stop = GetDlgItem(page, IDC_STOP_TESTING);
            // WM_NEXTDLGCTL with TRUE takes the control's handle and moves the focus the dialog
            // manager's way, which also keeps the default button right, as SetFocus alone would
            // not.
            SendMessageA(dialog.m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(start), TRUE);
            ASSERT_EQ(start, GetFocus());
            Click(page, IDC_TEST_CHIP);
            // Checked before messages are let through, so even a test that takes no time cannot
            // have had its end handled yet.
            EXPECT_EQ(stop, GetFocus()) << "while the run goes on";
            if (c.stopped)
                Click(page, IDC_STOP_TESTING);
            ASSERT_TRUE(WaitForIdle(page));
            EXPECT_EQ(start, GetFocus()) << "after the run";
        });
    }
}
