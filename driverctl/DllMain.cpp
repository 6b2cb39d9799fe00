#include "UnloadCleanup.h"
#include <windows.h>

// The program loads this library for each OK and unloads it again; a
// Control Panel host that runs the applet lives on meanwhile.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr)
        ReleaseRuntimeOnUnload();
    return TRUE;
}
