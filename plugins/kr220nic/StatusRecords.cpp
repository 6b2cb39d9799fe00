#include "StatusRecords.h"

namespace {
CStatusRecords g_records;
}

CStatusRecords& CStatusRecords::Get()
{
    return g_records;
}

void CStatusRecords::RecordTest(int adapter, const std::vector<NicTest>& plan, int test, UINT result,
                                const SYSTEMTIME& now)
{
    if (test < 0 || test >= static_cast<int>(plan.size()))
        return;
    CLock lock(m_lock);
    LastRun& run = m_runs[adapter];
    bool sameRun = run.made && test > 0 && run.steps.size() == plan.size();
    for (int earlier = test; sameRun && earlier < static_cast<int>(run.steps.size()); ++earlier) {
        if (run.steps[static_cast<size_t>(earlier)].outcome != StepOutcome::NotRun)
            sameRun = false;
    }
    if (!sameRun) {
        run = LastRun();
        run.made = true;
        for (NicTest planned : plan) {
            RunStep step;
            step.test = planned;
            run.steps.push_back(step);
        }
    }
    RunStep& step = run.steps[static_cast<size_t>(test)];
    step.outcome = result == 0 ? StepOutcome::Passed : StepOutcome::Failed;
    step.failureId = result;
    run.ended = now;
}

LastRun CStatusRecords::GetLastRun(int adapter)
{
    CLock lock(m_lock);
    auto found = m_runs.find(adapter);
    return found == m_runs.end() ? LastRun() : found->second;
}

TrafficRate CStatusRecords::Measure(int adapter, const TrafficCounters& counters, ULONG64 nowMs)
{
    CLock lock(m_lock);
    auto found = m_samples.find(adapter);
    Sample sample;
    sample.counters = counters;
    sample.atMs = nowMs;
    if (found != m_samples.end() && nowMs > found->second.atMs) {
        const TrafficCounters& before = found->second.counters;
        if (counters.bytesSent >= before.bytesSent && counters.bytesReceived >= before.bytesReceived) {
            double seconds = static_cast<double>(nowMs - found->second.atMs) / 1000;
            sample.rate.measured = true;
            sample.rate.sentPerSecond = static_cast<double>(counters.bytesSent - before.bytesSent) / seconds;
            sample.rate.receivedPerSecond = static_cast<double>(counters.bytesReceived - before.bytesReceived) / seconds;
        }
    }
    m_samples[adapter] = sample;
    return sample.rate;
}

TrafficRate CStatusRecords::LastRate(int adapter)
{
    CLock lock(m_lock);
    auto found = m_samples.find(adapter);
    return found == m_samples.end() ? TrafficRate() : found->second.rate;
}

bool CStatusRecords::MeasuredSince(int adapter, ULONG64 nowMs, ULONG64 ageMs)
{
    CLock lock(m_lock);
    auto found = m_samples.find(adapter);
    return found != m_samples.end() && nowMs - found->second.atMs < ageMs;
}
