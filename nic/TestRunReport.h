// CTestRunReport: what the worker of the current run has reported (see
// CTestWorker). The worker writes here and posts a message as a nudge; the
// Diagnostics page and the console read the report, not the message's
// values. So progress can be coalesced (one progress message waits in the
// queue at most, and the latest is taken), an end whose message the system
// dropped is still found (the page also looks here on a timer), and a
// message that comes from no current run - another program's, or an earlier
// run's - changes nothing.
#pragma once
#include "String.h"
#include <windows.h>
#include <atomic>
#include <memory>

class CNicCard;

class CTestRunReport {
public:
    // User-interface thread. A new run on card, before its worker starts;
    // with everyTest, TakeProgress gives every test started, in order, else
    // the latest only.
    void Start(CNicCard* card, bool everyTest);
    // Nothing more of the run is shown.
    void Abandon();
    // A worker that was ended before it reported its end reports nothing.
    void AbandonUnfinished();
    // The progress not taken yet: the latest test started while the run goes,
    // or, for a run that reports every test, the next one in order (also
    // after the run ended, until it is abandoned). False when there is none.
    bool TakeProgress(int& test, int& nameId);
    // The run's end, once, after the worker reported it.
    bool TakeDone(int& test, UINT& result);
    // The test last started (name id 0 when none), whether or not its message came.
    void LatestProgress(int& test, int& nameId) const;
    // A run is going, or its end is still to be shown.
    bool Waiting() const { return m_state != IDLE; }
    // The adapter the run started on; the run's texts come from it.
    CNicCard* Card() const { return m_card; }

    // The plug-in's text when it failed to name a test; empty when it did
    // not. Read only after the worker's thread has ended.
    const CString& PluginFailure() const { return m_pluginFailure; }

    // Worker thread. True when a progress message is to be posted: none is
    // waiting in the queue.
    bool SetProgress(int test, int nameId);
    void SetDone(int test, UINT result);
    // Before SetDone, when the plug-in failed to name a test.
    void SetPluginFailure(const CString& text) { m_pluginFailure = text; }

private:
    enum State { IDLE, RUNNING, FINISHED };

    static unsigned long long Pack(int high, UINT low);
    static void Unpack(unsigned long long packed, int& high, UINT& low);

    std::atomic<int> m_state { IDLE };
    std::atomic<bool> m_progressWaiting { false };
    std::atomic<unsigned long long> m_progress { 0 };   // test, name id
    std::atomic<unsigned long long> m_done { 0 };       // test, result
    // For a run that reports every test: the name id of each test started
    // (a run takes at most NIC_LIST_LIMIT), how many started, how many were taken.
    bool m_everyTest = false;
    std::unique_ptr<int[]> m_nameIds;
    std::atomic<int> m_started { 0 };
    int m_taken = 0;
    CNicCard* m_card = nullptr;
    CString m_pluginFailure;

    // The worker and the page share no lock; the 32-bit build must not need one either.
    static_assert(std::atomic<unsigned long long>::is_always_lock_free, "run reports are lock-free");
};
