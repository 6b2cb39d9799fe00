// An exception that no handler expects ends the program through term_func:
// its message on standard output and exit code -1. The program under test is
// this test program itself, started again to run the disabled child test.
#include "TestSupport.h"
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

TEST(TerminateTest, UnexpectedExceptionEndsTheProgramThroughTermFunc)
{
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string command = std::string("\"") + program +
                          "\" --gtest_also_run_disabled_tests --gtest_filter=TerminateChild.*";

    SECURITY_ATTRIBUTES inherit = { sizeof(inherit), nullptr, TRUE };
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(CreateProcessA(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child));
    CloseHandle(writeEnd);

    std::string output;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0)
        output.append(buffer, read);
    CloseHandle(readEnd);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.hProcess, 60000));
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);

    EXPECT_EQ(0xFFFFFFFFu, code);
    EXPECT_NE(std::string::npos, output.find("term_func was called by terminate.")) << output;
    EXPECT_EQ(std::string::npos, output.find("the program went on")) << output;
}
