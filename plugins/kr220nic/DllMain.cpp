#include "NicState.h"
#include "UnloadCleanup.h"
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(module);
    // Pages the host left are deleted on FreeLibrary only; at process exit
    // their windows and the host's sheet may already be gone.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        CNicState::Get().DeletePages();
        ReleaseRuntimeOnUnload();
    }
    return TRUE;
}
