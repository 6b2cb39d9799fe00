// An exception that no handler expects ends the program through term_func:
// its message on standard output and exit code -1. The program under test is
// this test program itself, started again to run the disabled child test.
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
    ChildResult result;
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string command = std::string("\"") + program + "\" --gtest_also_run_disabled_tests --gtest_filter=" + filter;

    SECURITY_ATTRIBUTES inherit = { sizeof(inherit), nullptr, TRUE };
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return result;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION child = {};
    BOOL started = CreateProcessA(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return result;
    }
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0)
        result.output.append(buffer, read);
    CloseHandle(readEnd);
    if (WaitForSingleObject(child.hProcess, 60000) != WAIT_OBJECT_0)
        TerminateProcess(child.hProcess, 98);
    GetExitCodeProcess(child.hProcess, &result.exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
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
        SendMessageA(GetDlgItem(dialog.m_hWnd, 8208), BM_CLICK, 0, 0);   // the monitor runs
        ASSERT_NE(0u, dialog.m_trayTimer);
        GetCurrentCard()->m_dll->m_entry.LinkState = &LinkStateThatThrows;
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
