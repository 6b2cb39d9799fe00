#include "ChildProcess.h"
#include <cstring>

ChildProcess::ChildProcess(const std::string& program, const std::string& arguments)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    std::string command = "\"" + program + "\"";
    if (!arguments.empty())
        command += " " + arguments;
    m_started = CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &m_info) != FALSE;
}

ChildProcess::ChildProcess(DWORD processId)
{
    m_info.hProcess = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
    m_info.dwProcessId = processId;
    m_started = m_info.hProcess != nullptr;
}

ChildProcess::~ChildProcess()
{
    if (!m_started)
        return;
    if (Running()) {
        TerminateProcess(m_info.hProcess, 99);
        WaitForSingleObject(m_info.hProcess, 10000);
    }
    if (m_info.hThread)
        CloseHandle(m_info.hThread);
    CloseHandle(m_info.hProcess);
}

bool ChildProcess::Running() const
{
    return WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
}

DWORD ChildProcess::WaitForExit(DWORD milliseconds)
{
    WaitForSingleObject(m_info.hProcess, milliseconds);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(m_info.hProcess, &code);
    return code;
}

namespace {

struct WindowSearch {
    DWORD processId;   // 0 for any process
    const char* className;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM l)
{
    auto* search = reinterpret_cast<WindowSearch*>(l);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    if ((!search->processId || owner == search->processId) && IsWindowVisible(window) &&
        (!*search->className || strcmp(className, search->className) == 0))
        search->found.push_back(window);
    return TRUE;
}

} // namespace

std::vector<HWND> ChildProcess::VisibleWindows(const char* className) const
{
    WindowSearch search = { m_info.dwProcessId, className, {} };
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND ChildProcess::WaitForWindow(const char* className, bool (*accept)(HWND), DWORD milliseconds) const
{
    DWORD end = GetTickCount() + milliseconds;
    do {
        for (HWND window : VisibleWindows(className)) {
            if (!accept || accept(window))
                return window;
        }
        if (!Running())
            return nullptr;
        Sleep(100);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
    return nullptr;
}

HWND WaitForWindowOfAnyProcess(const char* className, bool (*accept)(HWND), DWORD milliseconds)
{
    DWORD end = GetTickCount() + milliseconds;
    do {
        WindowSearch search = { 0, className, {} };
        EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
        for (HWND window : search.found) {
            if (accept(window))
                return window;
        }
        Sleep(100);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
    return nullptr;
}
