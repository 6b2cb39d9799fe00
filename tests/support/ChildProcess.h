// A second process started by a test, and the windows it shows.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

class ChildProcess {
public:
    // Starts program with the command-line arguments (already quoted as needed).
    explicit ChildProcess(const std::string& program, const std::string& arguments = "");
    // Takes over a process that another one started (the process of a window
    // it showed), so that it ends with the test too.
    explicit ChildProcess(DWORD processId);
    // Ends the process if it is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_started; }
    bool Running() const;
    // The exit code, or STILL_ACTIVE when it did not end in time.
    DWORD WaitForExit(DWORD milliseconds);
    DWORD Id() const { return m_info.dwProcessId; }
    HANDLE Handle() const { return m_info.hProcess; }

    // The process's visible top-level windows of a class ("" for any).
    std::vector<HWND> VisibleWindows(const char* className = "") const;
    // Waits until the process shows a top-level window of the class for
    // which accept is true; null on time-out.
    HWND WaitForWindow(const char* className, bool (*accept)(HWND) = nullptr, DWORD milliseconds = 30000) const;

private:
    PROCESS_INFORMATION m_info = {};
    bool m_started = false;
};

// The class name of the dialog boxes.
constexpr char DIALOG_CLASS[] = "#32770";

// Waits until any process shows a top-level window of the class for which
// accept is true; null on time-out.
HWND WaitForWindowOfAnyProcess(const char* className, bool (*accept)(HWND), DWORD milliseconds = 30000);
