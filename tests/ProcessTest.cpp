// The program file started as its own process: one copy at a time, and the
// built-in branding whatever the registry says.
#include "ChildProcess.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace {

// Starts the program file as separate processes and judges them from outside, by their windows,
// titles and exit codes. The registry values are written to the scratch key before a process is
// started, because the child looks for them on its own. A test waits for the dialog before it
// posts a command to it, and the exit code 0 then shows an orderly end.
const char DEFAULT_TITLE[] = "Tavrolin Information and Diagnostics";

class ProcessTest : public ::testing::Test {
protected:
    std::string Program() const { return DistFolder() + "kr220dia.exe"; }
    ScratchRegistryKey m_key { "SOFTWARE\\kr220dia" };
};

} // namespace

TEST_F(ProcessTest, SecondCopyEndsAtOnceAndSilently)
{
    m_key.SetString("nicdlls", "SIMNIC.DLL");
    ChildProcess first(Program());
    ASSERT_TRUE(first.Started());
    HWND dialog = first.WaitForWindow(DIALOG_CLASS);
    ASSERT_NE(nullptr, dialog);

    // Started only once the first dialog is up, so the second copy surely meets one that is
    // already running.
    ChildProcess second(Program());
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(0u, second.WaitForExit(30000));
    EXPECT_TRUE(second.VisibleWindows(DIALOG_CLASS).empty());
    EXPECT_TRUE(first.Running());
    EXPECT_EQ(1u, first.VisibleWindows(DIALOG_CLASS).size());

    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(0u, first.WaitForExit(30000));
}

TEST_F(ProcessTest, ProgramShowsTheBuiltInBrandingAndReadsItsPluginList)
{
    // A renamed copy still reads SOFTWARE\kr220dia: the name ends at its first dot.
    std::string copy = TestFolder() + "kr220dia.new.exe";
    ASSERT_TRUE(CopyFileA(Program().c_str(), copy.c_str(), FALSE));
    SimScenarioFile scenario("SIMNIC", "adapter=Listed by the copy\n");
    m_key.SetString("nicdlls", "SIMNIC.DLL");
    // A value that differs from the built-in title, so the title check below would fail if the
    // registry had any say.
    m_key.SetString("Title", "Overridden title");

    {
        // The inner block ends the ChildProcess object before the copy is deleted, as Windows does
        // not delete a program file that is still running.
        ChildProcess process(copy);
        ASSERT_TRUE(process.Started());
        HWND dialog = process.WaitForWindow(DIALOG_CLASS);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(DEFAULT_TITLE, WindowText(dialog));
        HWND list = FindWindowExA(dialog, nullptr, "ListBox", nullptr);
        EXPECT_EQ((std::vector<std::string> { "Listed by the copy" }), ListBoxItems(list));
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(0u, process.WaitForExit(30000));
    }
    DeleteFileA(copy.c_str());
}
