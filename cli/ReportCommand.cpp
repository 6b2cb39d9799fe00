// report: the support report of the chosen adapters, after their tests
// unless --no-tests: as text (UTF-8) or one JSON document, on standard
// output or, with --output, in a file that is written whole or not at all.
#include "AdapterSet.h"
#include "Commands.h"
#include "CtrlC.h"
#include "ExitCodes.h"
#include "Output.h"
#include "SupportReport.h"
#include "SystemText.h"
#include "WholeFile.h"
#include <cstdio>

namespace {

// The program's own name in the report.
const char REPORT_PROGRAM_NAME[] = "kr220diag";
// A text file starts with the UTF-8 byte order mark, so that Notepad reads it
// as UTF-8; a JSON file does not, as JSON readers expect.
const char UTF8_BOM[] = "\xEF\xBB\xBF";

// The run's part of the report from the test command's record of one
// adapter; one that Ctrl+C left untested has no tests and no result.
ReportJson TestsOf(const Json& entry)
{
    auto member = [&entry](const char* key, const Json& missing) { return entry.contains(key) ? entry[key] : missing; };
    return { { "outcome", member("outcome", nullptr) },
             { "list", member("tests", Json::array()) },
             { "result", member("result", nullptr) },
             { "error", member("error", nullptr) } };
}

// The report's lines for standard output, which ends each line as the console does.
std::string WithoutCarriageReturns(const std::string& text)
{
    std::string lines;
    lines.reserve(text.size());
    for (char c : text) {
        if (c != '\r')
            lines += c;
    }
    return lines;
}

bool WriteReportFile(const std::string& file, const std::string& bytes)
{
    DWORD error = WriteWholeFile(file, bytes);
    if (error == ERROR_SUCCESS)
        return true;
    std::string reason = SystemErrorText(error);
    if (reason.empty())
        reason = "system error " + std::to_string(error);
    PrintError("the report could not be written to \"" + file + "\": " + reason);
    return false;
}

} // namespace

int MakeReport(const CAdapterSet& loaded, const AdapterChoice& adapters, const Options& options)
{
    std::vector<Json> runs;
    TestRunTotals totals;
    if (!options.noTests)
        totals = RunAdapterTests(adapters, false, runs);

    CSupportReport report(REPORT_PROGRAM_NAME, loaded,
                          options.json ? CSupportReport::Form::Json : CSupportReport::Form::Text);
    for (size_t i = 0; i < adapters.size(); ++i) {
        CSupportReport::AdapterExtras extras;
        if (!options.noTests)
            extras.tests = TestsOf(runs[i]);
        report.AddAdapter(*adapters[i]->card, adapters[i]->index, extras);
    }

    std::string bytes;
    if (options.json)
        bytes = report.Json().dump(2) + "\n";
    else if (options.outputFile.empty())
        bytes = WithoutCarriageReturns(report.Text());
    else
        bytes = UTF8_BOM + report.Text();

    if (options.outputFile.empty()) {
        fputs(bytes.c_str(), stdout);
        fflush(stdout);
    } else if (!WriteReportFile(options.outputFile, bytes)) {
        return EXIT_CODE_REPORT_NOT_WRITTEN;
    }
    return options.noTests ? EXIT_CODE_PASSED : totals.exitCode;
}
