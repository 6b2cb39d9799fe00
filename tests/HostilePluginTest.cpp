// The program against a plug-in that breaks the contract (plugins/hostile):
// the real program runs as a process of its own with the hostile plug-in
// misbehaving as each test chooses, and the test checks from outside that the
// process survives, keeps answering within a second and shows what it should.
#include "ChildProcess.h"
#include "OutsideView.h"
#include "resource.h"
#include <commctrl.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

const int TEST_CHIP = IDC_TEST_CHIP;
const int STOP_TESTING = IDC_STOP_TESTING;
const int TEST_LOG = IDC_TEST_LOG;
const int CARD_LIST = IDC_CARD_LIST;
const int INSTANCE_ID_FIELD = IDC_INSTANCE_ID;
const int COPYRIGHT_FIELD = IDC_COPYRIGHT;
const std::string OVERLONG_NAME(51, 'X');

class HostileProgramTest : public ::testing::Test {
protected:
    ~HostileProgramTest() override
    {
        EndProgram();
        SetEnvironmentVariableA("KR220HOSTILE", nullptr);
        SetEnvironmentVariableA("KR220SIM_SCENARIO_SIMNIC", nullptr);
    }

    // Ends a program still running, and waits until it has gone (it holds the
    // single-copy mutex until then).
    void EndProgram()
    {
        if (m_program && m_program->Started() && m_program->Running()) {
            TerminateProcess(m_program->Handle(), 99);
            WaitForSingleObject(m_program->Handle(), 10000);
        }
        m_program.reset();
    }

    // Starts the program with the hostile plug-in, given by its full path,
    // misbehaving as `how`; `before` names plug-ins listed ahead of it.
    void Start(const std::string& how, const std::string& before = "")
    {
        SetEnvironmentVariableA("KR220HOSTILE", how.c_str());
        m_key.SetString("nicdlls", before + TestFolder() + "HOSTILE.DLL");
        EndProgram();
        m_program = std::make_unique<ChildProcess>(DistFolder() + "kr220dia.exe");
        ASSERT_TRUE(m_program->Started());
        m_dialog = m_program->WaitForWindow(DIALOG_CLASS);
        ASSERT_NE(nullptr, m_dialog) << "the dialog did not open";
        ASSERT_TRUE(Answers(m_dialog));
    }

    // Ends the program as the user does and expects a clean end.
    void Close()
    {
        ASSERT_TRUE(m_program->Running());
        PostMessageA(m_dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(0u, m_program->WaitForExit(30000));
    }

    // The message boxes the program shows now.
    std::vector<HWND> MessageBoxes() const
    {
        std::vector<HWND> boxes;
        for (HWND window : m_program->VisibleWindows(DIALOG_CLASS)) {
            if (window != m_dialog)
                boxes.push_back(window);
        }
        return boxes;
    }

    // Waits for a message box for up to the given time, reads it and closes it.
    std::string TakeMessageBox(DWORD milliseconds = 5000)
    {
        DWORD end = GetTickCount() + milliseconds;
        while (static_cast<LONG>(end - GetTickCount()) > 0) {
            std::vector<HWND> boxes = MessageBoxes();
            if (!boxes.empty()) {
                std::string text = MessageBoxText(boxes.front());
                PostMessageA(boxes.front(), WM_COMMAND, IDOK, 0);
                Sleep(200);
                return text;
            }
            Sleep(50);
        }
        return "<no message box>";
    }

    HWND Page() const { return GetParent(FindControl(m_dialog, TEST_CHIP)); }
    HWND Control(int id) const { return FindControl(m_dialog, id); }

    void OpenDiagnostics()
    {
        HWND sheet = GetParent(GetParent(Control(INSTANCE_ID_FIELD)));
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        ASSERT_NE(nullptr, Control(TEST_CHIP));
    }

    // Pumps nothing of its own: the program runs by itself; this waits until
    // "Test Chip" can be pressed again and the log shows a result.
    bool WaitForResult(DWORD milliseconds = 30000)
    {
        DWORD end = GetTickCount() + milliseconds;
        while (static_cast<LONG>(end - GetTickCount()) > 0) {
            if (IsWindowEnabled(Control(TEST_CHIP)) && !ControlText(Control(TEST_LOG)).empty())
                return true;
            Sleep(50);
        }
        return false;
    }

    void SelectAdapter(int index)
    {
        HWND list = FindControl(m_dialog, CARD_LIST, "ListBox");
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        PostMessageA(m_dialog, WM_COMMAND, MAKEWPARAM(CARD_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }

    // The number of the sheet's tabs (their texts cannot be read from another process).
    int TabCount() const
    {
        HWND sheet = GetParent(GetParent(Control(INSTANCE_ID_FIELD)));
        HWND tabs = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
        return static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
    }

    ScratchRegistryKey m_key { "SOFTWARE\\kr220dia" };
    std::unique_ptr<ChildProcess> m_program;
    HWND m_dialog = nullptr;
};

} // namespace

TEST_F(HostileProgramTest, OverlongNamesAndValuesAreCutTo51Characters)
{
    Start("long-texts");
    HWND list = FindControl(m_dialog, CARD_LIST, "ListBox");
    EXPECT_EQ((std::vector<std::string> { OVERLONG_NAME, OVERLONG_NAME }), ListBoxItems(list));
    EXPECT_EQ(OVERLONG_NAME, WindowText(Control(INSTANCE_ID_FIELD)));
    EXPECT_EQ(OVERLONG_NAME, WindowText(Control(COPYRIGHT_FIELD)));
    EXPECT_TRUE(MessageBoxes().empty());
    Close();
}

TEST_F(HostileProgramTest, EndlessSummaryStillOpensTheDialog)
{
    Start("endless-summary");
    EXPECT_EQ("Hostile value 0", WindowText(Control(INSTANCE_ID_FIELD)));
    EXPECT_EQ("Hostile value 10", WindowText(Control(COPYRIGHT_FIELD)));
    SelectAdapter(1);   // every refresh walks the summary again
    Sleep(500);
    EXPECT_TRUE(Answers(m_dialog));
    Close();
}

TEST_F(HostileProgramTest, EndlessOrHugeTestListsRunTheFirstThousandTests)
{
    for (const char* how : { "endless-tests", "many-tests" }) {
        SCOPED_TRACE(how);
        Start(how);
        OpenDiagnostics();
        PostMessageA(Control(TEST_CHIP), BM_CLICK, 0, 0);
        Sleep(200);
        EXPECT_TRUE(Answers(m_dialog));
        ASSERT_TRUE(WaitForResult());
        EXPECT_EQ("Diagnostic test passed.", ControlText(Control(TEST_LOG)));
        EXPECT_TRUE(MessageBoxes().empty());
        Close();
    }
}

TEST_F(HostileProgramTest, TestsWithoutNamesRunWithoutAMessageBoxEach)
{
    Start("missing-names,slow-tests");
    OpenDiagnostics();
    PostMessageA(Control(TEST_CHIP), BM_CLICK, 0, 0);
    Sleep(400);   // the first test is running
    EXPECT_TRUE(Answers(m_dialog));
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ("", ControlText(FindControl(m_dialog, IDC_TEST_BAR, "msctls_progress32")));   // the bar shows its percentage
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ("Diagnostic test passed.", ControlText(Control(TEST_LOG)));
    EXPECT_TRUE(MessageBoxes().empty());
    Close();
}

TEST_F(HostileProgramTest, FailureWithoutItsTextShowsOneMessage)
{
    Start("missing-result");
    OpenDiagnostics();
    PostMessageA(Control(TEST_CHIP), BM_CLICK, 0, 0);
    EXPECT_EQ(0u, TakeMessageBox().find("Cannot load string resource 900"));
    Sleep(300);
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_TRUE(Answers(m_dialog));
    Close();
}

TEST_F(HostileProgramTest, TestThatNeverReturnsIsAbandonedAndThePluginStillUnloads)
{
    Start("endless-run");
    OpenDiagnostics();
    PostMessageA(Control(TEST_CHIP), BM_CLICK, 0, 0);
    Sleep(300);
    EXPECT_TRUE(Answers(m_dialog));
    PostMessageA(Control(STOP_TESTING), BM_CLICK, 0, 0);   // ten seconds, then the worker is ended
    // The run's end enables "Test Chip", moves the focus to it and then
    // disables "Stop Testing": it is over when both have changed.
    DWORD end = GetTickCount() + 30000;
    while (!(IsWindowEnabled(Control(TEST_CHIP)) && !IsWindowEnabled(Control(STOP_TESTING))) &&
           static_cast<LONG>(end - GetTickCount()) > 0)
        Sleep(100);
    EXPECT_TRUE(IsWindowEnabled(Control(TEST_CHIP)));
    EXPECT_FALSE(IsWindowEnabled(Control(STOP_TESTING)));
    EXPECT_TRUE(Answers(m_dialog));
    EXPECT_EQ("", ControlText(Control(TEST_LOG)));
    EXPECT_TRUE(MessageBoxes().empty());
    Close();   // unloads the plug-in the worker was in
}

TEST_F(HostileProgramTest, SelectionRefusedDuringARunIsShownAndTheRunEnds)
{
    Start("slow-tests,select-fails-in-run");
    OpenDiagnostics();
    PostMessageA(Control(TEST_CHIP), BM_CLICK, 0, 0);
    Sleep(100);
    SelectAdapter(1);
    EXPECT_EQ("The hostile adapter refuses to be selected.", TakeMessageBox());
    EXPECT_TRUE(Answers(m_dialog));
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ("Diagnostic test passed.", ControlText(Control(TEST_LOG)));
    Close();
}

TEST_F(HostileProgramTest, NewPageOnEveryCallLeavesOnePluginTab)
{
    Start("new-page-each-call");
    for (int i = 0; i < 50; ++i)
        SelectAdapter((i + 1) % 2);
    Sleep(500);
    EXPECT_TRUE(Answers(m_dialog));
    EXPECT_EQ(3, TabCount());   // General, Diagnostics and the plug-in's page
    EXPECT_TRUE(MessageBoxes().empty());
    Close();
}

namespace {

// Another program on the desktop posts the program's private messages with
// values that mean nothing to it.
class ForeignMessageTest : public HostileProgramTest {};

} // namespace

TEST_F(ForeignMessageTest, JunkMessagesFromOutsideChangeNothing)
{
    Start("");
    OpenDiagnostics();
    DWORD thread = GetWindowThreadProcessId(m_dialog, nullptr);
    HWND page = Page();
    char onOurStack[64] = "not a text of the program's";
    const LPARAM junk[] = {
        1, 0x10, 0x12345678, -1, reinterpret_cast<LPARAM>(onOurStack), reinterpret_cast<LPARAM>(page),
    };
    for (LPARAM value : junk) {
        PostThreadMessageA(thread, WM_USER + 11, 0, value);   // the log text, to the thread
        PostMessageA(page, WM_USER + 11, 0, value);           // and to the Diagnostics page
        PostMessageA(page, WM_USER, 5, value);                // progress of no run
        PostMessageA(page, WM_USER + 10, 3, value);           // the end of no run
    }
    Sleep(1000);
    ASSERT_TRUE(m_program->Running());
    EXPECT_TRUE(Answers(m_dialog));
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ("", ControlText(Control(TEST_LOG)));
    EXPECT_TRUE(IsWindowEnabled(Control(TEST_CHIP)));
    EXPECT_FALSE(IsWindowEnabled(Control(STOP_TESTING)));
    Close();
}

TEST_F(HostileProgramTest, ATestThatNeedsALargeStackRunsAsOnAnyThreadOfTheProgram)
{
    Start("deep-stack");
    OpenDiagnostics();
    PostMessageA(Control(TEST_CHIP), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ("Diagnostic test passed.", ControlText(Control(TEST_LOG)));
    Close();

    // The console program runs the same tests on the same worker.
    ChildProcess console(DistFolder() + "kr220diag.exe", "test", ChildOptions { true, false });
    ASSERT_TRUE(console.Started());
    EXPECT_EQ(0u, console.WaitForExit(60000)) << console.Output() << console.Errors();
    EXPECT_NE(std::string::npos, console.Output().find("Result: Diagnostic test passed.")) << console.Output();
}

