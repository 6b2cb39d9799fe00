// The real dialog in this process with the hostile plug-in, where a test
// needs to look inside: the message queue during a run, the worker thread
// after a stop, and the order of the clean-up.
#include "DialogFixture.h"
#include "SimResource.h"
#include "TestPage.h"

namespace {

class HostileDialogTest : public DialogFixture {
protected:
    ~HostileDialogTest() override { SetEnvironmentVariableA("KR220HOSTILE", nullptr); }

    void UseHostile(const char* how, const std::string& before = "")
    {
        SetEnvironmentVariableA("KR220HOSTILE", how);
        SetNicDlls(before + "HOSTILE.DLL");
    }

    static HWND OpenDiagnostics(CDiagDialog& dialog)
    {
        dialog.m_sheet.SetActivePage(1);
        PumpMessages(50);
        return dialog.m_testPage.m_hWnd;
    }
    static void Click(HWND page, int id) { SendMessageA(GetDlgItem(page, id), BM_CLICK, 0, 0); }
    static std::string Log(HWND page) { return WindowText(GetDlgItem(page, 8202)); }
    static bool Idle(HWND page) { return IsWindowEnabled(GetDlgItem(page, 8193)) && !Log(page).empty(); }

    static bool WaitForIdle(HWND page, DWORD milliseconds = 10000)
    {
        DWORD end = GetTickCount() + milliseconds;
        while (static_cast<LONG>(end - GetTickCount()) > 0) {
            PumpMessages(20);
            if (Idle(page))
                return true;
        }
        return false;
    }

    // Waits, without handling any message, until the run's worker has ended.
    static void WaitForWorkerWithoutPumping(CDiagDialog& dialog)
    {
        ASSERT_NE(nullptr, dialog.m_testPage.m_run.thread);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(dialog.m_testPage.m_run.thread->m_hThread, 30000));
    }

    // Takes every queued message of the given number off the queue; returns how many there were.
    static int RemoveQueued(UINT message)
    {
        int count = 0;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, message, message, PM_REMOVE))
            ++count;
        return count;
    }
};

} // namespace

TEST_F(HostileDialogTest, ProgressOfManyInstantTestsDoesNotFloodTheQueue)
{
    UseHostile("many-tests");
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenDiagnostics(dialog);
        Click(page, 8193);
        WaitForWorkerWithoutPumping(dialog);
        EXPECT_LE(RemoveQueued(WM_TEST_PROGRESS), 1);
        ASSERT_TRUE(WaitForIdle(page));
        EXPECT_EQ("Diagnostic test passed.", Log(page));
        EXPECT_EQ(1000, dialog.m_testPage.m_bar.GetPos());   // the list is walked to 1000 at most
    });
}

TEST_F(HostileDialogTest, RunEndsEvenWhenItsDoneMessageIsLost)
{
    UseHostile("");
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenDiagnostics(dialog);
        Click(page, 8193);
        WaitForWorkerWithoutPumping(dialog);
        // What the system does when the posted-message quota is used up.
        EXPECT_EQ(1, RemoveQueued(WM_TEST_DONE));
        ASSERT_TRUE(WaitForIdle(page, 5000));
        EXPECT_EQ("Diagnostic test passed.", Log(page));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 8199)));
    });
}

TEST_F(HostileDialogTest, TerminatedWorkerHasEndedWhenTheStopReturns)
{
    UseHostile("endless-run");
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenDiagnostics(dialog);
        Click(page, 8193);
        PumpMessages(100);
        HANDLE worker = nullptr;
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), dialog.m_testPage.m_run.thread->m_hThread,
                                    GetCurrentProcess(), &worker, SYNCHRONIZE, FALSE, 0));
        Click(page, 8199);   // waits ten seconds, then ends the worker
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(worker, 0));
        CloseHandle(worker);
        EXPECT_EQ(nullptr, dialog.m_testPage.m_run.thread);
    });
    EXPECT_EQ(nullptr, GetModuleHandleA("HOSTILE.DLL"));
}

TEST_F(HostileDialogTest, DeletingTheDialogDuringARunStopsItBeforeThePluginGoes)
{
    UseHostile("slow-tests");
    auto* dialog = new CDiagDialog(nullptr);
    ASSERT_TRUE(dialog->Create());   // a dialog without a modal run, deleted while its window is up
    HWND page = OpenDiagnostics(*dialog);
    ASSERT_NE(nullptr, page);
    Click(page, 8193);
    PumpMessages(100);   // the worker sleeps inside the plug-in's RunTest
    delete dialog;
    Sleep(500);          // long enough for that RunTest to have returned
    EXPECT_EQ(nullptr, GetModuleHandleA("HOSTILE.DLL"));
    EXPECT_EQ(0, g_cardCount);
}

TEST_F(HostileDialogTest, ResultTextsComeFromTheAdapterTheRunStartedOn)
{
    SetScenario("SIMA", "adapter=A\ntest=7:9:400\n");
    UseHostile("select-fails", "SIMA.DLL;");
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenDiagnostics(dialog);
        Click(page, 8193);
        PumpMessages(100);
        MessageBoxWatcher watcher;
        ClickListItem(CardList(dialog), 1);   // the hostile adapter refuses; the run on A goes on
        ASSERT_EQ(1u, watcher.Texts().size());
        EXPECT_EQ("The hostile adapter refuses to be selected.", watcher.Texts()[0]);
        ASSERT_TRUE(WaitForIdle(page));
        char expected[256] = "";
        LoadStringA(GetModuleHandleA("SIMA.DLL"), IDS_SIM_CABLE, expected, sizeof expected);
        EXPECT_EQ(expected, Log(page));
        EXPECT_EQ("Loopback test", WindowText(dialog.m_testPage.m_bar.m_hWnd));
        EXPECT_EQ(1u, watcher.Texts().size());
    });
}
