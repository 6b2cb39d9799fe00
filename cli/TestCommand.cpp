// test: each chosen adapter's tests, run on a worker thread as the
// Diagnostics page runs them, one line per test, then the run's result text
// and, after the last adapter, a summary. Ctrl+C stops the run the way the
// page's "Stop Testing" does.
#include "Commands.h"
#include "CtrlC.h"
#include "DiagErr.h"
#include "ExitCodes.h"
#include "NicCard.h"
#include "Output.h"
#include "TestWorker.h"
#include <cctype>

namespace {

// What an adapter's part of the run came to, for the summary and the exit code.
enum class Outcome { Passed, Failed, PluginError, Stopped, NotTested, COUNT };

// Prints and records the lines of one adapter's run. A test's line is
// written when the next test starts or the run ends, once its outcome is known.
class CTestLines {
public:
    CTestLines(const ListedAdapter& adapter, bool printLines, Json& entry)
        : m_adapter(adapter), m_printLines(printLines), m_entry(entry)
    {
        m_entry["tests"] = Json::array();
    }

    // The number of the test that starts next.
    void Starting(int test, int nameId)
    {
        if (m_pending >= 0)
            Finish("passed");
        m_pending = test;
        m_pendingName = TestName(nameId);
    }

    // The run ended at test endedAt (-1 when the worker was given up on).
    void Ended(int endedAt, UINT result)
    {
        if (m_pending < 0)
            return;
        if (endedAt < 0)
            Finish("stopped");
        else
            Finish(endedAt == m_pending && result != 0 ? "FAILED" : "passed");
    }

    // Tells of a plug-in error during this adapter's run.
    void PluginError(const std::string& text)
    {
        ReportPluginError(m_adapter, text, m_entry);
        m_pluginError = true;
    }
    bool HadPluginError() const { return m_pluginError; }

private:
    std::string TestName(int nameId)
    {
        if (nameId == 0)
            return "";   // a test the plug-in no longer names, as the page shows it
        try {
            CString name;
            m_adapter.card->LoadDllString(name, static_cast<UINT>(nameId));
            return name.GetString();
        } catch (CDiagErr* e) {
            // One message for the run, not one per test.
            if (!m_pluginError)
                PluginError(ExceptionLine(e));
            e->Delete();
            return "";
        }
    }

    void Finish(const char* outcome)
    {
        std::string word = outcome;
        for (char& c : word)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        m_entry["tests"].push_back({ { "index", m_pending }, { "name", Utf8(m_pendingName) }, { "outcome", word } });
        if (m_printLines) {
            std::string column = outcome;
            column.resize(8, ' ');
            PrintLine("  " + column + m_pendingName);
        }
        m_pending = -1;
    }

    const ListedAdapter& m_adapter;
    bool m_printLines;
    Json& m_entry;
    int m_pending = -1;
    std::string m_pendingName;
    bool m_pluginError = false;
};

// Empties the thread's queue, so a stray message never keeps the wait awake
// (the worker's messages are nudges only), and shows every test the worker
// started since.
void TakeProgress(CTestWorker& worker, CTestLines& lines)
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    int test = 0;
    int nameId = 0;
    while (worker.TakeProgress(test, nameId))
        lines.Starting(test, nameId);
}

// Runs the adapter's tests and waits for the worker; on Ctrl+C stops it as
// the page does. False when the worker was given up on.
bool RunOnWorker(CTestWorker& worker, CNicCard* card, CTestLines& lines)
{
    if (!worker.Start(card, ProgressMode::EveryTest, nullptr, GetCurrentThreadId()))
        throw new CDiagErr("The test thread could not be started.");

    HANDLE waits[] = { worker.ThreadHandle(), CtrlCEvent() };
    bool ended = true;
    for (;;) {
        DWORD woke = MsgWaitForMultipleObjects(2, waits, FALSE, INFINITE, QS_ALLPOSTMESSAGE);
        if (woke == WAIT_OBJECT_0 + 1) {
            PrintError("stopping the test after the one in progress (at most " +
                       std::to_string(TEST_STOP_WAIT_MS / 1000) + " s)");
            ended = worker.Stop();
            break;
        }
        TakeProgress(worker, lines);
        if (woke == WAIT_OBJECT_0)
            break;
    }
    TakeProgress(worker, lines);
    return ended;
}

Outcome TestAdapter(const ListedAdapter& adapter, bool printLines, Json& entry)
{
    CTestLines lines(adapter, printLines, entry);
    entry["result"] = nullptr;
    if (!SelectForCommand(adapter, entry)) {
        if (printLines)
            PrintLine("  (plug-in error)");
        return Outcome::PluginError;
    }

    CTestWorker worker;
    bool ended = RunOnWorker(worker, adapter.card, lines);
    int endedAt = -1;
    UINT result = TEST_ABORTED;
    if (ended && !worker.TakeOutcome(endedAt, result))
        endedAt = -1;
    lines.Ended(ended ? endedAt : -1, result);
    if (ended && !worker.PluginFailure().IsEmpty())
        lines.PluginError(worker.PluginFailure().GetString());
    // A run the user stopped is no pass, even when its last test passed.
    bool stopped = CtrlCPressed() && (result == 0 || result == TEST_ABORTED);
    if (stopped)
        result = TEST_ABORTED;

    // A list the run had to cut short is no pass: its other tests never ran.
    bool cut = false;
    Json text = nullptr;
    try {
        cut = ended && result == 0 && !stopped && TestListIsCut(adapter.card);
        std::string resultText = TestResultText(result, adapter.card).GetString();
        if (cut)
            resultText = "The plug-in names more than " + std::to_string(NIC_LIST_LIMIT) + " tests; only the first " +
                         std::to_string(NIC_LIST_LIMIT) + " ran, so this is no pass.";
        text = Utf8(resultText);
        if (printLines)
            PrintLine("  Result: " + resultText);
    } catch (CDiagErr* e) {
        lines.PluginError(ExceptionLine(e));
        e->Delete();
        if (printLines)
            PrintLine("  Result: (plug-in error)");
    }
    entry["result"] = { { "code", result }, { "passed", result == 0 && !cut }, { "text", text } };
    if (lines.HadPluginError())
        return Outcome::PluginError;
    if (stopped)
        return Outcome::Stopped;
    return result == 0 && !cut ? Outcome::Passed : Outcome::Failed;
}

const char* OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Passed:
        return "passed";
    case Outcome::Failed:
        return "failed";
    case Outcome::PluginError:
        return "plug-in error";
    case Outcome::Stopped:
        return "stopped";
    case Outcome::NotTested:
    case Outcome::COUNT:
        break;
    }
    return "not tested";
}

std::string Counted(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

TestRunTotals RunAdapterTests(const AdapterChoice& adapters, bool printLines, std::vector<Json>& entries)
{
    // The worker posts to this thread: make its message queue now.
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);

    size_t counts[static_cast<int>(Outcome::COUNT)] = {};
    entries.clear();
    for (const ListedAdapter* adapter : adapters) {
        Json entry = AdapterJson(*adapter);
        Outcome outcome = Outcome::NotTested;
        if (!CtrlCPressed()) {
            if (printLines)
                PrintLine(AdapterHeading(*adapter));
            outcome = TestAdapter(*adapter, printLines, entry);
        }
        entry["outcome"] = OutcomeName(outcome);
        ++counts[static_cast<int>(outcome)];
        entries.push_back(entry);
    }

    TestRunTotals totals;
    totals.adapters = adapters.size();
    totals.passed = counts[static_cast<int>(Outcome::Passed)];
    totals.failed = counts[static_cast<int>(Outcome::Failed)];
    totals.errors = counts[static_cast<int>(Outcome::PluginError)];
    totals.stopped = counts[static_cast<int>(Outcome::Stopped)];
    totals.notTested = counts[static_cast<int>(Outcome::NotTested)];
    totals.ctrlC = CtrlCPressed();
    totals.exitCode = totals.errors ? EXIT_CODE_PLUGIN_ERROR
                      : totals.passed == adapters.size() ? EXIT_CODE_PASSED
                                                         : EXIT_CODE_TEST_FAILED;
    return totals;
}

int RunTests(const AdapterChoice& adapters, const Options& options)
{
    std::vector<Json> entries;
    TestRunTotals totals = RunAdapterTests(adapters, !options.json, entries);
    size_t passed = totals.passed;
    size_t failed = totals.failed;
    size_t errors = totals.errors;
    size_t stoppedRuns = totals.stopped;
    size_t notTested = totals.notTested;
    bool stopped = totals.ctrlC;
    int exitCode = totals.exitCode;

    if (options.json) {
        Json list = Json::array();
        for (Json& entry : entries)
            list.push_back(std::move(entry));
        PrintJson({
            { "command", "test" },
            { "adapters", list },
            { "summary",
              { { "adapters", adapters.size() }, { "passed", passed }, { "failed", failed }, { "errors", errors },
                { "stopped", stoppedRuns }, { "notTested", notTested } } },
            { "stopped", stopped },
            { "exitCode", exitCode },
        });
        return exitCode;
    }
    std::string summary = "Summary: " + Counted(adapters.size(), "adapter", "adapters") + ", " +
                          std::to_string(passed) + " passed, " + std::to_string(failed) + " failed";
    if (errors)
        summary += ", " + Counted(errors, "plug-in error", "plug-in errors");
    if (stoppedRuns)
        summary += ", " + std::to_string(stoppedRuns) + " stopped";
    if (notTested)
        summary += ", " + std::to_string(notTested) + " not tested";
    summary += stopped ? " (stopped with Ctrl+C)." : ".";
    PrintLine(summary);
    return exitCode;
}
