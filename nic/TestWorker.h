// CTestWorker: one diagnostic run of an adapter's tests on a worker thread,
// for the Diagnostics page and the command-line program alike. It owns the
// thread, the stop event and the run's report: it starts a run, stops it
// (waiting for the test in progress, then giving up on it), and never goes
// before its thread has ended.
#pragma once
#include "Messages.h"
#include "String.h"
#include "TestResults.h"
#include "TestRunReport.h"
#include "Thread.h"
#include <memory>

class CNicCard;

// How long a stop waits for the worker before it gives up on it.
constexpr DWORD TEST_STOP_WAIT_MS = 10000;

// The worker's stack: the program's default, as any thread of the plug-in's
// own would have, for a plug-in test may need much of it.
constexpr UINT TEST_WORKER_STACK = 0;

// How a run reports the tests it starts: the latest one only (a window that
// shows one bar), or every one (a console that prints a line per test).
enum class ProgressMode { LatestOnly, EveryTest };

class CTestWorker {
public:
    CTestWorker() = default;
    CTestWorker(const CTestWorker&) = delete;
    CTestWorker& operator=(const CTestWorker&) = delete;
    // Stops a run still going: the thread never outlives the worker.
    ~CTestWorker() { Stop(); }

    // Starts a run of card's tests; an earlier run is stopped first. The
    // worker posts WM_TEST_PROGRESS and WM_TEST_DONE to window, or, when
    // window is null, to the thread threadId, as nudges: what they tell is
    // taken from the worker. With ProgressMode::LatestOnly one progress
    // message waits in the queue at most and TakeProgress gives the latest
    // test; with ProgressMode::EveryTest it gives every test in order. False
    // when no thread could be made.
    bool Start(CNicCard* card, ProgressMode mode, HWND window, DWORD threadId = 0);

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

    // What the run reported (see CTestRunReport), on the thread that started
    // it: the progress not taken yet, as the progress mode says; false when
    // there is none.
    bool TakeProgress(int& test, int& nameId) { return m_report.TakeProgress(test, nameId); }
    // The test last started (name id 0 when none), whether or not its message came.
    void LatestProgress(int& test, int& nameId) const { m_report.LatestProgress(test, nameId); }
    // The run's end (the test it ended on and its result), once, after the
    // worker reported it.
    bool TakeOutcome(int& test, UINT& result) { return m_report.TakeDone(test, result); }
    // A run is going, or its end is still to be taken.
    bool Waiting() const { return m_report.Waiting(); }
    // The adapter the run started on; the run's texts come from it.
    CNicCard* RunCard() const { return m_report.Card(); }
    // The plug-in's text when it failed to name a test; empty when it did
    // not. Read only after the worker's thread has ended.
    const CString& PluginFailure() const { return m_report.PluginFailure(); }
    // Nothing more of the run is taken.
    void Abandon() { m_report.Abandon(); }

private:
    static UINT ThreadProc(LPVOID self);
    // The body of the run: the adapter's tests in order until one fails or
    // the stop event is set (seen only between tests), the end reported,
    // then the adapter restarted. Returns the run result: 0 when all passed.
    UINT Run();
    void Post(UINT message, WPARAM wParam, LPARAM lParam) const;

    CNicCard* m_card = nullptr;
    ProgressMode m_mode = ProgressMode::LatestOnly;
    HWND m_window = nullptr;
    DWORD m_threadId = 0;
    std::unique_ptr<CWinThread> m_thread;
    std::unique_ptr<CEvent> m_stopEvent;
    CTestRunReport m_report;
};
