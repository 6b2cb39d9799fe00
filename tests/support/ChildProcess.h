// A second process started by a test: its exit, the windows it shows, and,
// when asked, what it writes to standard output and standard error.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

// How a child is started.
struct ChildOptions {
    // Standard output and error go to files that Output() and Errors() read.
    bool captureOutput = false;
    // The child gets a console of its own, which SendCtrlC can reach.
    bool ownConsole = false;
    // This thread is the child's debugger: the child stands still at each of
    // its debug events until a ChildDebugger lets it go on.
    bool debugged = false;
};

class ChildProcess {
public:
    // Starts program with the command-line arguments (already quoted as needed).
    explicit ChildProcess(const std::string& program, const std::string& arguments = "",
                          const ChildOptions& options = {});
    // Takes over a process that another one started (the process of a window
    // it showed), so that it ends with the test too.
    explicit ChildProcess(DWORD processId);
    // Ends the process if it is still running, and removes its output files.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_started; }
    // The system's error when the process could not be started; 0 when it was.
    DWORD StartError() const { return m_startError; }
    bool Running() const;
    // The exit code, or STILL_ACTIVE when it did not end in time.
    DWORD WaitForExit(DWORD milliseconds);
    DWORD Id() const { return m_info.dwProcessId; }
    DWORD MainThreadId() const { return m_info.dwThreadId; }
    HANDLE Handle() const { return m_info.hProcess; }

    // What the child wrote so far, with "\r\n" read as "\n" (captured output only).
    std::string Output() const;
    std::string Errors() const;
    // Waits until standard output holds text.
    bool WaitForOutput(const std::string& text, DWORD milliseconds = 30000) const;
    // Waits until the child has loaded the named library.
    bool WaitForModule(const char* name, DWORD milliseconds = 30000) const;
    // Ctrl+C as typed at the child's own console (ownConsole only).
    bool SendCtrlC() const;

    // The process's visible top-level windows of a class ("" for any).
    std::vector<HWND> VisibleWindows(const char* className = "") const;
    // Waits until the process shows a top-level window of the class for
    // which accept is true; null on time-out.
    HWND WaitForWindow(const char* className, bool (*accept)(HWND) = nullptr, DWORD milliseconds = 30000) const;

private:
    bool HasModule(const char* name) const;

    PROCESS_INFORMATION m_info = {};
    bool m_started = false;
    DWORD m_startError = 0;
    std::string m_outPath;
    std::string m_errPath;
};

// The class name of the dialog boxes.
constexpr char DIALOG_CLASS[] = "#32770";

// Waits until any process shows a top-level window of the class for which
// accept is true; null on time-out.
HWND WaitForWindowOfAnyProcess(const char* className, bool (*accept)(HWND), DWORD milliseconds = 30000);
