// CStatusRecords: what the plug-in remembers of each adapter in this process
// for the Status page and the status report: the last diagnostic run the
// host made, test by test, and the counters of the last measurement, from
// which the current rates come. The host records runs on its test thread
// while its window thread reads them, so every member takes the lock.
#pragma once
#include "AdapterStatus.h"
#include "CriticalSection.h"
#include "NicTests.h"
#include <map>
#include <vector>

enum class StepOutcome { Passed, Failed, NotRun };

struct RunStep {
    NicTest test = NicTest::Link;
    StepOutcome outcome = StepOutcome::NotRun;
    UINT failureId = 0;   // the id of the failure's text
};

struct LastRun {
    bool made = false;
    std::vector<RunStep> steps;   // every test of the run's plan, in order
    SYSTEMTIME ended = {};        // local time of the last test answered
};

// Bytes per second each way, over the time since the measurement before.
struct TrafficRate {
    bool measured = false;
    double sentPerSecond = 0;
    double receivedPerSecond = 0;
};

class CStatusRecords {
public:
    CStatusRecords() = default;
    CStatusRecords(const CStatusRecords&) = delete;
    CStatusRecords& operator=(const CStatusRecords&) = delete;

    static CStatusRecords& Get();

    // Called for each test the host ran: test number test of plan on adapter
    // number adapter gave result (0 or the id of its failure). Test 0, or a
    // test no later than the last one recorded, begins a new run in which
    // every test is Not run until it is answered.
    void RecordTest(int adapter, const std::vector<NicTest>& plan, int test, UINT result, const SYSTEMTIME& now);
    LastRun GetLastRun(int adapter);

    // Counters read at nowMs (a tick count): the rate since the adapter's
    // last measurement; not measured at the first or when a counter went back.
    TrafficRate Measure(int adapter, const TrafficCounters& counters, ULONG64 nowMs);
    // The rate the last measurement gave.
    TrafficRate LastRate(int adapter);
    // True when the adapter was measured within ageMs before nowMs.
    bool MeasuredSince(int adapter, ULONG64 nowMs, ULONG64 ageMs);

private:
    struct Sample {
        TrafficCounters counters;
        ULONG64 atMs = 0;
        TrafficRate rate;
    };

    CCriticalSection m_lock;
    std::map<int, LastRun> m_runs;     // by adapter number
    std::map<int, Sample> m_samples;   // by adapter number
};
