#include "ChildProcess.h"
#include <cstring>

Process::Process(const std::string& program)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    std::string command = "\"" + program + "\"";
    started = CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &info) != FALSE;
}

Process::~Process()
{
    if (!started)
        return;
    if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(info.hProcess, 99);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

DWORD Process::WaitForExit(DWORD milliseconds)
{
    WaitForSingleObject(info.hProcess, milliseconds);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info.hProcess, &code);
    return code;
}

namespace {

struct WindowSearch {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectProcessDialogs(HWND window, LPARAM l)
{
    auto* search = reinterpret_cast<WindowSearch*>(l);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[32];
    GetClassNameA(window, className, sizeof className);
    if (owner == search->processId && strcmp(className, "#32770") == 0 && IsWindowVisible(window))
        search->found.push_back(window);
    return TRUE;
}

} // namespace

std::vector<HWND> DialogsOf(DWORD processId)
{
    WindowSearch search = { processId, {} };
    EnumWindows(&CollectProcessDialogs, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForDialog(const Process& process, DWORD milliseconds)
{
    DWORD end = GetTickCount() + milliseconds;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        std::vector<HWND> dialogs = DialogsOf(process.info.dwProcessId);
        if (!dialogs.empty())
            return dialogs.front();
        Sleep(100);
    }
    return nullptr;
}
