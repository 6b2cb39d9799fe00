/*
 * Starts a process, or takes over a running one, and watches it from outside by polling its exit,
 * output files, modules and windows. The constructor can send standard output and error to two
 * temporary files, which are read from the start at each call, so the waits work while the child
 * is still writing. The destructor ends a process that still runs before it closes the handles and
 * deletes the files.
 */
#include "ChildProcess.h"
#include <tlhelp32.h>
#include <cstring>

namespace {

// The handle is inheritable because the child writes through it, and the sharing lets ReadLines
// open the file meanwhile.
HANDLE OpenOutput(const std::string& path)
{
    SECURITY_ATTRIBUTES inherit = { sizeof inherit, nullptr, TRUE };
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       CREATE_ALWAYS, 0, nullptr);
}

// A file's text, with "\r\n" read as "\n"; empty when there is none.
std::string ReadLines(const std::string& path)
{
    if (path.empty())
        return "";
    // Write sharing must be granted here, or the open would fail while the child holds the file
    // open for writing.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "";
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        for (DWORD i = 0; i < read; ++i) {
            // Drops a lone "\r" as well: "a\rb" is read as "ab".
            if (buffer[i] != '\r')
                text += buffer[i];
        }
    }
    CloseHandle(file);
    return text;
}

// Lets Ctrl+C sent to a child's console pass the test program by.
BOOL WINAPI IgnoreCtrlC(DWORD event)
{
    // Any other event, such as Ctrl+Break, gives FALSE and goes on to the next handler.
    return event == CTRL_C_EVENT;
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::string& arguments, const ChildOptions& options)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    HANDLE out = INVALID_HANDLE_VALUE, err = INVALID_HANDLE_VALUE;
    if (options.captureOutput) {
        static int runs = 0;
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        // The process id keeps test programs that run at once apart, and the count keeps the
        // children of one program apart: the first child of process 1234 writes to
        // kr220child_1234_1.out and kr220child_1234_1.err.
        std::string stem = std::string(folder) + "kr220child_" + std::to_string(GetCurrentProcessId()) + "_" +
                           std::to_string(++runs);
        m_outPath = stem + ".out";
        m_errPath = stem + ".err";
        out = OpenOutput(m_outPath);
        err = OpenOutput(m_errPath);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = out;
        startup.hStdError = err;
    }
    // Quoted, so that a program path with spaces stays one argument.
    std::string command = "\"" + program + "\"";
    if (!arguments.empty())
        command += " " + arguments;
    // Under load (both test lines starting processes) this Wine's
    // CreateProcess has failed once for a moment for a program that exists
    // (seen in a full test run); such a start is tried once more.
    for (int attempt = 0; attempt < 2 && !m_started; ++attempt) {
        if (attempt > 0)
            Sleep(500);
        DWORD flags = (options.ownConsole ? CREATE_NEW_CONSOLE : 0) | (options.debugged ? DEBUG_ONLY_THIS_PROCESS : 0);
        m_started = CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, options.captureOutput, flags,
                                   nullptr, nullptr, &startup, &m_info) != FALSE;
        m_startError = m_started ? 0 : GetLastError();
        // A missing program will not be there half a second later, so this error is reported
        // without a second try.
        if (m_startError == ERROR_FILE_NOT_FOUND || m_startError == ERROR_PATH_NOT_FOUND)
            break;
    }
    if (options.captureOutput) {
        // The child has its own inherited copies; these are only the test's.
        CloseHandle(out);
        CloseHandle(err);
    }
}

// Fills in the process handle and id only. MainThreadId stays 0, the destructor finds no thread
// handle to close, and Output and Errors give empty text.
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
        // TerminateProcess only starts the ending; the wait gives it time to finish before the
        // output files are deleted.
        WaitForSingleObject(m_info.hProcess, 10000);
    }
    if (m_info.hThread)
        CloseHandle(m_info.hThread);
    CloseHandle(m_info.hProcess);
    if (!m_outPath.empty()) {
        DeleteFileA(m_outPath.c_str());
        DeleteFileA(m_errPath.c_str());
    }
}

bool ChildProcess::Running() const
{
    // Asks the handle and not the exit code, since a process can itself exit with 259, the value
    // of STILL_ACTIVE.
    return WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
}

DWORD ChildProcess::WaitForExit(DWORD milliseconds)
{
    if (!m_started)
        return STILL_ACTIVE;
    // The result of the wait is not needed: after a time-out the exit code is STILL_ACTIVE anyway.
    WaitForSingleObject(m_info.hProcess, milliseconds);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(m_info.hProcess, &code);
    return code;
}

std::string ChildProcess::Output() const
{
    return ReadLines(m_outPath);
}

std::string ChildProcess::Errors() const
{
    return ReadLines(m_errPath);
}

// Looks at least once, even with a limit of 0. It does not notice the child's end, so text that
// never comes costs the full time.
bool ChildProcess::WaitForOutput(const std::string& text, DWORD milliseconds) const
{
    DWORD end = GetTickCount() + milliseconds;
    while (Output().find(text) == std::string::npos) {
        // The signed difference stays right when the tick counter wraps to 0: with end at
        // 0x00000010 and the counter at 0xFFFFFFF0 it is 0x20, so 32 ms are left, where a plain
        // comparison would say that time is up.
        if (static_cast<LONG>(end - GetTickCount()) <= 0)
            return false;
        Sleep(50);
    }
    return true;
}

bool ChildProcess::HasModule(const char* name) const
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, m_info.dwProcessId);
    // The snapshot can fail while the child is still starting; WaitForModule takes that as not
    // loaded yet and asks again.
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    MODULEENTRY32 module = {};
    // Module32First fails unless the size is set.
    module.dwSize = sizeof module;
    bool found = false;
    for (BOOL more = Module32First(snapshot, &module); more && !found; more = Module32Next(snapshot, &module))
        found = _stricmp(module.szModule, name) == 0;
    CloseHandle(snapshot);
    return found;
}

bool ChildProcess::WaitForModule(const char* name, DWORD milliseconds) const
{
    DWORD end = GetTickCount() + milliseconds;
    while (!HasModule(name)) {
        if (static_cast<LONG>(end - GetTickCount()) <= 0)
            return false;
        Sleep(50);
    }
    return true;
}

bool ChildProcess::SendCtrlC() const
{
    // Installed once and kept for the life of the test program. It must be in place before the
    // attach, because the event goes to every process on the console, this one included.
    static bool ignoring = SetConsoleCtrlHandler(&IgnoreCtrlC, TRUE) != FALSE;
    // A process can have only one console, so the current one is given up first; it is not taken
    // back afterwards.
    FreeConsole();
    if (!ignoring || !AttachConsole(m_info.dwProcessId))
        return false;
    // Group 0 means all processes that share the attached console.
    BOOL sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    FreeConsole();
    return sent != FALSE;
}

namespace {

struct WindowSearch {
    DWORD processId;   // 0 for any process
    // Must not be null; an empty name matches every class.
    const char* className;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM l)
{
    // Points at the caller's local variable, which is still alive because EnumWindows returns only
    // after the last callback.
    auto* search = reinterpret_cast<WindowSearch*>(l);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    if ((!search->processId || owner == search->processId) && IsWindowVisible(window) &&
        (!*search->className || strcmp(className, search->className) == 0))
        search->found.push_back(window);
    // TRUE keeps the enumeration going, so that all matching windows are collected.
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
        // An ended process shows no more windows, so null can come well before the time is up.
        if (!Running())
            return nullptr;
        Sleep(100);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
    return nullptr;
}

// With no single process to watch, only the time limit ends a vain wait. Unlike in WaitForWindow,
// accept is called without a test for null, so it must be given.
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
