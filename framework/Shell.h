// The shell calls of the program: the notification-area icon and opening a
// link. Both are answers to later clicks, so SHELL32.DLL is loaded at the
// first call rather than with the program.
#pragma once
#include <windows.h>
#include <shellapi.h>

// Shell_NotifyIconA; FALSE when the shell library cannot be loaded.
BOOL AfxShellNotifyIcon(DWORD message, NOTIFYICONDATAA* data);
// ShellExecuteA; SE_ERR_DLLNOTFOUND when the shell library cannot be loaded.
HINSTANCE AfxShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);

// The message the shell sends every top-level window when it has started (again),
// with no notification-area icons: "TaskbarCreated". Registered on first use.
UINT AfxTaskbarCreatedMessage();
