// A program started as a second process, and the dialogs it shows.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

struct Process {
    PROCESS_INFORMATION info = {};
    bool started = false;

    // Starts program; a running copy is ended when the object goes.
    explicit Process(const std::string& program);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Running() const { return WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT; }
    // The exit code, or STILL_ACTIVE when it did not end in time.
    DWORD WaitForExit(DWORD milliseconds);
};

// The visible dialogs of a process.
std::vector<HWND> DialogsOf(DWORD processId);
// Waits until the process shows a dialog; null on time-out.
HWND WaitForDialog(const Process& process, DWORD milliseconds = 30000);
