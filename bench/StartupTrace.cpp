// Where the milliseconds of start-up go. Starts kr220dia.exe (with each
// plug-in) and the bare dialog program in turns under Wine's own trace of
// library loads and IP Helper calls, with time stamps:
//   startup_trace.exe LOG 2> LOG
// Wine writes the children's trace to this program's standard error, which
// the caller sends to the file LOG; once every run is done, this program
// reads LOG back and prints, for each program, when each library was loaded
// and each traced call made (median milliseconds after CreateProcess), then
// the time between the events the programs share, ours against the bare
// program's: every millisecond over the bare dialog falls into one row.
// The trace itself slows every start down; the figures are for comparison
// between the rows, not for the target.
#include "BenchSupport.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace {

const int RUNS = 9;
const char CHILD_TRACE[] = "+timestamp,+pid,+loaddll,+module,+iphlpapi";
// The events of a library's load beginning; they count as times within a
// row of the table against the bare program, not as rows of their own.
const char ASKED_FOR[] = " asked for";
const char PROGRAM_FILE[] = "(program file)";
const char DIALOG_SEEN[] = "(dialog seen)";

struct Run {
    DWORD processId = 0;
    DWORD startTick = 0;
    double seenMs = -1;
    // Each event's first time, in milliseconds after CreateProcess, in order.
    std::vector<std::pair<std::string, double>> events;
};

struct Subject {
    std::string label;
    BenchProgram program;
    const char* pluginList;   // null: the bare program
    std::vector<Run> runs;
};

// One traced start; the dialog is closed again.
Run TraceStart(Subject& subject)
{
    std::unique_ptr<CPluginSetting> plugin;
    if (subject.pluginList)
        plugin = std::make_unique<CPluginSetting>(subject.pluginList);
    Run run;
    CBenchProcess process;
    run.startTick = GetTickCount();
    run.seenMs = process.StartAndWaitForDialog(subject.program);
    run.processId = GetProcessId(process.Handle());
    process.Close();
    return run;
}

std::string LowerBaseName(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(tolower(c)); });
    return name;
}

// The event a trace line tells of, or "" for lines that are not one:
//   "12.345:0024:0028:trace:loaddll:build_module Loaded L"C:\\x\\name.dll" at ...: builtin"
//   "12.345:0024:0028:trace:module:load_dll looking for L"name.dll" in ..."  (its load begins)
//   "12.345:0024:0028:trace:iphlpapi:GetAdaptersAddresses (...)"
std::string EventOf(const char* body)
{
    if (strncmp(body, "trace:loaddll:", 14) == 0) {
        const char* quote = strstr(body, "L\"");
        if (!quote)
            return "";
        std::string path(quote + 2);
        return LowerBaseName(path.substr(0, path.find('"')));
    }
    const char LOOKUP[] = "trace:module:load_dll looking for L\"";
    if (strncmp(body, LOOKUP, sizeof LOOKUP - 1) == 0) {
        std::string path(body + sizeof LOOKUP - 1);
        path = path.substr(0, path.find('"'));
        return LowerBaseName(path) + ASKED_FOR;
    }
    if (strncmp(body, "trace:iphlpapi:", 15) == 0) {
        std::string function(body + 15);
        return function.substr(0, function.find_first_of(" \n(")) + "()";
    }
    return "";
}

// Reads the trace back and hands each run its events.
void ReadTrace(const char* logPath, std::vector<Subject>& subjects)
{
    std::map<DWORD, Run*> runOf;
    for (Subject& subject : subjects)
        for (Run& run : subject.runs)
            runOf[run.processId] = &run;
    FILE* log = fopen(logPath, "r");
    if (!log) {
        printf("cannot read the trace %s\n", logPath);
        return;
    }
    std::map<Run*, std::set<std::string>> seen;
    char line[2048];
    while (fgets(line, sizeof line, log)) {
        unsigned seconds, ms, pid, tid;
        int length = 0;
        if (sscanf(line, "%u.%u:%x:%x:%n", &seconds, &ms, &pid, &tid, &length) != 4 || length == 0)
            continue;
        auto found = runOf.find(pid);
        if (found == runOf.end())
            continue;
        Run& run = *found->second;
        std::string event = EventOf(line + length);
        // The first library loaded is the program file.
        if (strncmp(line + length, "trace:loaddll:", 14) == 0 && !seen[&run].count(PROGRAM_FILE))
            event = PROGRAM_FILE;
        if (event.empty() || !seen[&run].insert(event).second)
            continue;
        DWORD tick = seconds * 1000 + ms;
        run.events.emplace_back(event, static_cast<double>(static_cast<LONG>(tick - run.startTick)));
    }
    fclose(log);
    for (Subject& subject : subjects)
        for (Run& run : subject.runs)
            if (run.seenMs >= 0)
                run.events.emplace_back(DIALOG_SEEN, run.seenMs);
}

// Each event seen in at least half of the runs, with its median time, in
// the order of those times.
std::vector<std::pair<std::string, double>> MedianTimeline(const Subject& subject)
{
    std::map<std::string, std::vector<double>> times;
    for (const Run& run : subject.runs)
        for (const auto& [event, ms] : run.events)
            times[event].push_back(ms);
    std::vector<std::pair<std::string, double>> timeline;
    for (const auto& [event, values] : times)
        if (2 * values.size() >= subject.runs.size())
            timeline.emplace_back(event, Median(values));
    std::stable_sort(timeline.begin(), timeline.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return timeline;
}

void PrintTimeline(const Subject& subject, const std::vector<std::pair<std::string, double>>& timeline)
{
    printf("\n%s: events in milliseconds after CreateProcess (median of %zu traced runs)\n", subject.label.c_str(),
           subject.runs.size());
    for (const auto& [event, ms] : timeline)
        printf("  %7.0f  %s\n", ms, event.c_str());
}

double TimeOf(const std::vector<std::pair<std::string, double>>& timeline, const std::string& event)
{
    for (const auto& [name, ms] : timeline)
        if (name == event)
            return ms;
    return -1;
}

// The time between the events both programs share, ours against the bare
// program's; the events only ours has are named in the row they fall into,
// each with its time after the row's start.
void PrintAgainstBare(const Subject& ours, const std::vector<std::pair<std::string, double>>& oursTimeline,
                      const std::vector<std::pair<std::string, double>>& bareTimeline)
{
    printf("\n%s against the bare dialog: where the milliseconds over it go (traced medians)\n", ours.label.c_str());
    printf("  %-28s %7s %7s %7s  %s\n", "up to", "ours", "bare", "over", "what only ours does in between");
    double oursFrom = 0, bareFrom = 0, total = 0;
    std::string onlyOurs;
    for (const auto& [event, ms] : oursTimeline) {
        double bareMs = TimeOf(bareTimeline, event);
        bool anchor = event.find(ASKED_FOR) == std::string::npos && bareMs >= bareFrom;
        if (!anchor) {
            if (bareMs < 0) {
                char at[32];
                snprintf(at, sizeof at, " @+%.0f", ms - oursFrom);
                onlyOurs += (onlyOurs.empty() ? "" : ", ") + event + at;
            }
            continue;
        }
        double over = (ms - oursFrom) - (bareMs - bareFrom);
        total += over;
        printf("  %-28s %7.0f %7.0f %+7.0f  %s\n", event.c_str(), ms - oursFrom, bareMs - bareFrom, over,
               onlyOurs.empty() ? "-" : onlyOurs.c_str());
        oursFrom = ms;
        bareFrom = bareMs;
        onlyOurs.clear();
    }
    printf("  %-28s %7.0f %7.0f %+7.0f\n", "total", oursFrom, bareFrom, total);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: startup_trace.exe LOG 2> LOG\n");
        return 2;
    }
    printf("start-up trace, machine load before: %s\n", MachineLoad().c_str());
    std::vector<Subject> subjects = {
        { "bare dialog", BareProgram(), nullptr, {} },
        { "kr220dia.exe with KR220NIC.DLL", OurProgram(), "KR220NIC.DLL", {} },
        { "kr220dia.exe with SIMNIC.DLL", OurProgram(), "SIMNIC.DLL", {} },
    };
    CSimScenario scenario("adapter=Simulated Adapter\nsummary=SIM\\0001|Simulated Adapter\ntest=7:0\npage=1\n");
    // Untraced warm-up runs, so that every file is in the cache.
    for (Subject& subject : subjects)
        TraceStart(subject);
    SetEnvironmentVariableA("WINEDEBUG", CHILD_TRACE);
    for (int round = 0; round < RUNS; ++round)
        for (size_t i = 0; i < subjects.size(); ++i)   // in turns, the order rotating
            subjects[(i + static_cast<size_t>(round)) % subjects.size()].runs.push_back(
                TraceStart(subjects[(i + static_cast<size_t>(round)) % subjects.size()]));
    SetEnvironmentVariableA("WINEDEBUG", "-all");
    fflush(stderr);
    printf("machine load after: %s\n", MachineLoad().c_str());

    ReadTrace(argv[1], subjects);
    std::vector<std::vector<std::pair<std::string, double>>> timelines;
    for (const Subject& subject : subjects) {
        timelines.push_back(MedianTimeline(subject));
        PrintTimeline(subject, timelines.back());
    }
    for (size_t i = 1; i < subjects.size(); ++i)
        PrintAgainstBare(subjects[i], timelines[i], timelines[0]);
    return 0;
}
