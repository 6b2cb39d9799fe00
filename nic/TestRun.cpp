/*
 * Runs an adapter's tests, stops a worker that does so and words the result. RunDiagnostics counts
 * the tests first, then names, announces and runs them one by one; a pass, a failed test, a stop
 * and a caught CDiagErr alike end in RunEnded and then RestartNic.
 */
#include "TestRun.h"
#include "DiagErr.h"
#include "ModuleState.h"
#include "NicCard.h"

namespace {

const UINT HIGH_BIT = 0x80000000u;

CString ErrorText(CException* error)
{
    char text[256] = "";
    error->GetErrorMessage(text, sizeof text);
    return text;
}

} // namespace

int CountTests(CNicCard* card)
{
    int count = 0;
    while (count < NIC_LIST_LIMIT && card->GetTestName(count) != 0)
        ++count;
    return count;
}

UINT RunDiagnostics(CNicCard* card, HANDLE stopEvent, CTestRunListener& listener)
{
    UINT result = 0;
    // Declared outside the try so RunEnded can tell where the run ended: with three tests, a
    // failure of the second reports 1, and a full pass reports 3.
    int test = 0;
    try {
        int count = CountTests(card);
        for (test = 0; test < count; ++test) {
            // A zero timeout only polls. A stop that arrives during the last test is not seen, and
            // that test's own result stands.
            if (WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0) {
                result = TEST_ABORTED;
                break;
            }
            listener.TestStarting(test, card->GetTestName(test));
            result = static_cast<UINT>(card->RunTest(test));
            if (result != 0)
                break;
        }
    } catch (CDiagErr* e) {
        // The plug-in failed to name a test it had named before: end the run.
        listener.PluginFailed(ErrorText(e));
        e->Delete();
        result = TEST_ABORTED;
    }
    listener.RunEnded(test, result);
    card->RestartNic();
    return result;
}

bool StopTestWorker(CWinThread& thread, CEvent& stopEvent)
{
    // Set before the thread is resumed, so a suspended worker finds the stop request at its first
    // check.
    stopEvent.SetEvent();
    thread.ResumeThread();
    thread.SetThreadPriority(THREAD_PRIORITY_HIGHEST);
    if (WaitForSingleObject(thread.m_hThread, TEST_STOP_WAIT_MS) != WAIT_TIMEOUT)
        return true;
    TerminateThread(thread.m_hThread, 0xFFFFFFFF);
    // Termination completes later: until the handle is signalled the thread
    // may still be inside the plug-in, which must stay loaded.
    WaitForSingleObject(thread.m_hThread, INFINITE);
    return false;
}

CString TestResultText(UINT result, CNicCard* card)
{
    if (result == 0)
        return "Diagnostic test passed.";
    if (result & HIGH_BIT) {
        // TEST_ABORTED, 0x80000017, loses its high bit and becomes string 0x17, which is 23.
        CString own = AfxLoadString(result & ~HIGH_BIT);
        return own.IsEmpty() ? CString("Cannot load erro string") : own;
    }
    if (!card)
        return "Cannot find nic.";
    CString text;
    card->LoadDllString(text, result);
    return text;
}
