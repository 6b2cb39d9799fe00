// The real dialog in this process with the hostile plug-in, where a test
// needs to look inside: the message queue during a run, the worker thread
// after a stop, and the order of the clean-up.
#include "DiagnosticsFixture.h"
#include "DialogProbe.h"
#include "SimResource.h"

namespace {

class HostileDialogTest : public DiagnosticsFixture {
protected:
    ~HostileDialogTest() override { SetEnvironmentVariableA("KR220HOSTILE", nullptr); }

    void UseHostile(const char* how, const std::string& before = "")
    {
        SetEnvironmentVariableA("KR220HOSTILE", how);
        SetNicDlls(before + "HOSTILE.DLL");
    }
};

} // namespace

TEST_F(HostileDialogTest, ProgressOfManyInstantTestsDoesNotFloodTheQueue)
{
    UseHostile("many-tests");
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenDiagnostics(dialog);
        Click(page, IDC_TEST_CHIP);
        WaitForWorkerWithoutPumping(dialog);
        EXPECT_LE(RemoveQueued(WM_TEST_PROGRESS), 1);
        ASSERT_TRUE(WaitForIdle(page));
        EXPECT_EQ("Diagnostic test passed.", Log(page));
        EXPECT_EQ(1000, Probe(dialog).TestPage().m_bar.GetPos());   // the list is walked to 1000 at most
    });
}

TEST_F(HostileDialogTest, RunEndsEvenWhenItsDoneMessageIsLost)
{
    UseHostile("");
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenDiagnostics(dialog);
        Click(page, IDC_TEST_CHIP);
        WaitForWorkerWithoutPumping(dialog);
        // What the system does when the posted-message quota is used up.
        EXPECT_EQ(1, RemoveQueued(WM_TEST_DONE));
        ASSERT_TRUE(WaitForIdle(page, 5000));
        EXPECT_EQ("Diagnostic test passed.", Log(page));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_STOP_TESTING)));
    });
}

TEST_F(HostileDialogTest, DeletingTheDialogDuringARunStopsItBeforeThePluginGoes)
{
    UseHostile("slow-tests");
    {
        CAdapterSet adapters;
        auto* dialog = new CDiagDialog(nullptr, adapters);
        ASSERT_TRUE(dialog->Create());   // a dialog without a modal run, deleted while its window is up
        HWND page = OpenDiagnostics(*dialog);
        ASSERT_NE(nullptr, page);
        Click(page, IDC_TEST_CHIP);
        PumpMessages(100);   // the worker sleeps inside the plug-in's RunTest
        delete dialog;
        // The adapters and the plug-in go right after the dialog, as in the applet.
    }
    Sleep(500);          // long enough for that RunTest to have returned
    EXPECT_EQ(nullptr, GetModuleHandleA("HOSTILE.DLL"));
}

TEST_F(HostileDialogTest, ResultTextsComeFromTheAdapterTheRunStartedOn)
{
    SetScenario("SIMA", "adapter=A\ntest=7:9:400\n");
    UseHostile("select-fails", "SIMA.DLL;");
    RunDialog([&](CDiagDialog& dialog) {
        HWND page = OpenDiagnostics(dialog);
        Click(page, IDC_TEST_CHIP);
        PumpMessages(100);
        MessageBoxWatcher watcher;
        ClickListItem(CardList(dialog), 1);   // the hostile adapter refuses; the run on A goes on
        ASSERT_EQ(1u, watcher.Texts().size());
        EXPECT_EQ("The hostile adapter refuses to be selected.", watcher.Texts()[0]);
        ASSERT_TRUE(WaitForIdle(page));
        char expected[256] = "";
        LoadStringA(GetModuleHandleA("SIMA.DLL"), IDS_SIM_CABLE, expected, sizeof expected);
        EXPECT_EQ(expected, Log(page));
        EXPECT_EQ("Loopback test", WindowText(Probe(dialog).TestPage().m_bar.m_hWnd));
        EXPECT_EQ(1u, watcher.Texts().size());
    });
}
