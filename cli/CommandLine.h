// The command line of kr220diag.exe: one command (list, test, status,
// report), --adapter or --primary to pick one adapter, --json for a JSON
// document; report's own --output and --no-tests.
#pragma once
#include <string>

enum class Command { List, Test, Status, Report };

struct Options {
    Command command = Command::List;
    bool json = false;
    bool adapterGiven = false;   // false: every adapter
    std::string adapter;         // the index or name --adapter gave
    bool primary = false;        // the adapter of the default route (test, status, report)
    bool noTests = false;        // report: no run before the report
    std::string outputFile;      // report: the file to write; empty for standard output
};

// The program's name as the usage shows it.
constexpr char PROGRAM_NAME[] = "kr220diag.exe";

// Reads the arguments into options. Returns -1 when the command is to run;
// otherwise the program ends with the returned code: 0 after --help or /?
// (usage on standard output) and --version, EXIT_CODE_BAD_ARGUMENTS after a bad argument (the reason
// and the usage on standard error).
int ParseCommandLine(int argc, char** argv, Options& options);

// The short usage that follows a complaint about the arguments.
std::string UsageText();
