// The debugger of a child started with ChildOptions::debugged, on the thread
// that started it: it holds the child's main thread at the moment a call of
// the child's into a system function has returned, presses Ctrl+C at the
// child's console while the thread stands there, and lets the child go on,
// no longer debugged. So a test reaches a moment of the real program that no
// timing could hit, without anything in the program made for it.
#pragma once
#include "ChildProcess.h"
#include <string>

class ChildDebugger {
public:
    explicit ChildDebugger(ChildProcess& child);
    // Lets the child go on if it is still debugged.
    ~ChildDebugger();
    ChildDebugger(const ChildDebugger&) = delete;
    ChildDebugger& operator=(const ChildDebugger&) = delete;

    // Runs the child until its main thread has returned from its first call
    // of function, a system DLL's export (at the same address in the child as
    // here), and holds the thread there: it runs on the spot, so that it
    // still takes signals, and gets no further.
    bool HoldAfterFirstCall(const void* function);
    // Ctrl+C at the child's own console while its main thread is held;
    // returns once the thread on which the system runs the child's Ctrl+C
    // handlers has ended (or the child has), with the held code put back.
    bool PressCtrlCWhileHeld();
    // Lets the child run on, no longer debugged.
    bool Release();

    // Why the last step failed.
    const std::string& Failure() const { return m_failure; }

private:
    // Waits for the next debug event, after letting the child go on from the
    // one before; does what every event needs (its file handle, the main
    // thread's handle, the end of the child).
    bool NextEvent(DEBUG_EVENT& event);
    // Lets the child go on from the event it stands at, if any.
    void ContinueFromEvent();
    // Waits for the main thread to reach a breakpoint set at address; every
    // other event goes by as it would without a debugger.
    bool WaitForBreakpoint(const void* address);
    bool ReadChild(const void* address, void* bytes, SIZE_T size);
    bool WriteChild(const void* address, const void* bytes, SIZE_T size);
    bool SetMainInstruction(const void* address);
    bool Fail(const std::string& why);

    ChildProcess& m_child;
    HANDLE m_mainThread = nullptr;   // owned by the debug events
    DEBUG_EVENT m_event = {};
    DWORD m_continueStatus = DBG_CONTINUE;
    bool m_atEvent = false;   // the child stands at m_event
    bool m_ended = false;
    bool m_attached = true;
    const void* m_heldAt = nullptr;
    unsigned char m_heldCode[2] = {};
    std::string m_failure;
};
