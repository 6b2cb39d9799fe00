// The plain "CPlApplet" name that Control Panel hosts look up, beside the
// class's own exported entry.
#include "ControlPanel.h"
#include "UnloadCleanup.h"

extern "C" __declspec(dllexport) LONG APIENTRY CPlApplet(HWND hwndCPl, UINT uMsg, LPARAM lParam1, LPARAM lParam2)
{
    return CControlPanel::CPlApplet(hwndCPl, uMsg, lParam1, lParam2);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    // A Control Panel host may load and unload the applet many times.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr)
        ReleaseRuntimeOnUnload();
    return TRUE;
}
