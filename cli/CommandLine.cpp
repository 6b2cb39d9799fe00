/*
 * Turns the command line into an Options value with CLI11 and answers requests for help, the
 * version and bad arguments itself. ParseCommandLine builds the parser through Describe, parses,
 * and then lets AdapterComplaint reject combinations the parser accepts. The parser holds
 * references to the caller's options and to a local count of --adapter, so both have to outlive
 * the parse. A result of -1 means that the command should run; other results are exit codes.
 */
#include "CommandLine.h"
#include "ExitCodes.h"
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include "kr220version.h"

namespace {

const char DESCRIPTION[] =
    "Lists the network adapters that the Tavrolin plug-ins report, runs their diagnostic tests and "
    "shows their link state, like the Information and Diagnostics dialog, and makes the report for "
    "support.";

// This text is written by hand, so a change to the exit codes has to be repeated here.
const char FOOTER[] =
    "Exit codes:\n"
    "  0  all tests passed (list, status: done)\n"
    "  1  a test failed, or the run was stopped with Ctrl+C\n"
    "  2  bad arguments\n"
    "  3  no plug-in or no adapter found, or --primary found no adapter on the default route\n"
    "  4  a plug-in error (its text is on standard error)\n"
    "  5  the report could not be written to the file --output names\n"
    "  0xC000013A  list, status or report --no-tests ended by Ctrl+C\n"
    "\n"
    "The plug-ins are those that the dialog loads: the registry value HKLM\\SOFTWARE\\kr220dia\\nicdlls\n"
    "(default KR220NIC.DLL).";

// --json, --adapter and --primary, which may stand before the command or after it.
// --adapter is counted where it stands, so twice is found wherever it is.
void AddCommonOptions(CLI::App& app, Options& options, int& adapterCount)
{
    // The program and each command bind their own copy of these options to the same variables. An
    // option that is not given leaves its variable alone, so "--json test" and "test --json" both
    // end with json set.
    app.add_flag("--json", options.json, "Print one JSON document on standard output");
    // TakeLast keeps CLI11 from rejecting a repeat within one place with its own message. The
    // each() function runs for every value given, so "--adapter 0 test --adapter 1" counts 2.
    app.add_option("--adapter", options.adapter, "Only this adapter: its index as listed (0, 1, ...) or its name")
        ->type_name("N|NAME")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->each([&adapterCount](const std::string&) { ++adapterCount; });
    app.add_flag("--primary", options.primary,
                 "Only the adapter that carries the default route of the lowest metric (test, status, report)");
}

// report's own options.
void AddReportOptions(CLI::App& report, Options& options)
{
    // The check runs during the parse, so an empty name surfaces as a ParseError and ends as bad
    // arguments.
    report.add_option("--output", options.outputFile, "Write the report to FILE instead of standard output")
        ->type_name("FILE")
        ->check([](const std::string& file) { return file.empty() ? std::string("--output needs a file name") : std::string(); });
    report.add_flag("--no-tests", options.noTests, "Make the report without running the tests first");
}

// What CLI11 lets through but the command cannot use; empty when all is well.
std::string AdapterComplaint(const Options& options, int adapterCount)
{
    // Needs a finished parse, since the command is set by the callbacks that run in it.
    if (adapterCount > 1)
        return "--adapter may be given once only";
    if (adapterCount == 1 && options.adapter.empty())
        return "--adapter needs an adapter's index or name";
    if (options.primary && adapterCount > 0)
        return "--adapter and --primary each pick the adapter: give one of them";
    if (options.primary && options.command == Command::List)
        return "--primary is for the test, status and report commands";
    return "";
}

// Builds the parser; what it reads goes into options.
void Describe(CLI::App& app, Options& options, int& adapterCount)
{
    app.description(DESCRIPTION);
    app.footer(FOOTER);
    // Subcommands copy this setting and the footer from their parent when they are created, so
    // both are set before the loop below.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string(PROGRAM_NAME) + " " + KR220_VERSION_TEXT,
                         "Print the program's version and end");
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    app.require_subcommand(1);
    AddCommonOptions(app, options, adapterCount);

    // A new command also has to be named in UsageText and in the two messages of ParseCommandLine
    // that list the commands.
    const struct {
        const char* name;
        const char* help;
        Command command;
    } commands[] = {
        { "list", "Every adapter of every plug-in, with the General page's facts", Command::List },
        { "test", "Run every test of every adapter, one line per test, then a summary; Ctrl+C stops",
          Command::Test },
        { "status", "Link state and frame counters of every adapter, as the tray icon shows them",
          Command::Status },
        { "report", "The report for support: versions, every adapter's facts and status, after running its tests "
                    "(report [--output FILE] [--no-tests])",
          Command::Report },
    };
    for (const auto& entry : commands) {
        Command command = entry.command;
        CLI::App* subcommand = app.add_subcommand(entry.name, entry.help);
        // The command is captured by value because the table is gone by the time the parse runs
        // the callback.
        subcommand->group("Commands")->callback([&options, command] { options.command = command; });
        AddCommonOptions(*subcommand, options, adapterCount);
        if (command == Command::Report)
            AddReportOptions(*subcommand, options);
    }
}

} // namespace

std::string UsageText()
{
    return std::string("Usage: ") + PROGRAM_NAME + " [--json] [--adapter N|NAME | --primary] list|test|status|report\n" +
           "       " + PROGRAM_NAME + " report [--output FILE] [--no-tests]\n" +
           "Run \"" + PROGRAM_NAME + " --help\" for the commands and exit codes.\n";
}

int ParseCommandLine(int argc, char** argv, Options& options)
{
    CLI::App app("", PROGRAM_NAME);
    int adapterCount = 0;
    Describe(app, options, adapterCount);
    // "/?", as Windows' own commands take it, asks for the help.
    std::vector<std::string> arguments;
    // CLI11 takes the words of a vector from its back, so they are stored in reverse: "test
    // --json" becomes { "--json", "test" }. The program's own name at index 0 is left out.
    for (int index = argc - 1; index > 0; --index)
        arguments.push_back(strcmp(argv[index], "/?") == 0 ? "--help" : argv[index]);
    try {
        app.parse(arguments);
    } catch (const CLI::CallForHelp&) {
        // Once a command has been read, help() gives that command's help, as for "report /?".
        fputs(app.help().c_str(), stdout);
        return EXIT_CODE_PASSED;
    } catch (const CLI::CallForVersion& e) {
        puts(e.what());
        return EXIT_CODE_PASSED;
    } catch (const CLI::ParseError& e) {
        // Help and version requests derive from ParseError too, so their handlers have to come
        // first.
        std::string reason = e.what();
        // A word that is no command leaves the parser asking for a command.
        std::vector<std::string> unknown = app.remaining();
        // Without a command, "lst" gets the unknown-command text, and an empty line the one asking
        // for a command. Other errors keep CLI11's wording.
        if (app.get_subcommands().empty()) {
            if (!unknown.empty())
                reason = "unknown command \"" + unknown.front() + "\"; the commands are list, test, status and report";
            else if (dynamic_cast<const CLI::RequiredError*>(&e))
                reason = "a command is needed: list, test, status or report";
        }
        fprintf(stderr, "%s: %s\n\n%s", PROGRAM_NAME, reason.c_str(), UsageText().c_str());
        return EXIT_CODE_BAD_ARGUMENTS;
    }
    std::string complaint = AdapterComplaint(options, adapterCount);
    if (!complaint.empty()) {
        fprintf(stderr, "%s: %s\n\n%s", PROGRAM_NAME, complaint.c_str(), UsageText().c_str());
        return EXIT_CODE_BAD_ARGUMENTS;
    }
    // The count can only be 0 or 1 here, as a higher one was turned away above.
    options.adapterGiven = adapterCount == 1;
    return -1;
}
