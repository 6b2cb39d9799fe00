/*
 * Gathers the facts of one adapter for the reports. ReadStatusFacts looks up the adapter, reads
 * its status, takes a traffic rate from the shared records, then adds the last run and the advice
 * text. The records outlive the call, so one report's measurement serves the next.
 */
#include "StatusSource.h"
#include "ModuleState.h"
#include "NicState.h"
#include "TextEncoding.h"
#include "Kr220NicResource.h"

namespace {

// A report made within this long after the last measurement gives that
// measurement's rate; else the counters are measured again, so that the next
// report gives the rate since this one.
const ULONG64 FRESH_MEASUREMENT_MS = 1000;

} // namespace

std::string ModuleTextUtf8(UINT id)
{
    const wchar_t* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the string resource itself. That
    // text has no terminating null, so the returned length must be used.
    int length = LoadStringW(AfxGetInstanceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text)
        return std::string();
    return Utf8FromWide(std::wstring(text, static_cast<size_t>(length)));
}

RunReport RunReportOf(int card)
{
    LastRun run = CStatusRecords::Get().GetLastRun(card);
    RunReport report;
    report.made = run.made;
    report.ended = run.ended;
    for (const RunStep& step : run.steps) {
        RunStepText text;
        text.name = ModuleTextUtf8(TestNameId(step.test));
        text.outcome = step.outcome;
        if (step.outcome == StepOutcome::Failed)
            text.advice = ModuleTextUtf8(step.failureId);
        report.steps.push_back(text);
    }
    return report;
}

bool ReadStatusFacts(int card, StatusFacts& facts)
{
    AdapterEntry adapter;
    if (!CNicState::Get().GetAdapter(card, adapter))
        return false;
    facts = StatusFacts();
    // A failed reading still returns true: the rate stays unmeasured, but the last run and advice
    // are filled in. Measuring must come before LastRate, or the rate would be the older one.
    if (ReadAdapterStatus(adapter, facts.status)) {
        CStatusRecords& records = CStatusRecords::Get();
        const ULONG64 now = GetTickCount64();
        if (!records.MeasuredSince(card, now, FRESH_MEASUREMENT_MS))
            records.Measure(card, facts.status.counters, now);
        facts.rate = records.LastRate(card);
    }
    facts.run = RunReportOf(card);
    facts.automaticAddressAdvice = ModuleTextUtf8(IDS_ADDRESS_AUTOMATIC);
    return true;
}
