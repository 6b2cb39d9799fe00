#include "CtrlC.h"
#include "Output.h"

namespace {

// Set by the first press and left set.
HANDLE g_pressed;
// Once set, a press ends the program instead of being recorded.
volatile LONG g_endsProgram;

[[noreturn]] void EndProgram()
{
    PrintError("stopped with Ctrl+C");
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    SetEvent(g_pressed);
    if (InterlockedCompareExchange(&g_endsProgram, 0, 0))
        EndProgram();
    return TRUE;
}

} // namespace

void WatchCtrlC()
{
    g_pressed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
}

bool CtrlCPressed()
{
    return WaitForSingleObject(g_pressed, 0) == WAIT_OBJECT_0;
}

HANDLE CtrlCEvent()
{
    return g_pressed;
}

void EndProgramOnCtrlC()
{
    InterlockedExchange(&g_endsProgram, 1);
    if (CtrlCPressed())
        EndProgram();
}
