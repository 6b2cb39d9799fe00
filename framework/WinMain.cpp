// Entry of a program file: runs the module's application object.
#include "WinApp.h"
#include "Guard.h"
#include "ModuleState.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    int code = -1;
    AfxRunGuarded(AfxUnexpected::Terminate, [&] {
        code = app->InitInstance() ? app->Run() : app->ExitInstance();
    });
    return code;
}
