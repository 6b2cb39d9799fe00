#include "Shell.h"
#include "LibraryLoader.h"

namespace {
CSystemLibrary g_shell("SHELL32.DLL");
}

BOOL AfxShellNotifyIcon(DWORD message, NOTIFYICONDATAA* data)
{
    auto notifyIcon = g_shell.Find<decltype(&Shell_NotifyIconA)>("Shell_NotifyIconA");
    return notifyIcon ? notifyIcon(message, data) : FALSE;
}

HINSTANCE AfxShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show)
{
    auto execute = g_shell.Find<decltype(&ShellExecuteA)>("ShellExecuteA");
    // ShellExecuteA signals success with values above 32, which this code is not.
    if (!execute)
        return reinterpret_cast<HINSTANCE>(SE_ERR_DLLNOTFOUND);
    return execute(owner, verb, file, parameters, directory, show);
}

UINT AfxTaskbarCreatedMessage()
{
    // A failed registration gives a number above the range of window
    // messages, which no window is ever sent.
    static const UINT message = [] {
        UINT registered = RegisterWindowMessageA("TaskbarCreated");
        return registered ? registered : 0xFFFFFFFFu;
    }();
    return message;
}
