// kr220diag.exe: the adapters, their tests, their link state and the
// support report from the command line, through the same plug-ins as the dialog. It takes no
// single-instance lock, so it runs beside an open dialog.
#include "AdapterSet.h"
#include "Commands.h"
#include "CtrlC.h"
#include "Exception.h"
#include "ExitCodes.h"
#include "ListedAdapters.h"
#include "Output.h"
#include "PrimaryAdapter.h"
#include <cstdio>

namespace {

const char* CommandName(Command command)
{
    switch (command) {
    case Command::List:
        return "list";
    case Command::Test:
        return "test";
    case Command::Status:
        return "status";
    case Command::Report:
        break;
    }
    return "report";
}

int RunCommand(const Options& options)
{
    // For a run of tests (test, and report with its tests) a Ctrl+C, even one
    // while the plug-ins load, counts as a stop; the others end at once.
    bool runsTests = options.command == Command::Test || (options.command == Command::Report && !options.noTests);
    if (!runsTests)
        EndProgramOnCtrlC();
    CAdapterSet loaded;
    CListedAdapters adapters(loaded);
    if (adapters.All().empty()) {
        std::string message = "no adapter found: the plug-ins \"" + adapters.PluginList() +
                              "\" reported none or could not be loaded";
        PrintError(message);
        if (options.json) {
            PrintJson({ { "command", CommandName(options.command) },
                        { "adapters", Json::array() },
                        { "error", Utf8(message) },
                        { "exitCode", EXIT_CODE_NO_ADAPTER } });
        }
        return EXIT_CODE_NO_ADAPTER;
    }

    AdapterChoice chosen;
    std::string reason;
    if (!adapters.Choose(options, chosen, reason)) {
        fprintf(stderr, "%s: %s\n\n%s", PROGRAM_NAME, reason.c_str(), UsageText().c_str());
        return EXIT_CODE_BAD_ARGUMENTS;
    }
    if (options.primary) {
        const ListedAdapter* primary = nullptr;
        if (!FindPrimaryAdapter(adapters.All(), primary, reason)) {
            std::string message = "--primary: " + reason;
            PrintError(message);
            if (options.json) {
                PrintJson({ { "command", CommandName(options.command) },
                            { "adapters", Json::array() },
                            { "error", message },
                            { "exitCode", EXIT_CODE_NO_ADAPTER } });
            }
            return EXIT_CODE_NO_ADAPTER;
        }
        chosen = { primary };
    }

    switch (options.command) {
    case Command::List:
        return ListAdapters(chosen, options);
    case Command::Test:
        return RunTests(chosen, options);
    case Command::Status:
        return ShowStatus(chosen, options);
    case Command::Report:
        break;
    }
    return MakeReport(loaded, chosen, options);
}

} // namespace

int main(int argc, char** argv)
{
    WatchCtrlC();
    Options options;
    int exitCode = ParseCommandLine(argc, argv, options);
    if (exitCode >= 0)
        return exitCode;
    try {
        return RunCommand(options);
    } catch (CException* e) {
        // Only plug-in calls throw our exceptions.
        PrintError(ExceptionLine(e));
        e->Delete();
        return EXIT_CODE_PLUGIN_ERROR;
    }
}
