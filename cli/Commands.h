// The four commands. Each works on the chosen adapters, prints text or one
// JSON document, and returns the program's exit code.
#pragma once
#include "ListedAdapters.h"
#include "Output.h"
#include <vector>

class CAdapterSet;

using AdapterChoice = std::vector<const ListedAdapter*>;

int ListAdapters(const AdapterChoice& adapters, const Options& options);
int ShowStatus(const AdapterChoice& adapters, const Options& options);
int RunTests(const AdapterChoice& adapters, const Options& options);
int MakeReport(const CAdapterSet& loaded, const AdapterChoice& adapters, const Options& options);

// What a run of the chosen adapters' tests came to.
struct TestRunTotals {
    size_t adapters = 0;
    size_t passed = 0;
    size_t failed = 0;
    size_t errors = 0;      // adapters whose plug-in failed
    size_t stopped = 0;     // runs stopped with Ctrl+C
    size_t notTested = 0;   // adapters not reached after Ctrl+C
    bool ctrlC = false;
    int exitCode = 0;       // as the test command ends
};
// Runs each adapter's tests on a worker, as the test command does; Ctrl+C
// stops the run. entries gets one object per adapter: AdapterJson with
// "tests", "result" and "outcome". printLines: the test command's lines on
// standard output as the run goes.
TestRunTotals RunAdapterTests(const AdapterChoice& adapters, bool printLines, std::vector<Json>& entries);

// Shared by the commands.

// "Adapter 0: <name> (<plug-in>)", the first line of each adapter's block.
std::string AdapterHeading(const ListedAdapter& adapter);
// The adapter's index, name and plug-in, and "error": null.
Json AdapterJson(const ListedAdapter& adapter);
// Makes the adapter the selected one in its plug-in. On a plug-in error the
// text goes to standard error and into the adapter's JSON, and false is returned.
bool SelectForCommand(const ListedAdapter& adapter, Json& adapterJson);
// Tells of a plug-in error on standard error and in the adapter's JSON.
void ReportPluginError(const ListedAdapter& adapter, const std::string& text, Json& adapterJson);
