// The command-line program's exit codes, for scripts to act on.
#pragma once

constexpr int EXIT_CODE_PASSED = 0;         // every test passed (or: the command did its work)
constexpr int EXIT_CODE_TEST_FAILED = 1;    // a test failed or a run was stopped
constexpr int EXIT_CODE_BAD_ARGUMENTS = 2;  // the usage is printed
constexpr int EXIT_CODE_NO_ADAPTER = 3;     // no plug-in loaded or no adapter reported
constexpr int EXIT_CODE_PLUGIN_ERROR = 4;   // the plug-in's text is on standard error
constexpr int EXIT_CODE_REPORT_NOT_WRITTEN = 5;   // report --output: the file could not be written
