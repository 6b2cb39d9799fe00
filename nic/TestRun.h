// One diagnostic run of an adapter's tests, shared by the Diagnostics page and
// the command-line program: the worker's loop, how a worker is stopped, and
// the texts that tell a run's result.
#pragma once
#include "String.h"
#include "Thread.h"

class CNicCard;

// The result of a run that was stopped: string 23 of the program.
constexpr UINT TEST_ABORTED = 0x80000017u;

// How long a stop waits for the worker before it gives up on it.
constexpr DWORD TEST_STOP_WAIT_MS = 10000;

// What a run reports while it goes. Called on the worker thread.
class CTestRunListener {
public:
    virtual ~CTestRunListener() = default;
    // Test number test is about to run; nameId is its name's string id.
    virtual void TestStarting(int test, int nameId) = 0;
    // Once per run, before the adapter is restarted: where the run ended (the
    // test count when all passed) and its result.
    virtual void RunEnded(int test, UINT result) = 0;
    // The plug-in failed to name a test; the run ends as aborted.
    virtual void PluginFailed(const CString& text) { (void)text; }
};

// The number of tests the adapter has: TestName is asked from 0 on until it
// gives 0, but never past NIC_LIST_LIMIT. Throws CDiagErr when the plug-in
// reports a failure.
int CountTests(CNicCard* card);

// The body of a diagnostic worker: runs the adapter's tests in order until
// one fails or stopEvent is set (seen only between tests), reports the end,
// then restarts the adapter. Returns the run result: 0 when all passed.
UINT RunDiagnostics(CNicCard* card, HANDLE stopEvent, CTestRunListener& listener);

// Stops a worker: sets its stop event, lets it run at the highest priority
// and waits at most TEST_STOP_WAIT_MS for it; after that it is terminated,
// and this returns only once it has ended, so the plug-in may be unloaded.
// Returns true when the worker ended by itself.
bool StopTestWorker(CWinThread& thread, CEvent& stopEvent);

// The text that tells a run's result, as the Diagnostics page shows it: "Diagnostic test
// passed.", the program's own string for a result with the high bit set, or
// the plug-in string of card, the adapter the run started on (not the one
// selected now). Throws CDiagErr when the plug-in has no such string.
CString TestResultText(UINT result, CNicCard* card);
