// An exception that no handler expects ends the program through term_func:
// its message on standard output and exit code -1. The program under test is
// this test program itself, started again to run the disabled child test.
#include "ChildProcess.h"
#include "DialogProbe.h"
#include "DialogFixture.h"
#include "DiagApplet.h"
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class CUnexpectedWindow : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    LRESULT OnBoom(WPARAM, LPARAM) { throw std::runtime_error("not an exception the program reports"); }
};

BEGIN_MESSAGE_MAP(CUnexpectedWindow, CWnd)
    ON_MESSAGE(WM_APP, &CUnexpectedWindow::OnBoom)
END_MESSAGE_MAP()

} // namespace

// Run only as the child of the test below.
TEST(TerminateChild, DISABLED_UnexpectedExceptionInAHandler)
{
    std::set_terminate(&term_func);
    CUnexpectedWindow window;
    RECT rect = { 0, 0, 10, 10 };
    ASSERT_TRUE(window.CreateEx(0, "STATIC", "", WS_POPUP, rect, nullptr, 0));
    window.SendMessage(WM_APP);
    ADD_FAILURE() << "the program went on after an unexpected exception";
}

namespace {

// A tray tick whose plug-in call fails with something that is not ours.
int __cdecl LinkStateThatThrows()
{
    throw std::runtime_error("not an exception the program reports");
}

class TerminateChildDialog : public DialogFixture {};

struct ChildResult {
    DWORD exitCode = 0;
    std::string output;
};

// Runs this test program again with only the disabled tests that filter names.
ChildResult RunChild(const std::string& filter)
{
    ChildProcess child(TestFolder() + ProgramBaseName() + ".exe",
                       "--gtest_also_run_disabled_tests --gtest_filter=" + filter, ChildOptions { true, false });
    ChildResult result;
    if (!child.Started())
        return result;
    result.exitCode = child.WaitForExit(60000);
    result.output = child.Output();
    return result;
}

} // namespace

// Run only as the child of the test below.
TEST_F(TerminateChildDialog, DISABLED_UnexpectedExceptionInATrayTick)
{
    std::set_terminate(&term_func);
    SetScenario("SIMA", "adapter=A\n");
    SetNicDlls("SIMA.DLL");
    RunDialog([&](CDiagDialog& dialog) {
        SendMessageA(GetDlgItem(dialog.m_hWnd, IDC_TRAY_CHECK), BM_CLICK, 0, 0);   // the monitor runs
        ASSERT_NE(0u, Probe(dialog).TrayTimer());
        Probe(dialog).Adapters().GetCurrentCard()->m_dll->m_entry.LinkState = &LinkStateThatThrows;
        SetTimer(dialog.m_hWnd, TRAY_TIMER_ID, 10, &CDiagDialog::TrayTimerProc);   // the next tick, soon
        PumpMessages(2000);
    });
    ADD_FAILURE() << "the program went on after an unexpected exception";
}

TEST(TerminateTest, UnexpectedExceptionEndsTheProgramThroughTermFunc)
{
    for (const char* child : { "TerminateChild.*", "TerminateChildDialog.*" }) {
        SCOPED_TRACE(child);
        ChildResult result = RunChild(child);
        EXPECT_EQ(0xFFFFFFFFu, result.exitCode);
        EXPECT_NE(std::string::npos, result.output.find("term_func was called by terminate.")) << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("the program went on")) << result.output;
    }
}
