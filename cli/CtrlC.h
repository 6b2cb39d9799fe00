// Ctrl+C and Ctrl+Break in the console program. The handler is installed
// first thing, so a press while the arguments are read or the plug-ins load
// is never left to the system's default, which would end the program as if
// it had succeeded.
#pragma once
#include <windows.h>

// Installs the handler. Until the command says otherwise, a press is only
// recorded.
void WatchCtrlC();

// For the test command: a press asks the run to stop, as the Diagnostics
// page's "Stop Testing" does. Set once, when the test command starts.
bool CtrlCPressed();
// Signalled by the first press; the test run waits on it beside its worker.
HANDLE CtrlCEvent();

// For the other commands: a press, and one already recorded, ends the program
// with STATUS_CONTROL_C_EXIT, the code Windows gives a console program
// ended by Ctrl+C.
void EndProgramOnCtrlC();
