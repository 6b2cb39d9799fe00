// CTestWorker: one diagnostic run of an adapter's tests on a worker thread,
// for the Diagnostics page and the command-line program alike. It owns the
// thread, the stop event and the run's report: it starts a run, stops it
// (waiting for the test in progress, then giving up on it), and never goes
// before its thread has ended.
#pragma once
#include "Messages.h"
#include "String.h"
#include "TestRunReport.h"
#include "Thread.h"
#include <memory>

class CNicCard;

// The result of a run that was stopped: string 23 of the program.
constexpr UINT TEST_ABORTED = 0x80000017u;

// How long a stop waits for the worker before it gives up on it.
constexpr DWORD TEST_STOP_WAIT_MS = 10000;

// The worker's stack: the program's default, as any thread of the plug-in's
// own would have, for a plug-in test may need much of it.
constexpr UINT TEST_WORKER_STACK = 0;

class CTestWorker {
public:
    CTestWorker() = default;
    CTestWorker(const CTestWorker&) = delete;
    CTestWorker& operator=(const CTestWorker&) = delete;
    // Stops a run still going: the thread never outlives the worker.
    ~CTestWorker() { Stop(); }

    // Starts a run of card's tests; an earlier run is stopped first. The
    // worker posts WM_TEST_PROGRESS and WM_TEST_DONE to window, or, when
    // window is null, to the thread threadId. To a window one progress
    // message waits in the queue at most (the report has the latest); a
    // thread gets one for every test. False when no thread could be made.
    bool Start(CNicCard* card, HWND window, DWORD threadId = 0);

    // Stops the run: sets the stop event, lets the worker run at the highest
    // priority and waits at most TEST_STOP_WAIT_MS for the test in progress;
    // after that the thread is terminated. Returns only once the thread's
    // handle is signalled, so the plug-in may be unloaded. True when the
    // worker ended by itself (or no run was going); a terminated run reports
    // nothing more.
    bool Stop();

    // A run's thread is held: it is going, or it has ended but not been stopped.
    bool HasRun() const { return m_thread != nullptr; }
    // The thread's handle while one is held, for waiting on it; else null.
    HANDLE ThreadHandle() const { return m_thread ? m_thread->m_hThread : nullptr; }
    CTestRunReport& Report() { return m_report; }

private:
    static UINT ThreadProc(LPVOID self);
    // The body of the run: the adapter's tests in order until one fails or
    // the stop event is set (seen only between tests), the end reported,
    // then the adapter restarted. Returns the run result: 0 when all passed.
    UINT Run();
    void Post(UINT message, WPARAM wParam, LPARAM lParam) const;

    CNicCard* m_card = nullptr;
    HWND m_window = nullptr;
    DWORD m_threadId = 0;
    std::unique_ptr<CWinThread> m_thread;
    std::unique_ptr<CEvent> m_stopEvent;
    CTestRunReport m_report;
};

// The number of tests the adapter has: TestName is asked from 0 on until it
// gives 0, but never past NIC_LIST_LIMIT. Throws CDiagErr when the plug-in
// reports a failure.
int CountTests(CNicCard* card);
// True when the adapter names more tests than a run takes (NIC_LIST_LIMIT).
// Throws CDiagErr when the plug-in reports a failure.
bool TestListIsCut(CNicCard* card);

// The text that tells a run's result, as the Diagnostics page shows it:
// "Diagnostic test passed.", the program's own string for a result with the
// high bit set, or the plug-in string of card, the adapter the run started on
// (not the one selected now). Throws CDiagErr when the plug-in has no such string.
CString TestResultText(UINT result, CNicCard* card);
