/*
 * Turns the arguments into an Options value with CLI11, or into a message and an exit code. The
 * parser is built first, with references to the caller's options and a local count of --adapter;
 * parsing then fills both through callbacks. Mistakes that CLI11 accepts are looked for only after
 * a parse that succeeded, and both kinds of mistake end in the same form: reason, blank line,
 * short usage.
 */
#include "CommandLine.h"
#include "ExitCodes.h"
#include <CLI/CLI.hpp>
#include <cstdio>

namespace {

const char DESCRIPTION[] =
    "Lists the network adapters that the Tavrolin plug-ins report, runs their diagnostic tests and "
    "shows their link state, like the Information and Diagnostics dialog.";

// These numbers are typed by hand and repeat those in ExitCodes.h, so a code changed there must be
// changed here too.
const char FOOTER[] =
    "Exit codes:\n"
    "  0  all tests passed (list, status: done)\n"
    "  1  a test failed, or the run was stopped with Ctrl+C\n"
    "  2  bad arguments\n"
    "  3  no plug-in or no adapter found\n"
    "  4  a plug-in error (its text is on standard error)\n"
    "  0xC000013A  list or status ended by Ctrl+C\n"
    "\n"
    "The plug-ins are those that the dialog loads: the registry value HKLM\\SOFTWARE\\kr220dia\\nicdlls\n"
    "(default KR220NIC.DLL).";

// --json and --adapter, which may stand before the command or after it.
// --adapter is counted where it stands, so twice is found wherever it is.
void AddCommonOptions(CLI::App& app, Options& options, int& adapterCount)
{
    // The program and each command get their own copy of these options, but the copies write to
    // the same fields, so either position has the same effect.
    app.add_flag("--json", options.json, "Print one JSON document on standard output");
    app.add_option("--adapter", options.adapter, "Only this adapter: its index as listed (0, 1, ...) or its name")
        ->type_name("N|NAME")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->each([&adapterCount](const std::string&) { ++adapterCount; });
}

// What CLI11 lets through but the command cannot use; empty when all is well.
std::string AdapterComplaint(const Options& options, int adapterCount)
{
    // TakeLast keeps CLI11 from rejecting a repeat itself. "--adapter 0 list --adapter 1" adds one
    // to the count in each place, giving 2.
    if (adapterCount > 1)
        return "--adapter may be given once only";
    if (adapterCount == 1 && options.adapter.empty())
        return "--adapter needs an adapter's index or name";
    return "";
}

// Builds the parser; what it reads goes into options.
void Describe(CLI::App& app, Options& options, int& adapterCount)
{
    app.description(DESCRIPTION);
    app.footer(FOOTER);
    // Otherwise CLI11 on Windows would also read words such as "/name" as options. Subcommands
    // inherit this setting when they are created, so it has to be set before the loop below.
    app.allow_windows_style_options(false);
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    app.require_subcommand(1);
    AddCommonOptions(app, options, adapterCount);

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
    };
    for (const auto& entry : commands) {
        // Copied because the callback runs during the parse, when this function and its table are
        // gone; options is captured by reference and belongs to the caller.
        Command command = entry.command;
        CLI::App* subcommand = app.add_subcommand(entry.name, entry.help);
        subcommand->group("Commands")->callback([&options, command] { options.command = command; });
        AddCommonOptions(*subcommand, options, adapterCount);
    }
}

} // namespace

std::string UsageText()
{
    return std::string("Usage: ") + PROGRAM_NAME + " [--json] [--adapter N|NAME] list|test|status\n" +
           "Run \"" + PROGRAM_NAME + " --help\" for the commands and exit codes.\n";
}

int ParseCommandLine(int argc, char** argv, Options& options)
{
    CLI::App app("", PROGRAM_NAME);
    int adapterCount = 0;
    Describe(app, options, adapterCount);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp is itself a ParseError, so its handler must come first, or --help would end
        // as a bad argument.
        fputs(app.help().c_str(), stdout);
        return EXIT_CODE_PASSED;
    } catch (const CLI::ParseError& e) {
        std::string reason = e.what();
        // A word that is no command leaves the parser asking for a command.
        std::vector<std::string> unknown = app.remaining();
        // Once a command was recognised, the parser's own text stands. Without one, "scan" is left
        // over and gets named as unknown, while no words at all raise RequiredError and lead to
        // the request for a command.
        if (app.get_subcommands().empty()) {
            if (!unknown.empty())
                reason = "unknown command \"" + unknown.front() + "\"; the commands are list, test and status";
            else if (dynamic_cast<const CLI::RequiredError*>(&e))
                reason = "a command is needed: list, test or status";
        }
        fprintf(stderr, "%s: %s\n\n%s", PROGRAM_NAME, reason.c_str(), UsageText().c_str());
        return EXIT_CODE_BAD_ARGUMENTS;
    }
    std::string complaint = AdapterComplaint(options, adapterCount);
    if (!complaint.empty()) {
        fprintf(stderr, "%s: %s\n\n%s", PROGRAM_NAME, complaint.c_str(), UsageText().c_str());
        return EXIT_CODE_BAD_ARGUMENTS;
    }
    options.adapterGiven = adapterCount == 1;
    // Negative, so it cannot be mistaken for an exit code, which main returns at once.
    return -1;
}
