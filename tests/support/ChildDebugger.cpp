/*
 * Drives a child process through the Windows debug API: each wait first lets the child go on from
 * the event it stands at and then stores the next one, so the steps share m_event, m_atEvent and
 * m_continueStatus. HoldAfterFirstCall sets one-byte breakpoints at a function's entry and then at
 * its return address, and leaves a jump to itself there. PressCtrlCWhileHeld needs that hold and
 * puts the code back. Release detaches, and the destructor runs it too. The system reports debug
 * events only to the thread that started the child, so the calls belong on that thread.
 */
#include "ChildDebugger.h"
#include <cstdio>
#include <cstring>

namespace {

// One byte long, so it can replace the start of an instruction of any length without touching the
// next one.
const unsigned char BREAKPOINT = 0xCC;
// A jump to itself, for x86 and x64 alike.
const unsigned char SPIN[2] = { 0xEB, 0xFE };
// The limit for one event, not for a whole step: a step that passes over many events may take
// longer.
const DWORD EVENT_WAIT_MS = 30000;

#ifdef _WIN64
// A reference, so that SetMainInstruction can write the register through it.
DWORD64& InstructionPointer(CONTEXT& context) { return context.Rip; }
DWORD64 StackPointer(const CONTEXT& context) { return context.Rsp; }
#else
DWORD& InstructionPointer(CONTEXT& context) { return context.Eip; }
DWORD StackPointer(const CONTEXT& context) { return context.Esp; }
#endif

std::string Hex(const void* address)
{
    char text[32];
    snprintf(text, sizeof text, "%p", address);
    return text;
}

} // namespace

ChildDebugger::ChildDebugger(ChildProcess& child) : m_child(child)
{
}

// Release uses m_child, so the ChildProcess must outlive this object.
ChildDebugger::~ChildDebugger()
{
    Release();
}

// The result is false in every case, so a step can record its reason and leave in one expression,
// as in "restored || Fail(...)".
bool ChildDebugger::Fail(const std::string& why)
{
    m_failure = why;
    return false;
}

// The status is read here and not when the event arrived, so a caller can still change
// m_continueStatus after NextEvent, as PressCtrlCWhileHeld does for Ctrl+C.
void ChildDebugger::ContinueFromEvent()
{
    if (!m_atEvent)
        return;
    m_atEvent = false;
    ContinueDebugEvent(m_event.dwProcessId, m_event.dwThreadId, m_continueStatus);
}

bool ChildDebugger::NextEvent(DEBUG_EVENT& event)
{
    ContinueFromEvent();
    // Tested after the child has been let go on, because the exit event has to be continued as
    // well before the system can finish ending the process.
    if (m_ended || !m_attached)
        return Fail("the child is no longer debugged");
    if (!WaitForDebugEvent(&m_event, EVENT_WAIT_MS))
        return Fail("no debug event came from the child");
    m_atEvent = true;
    m_continueStatus = DBG_CONTINUE;
    switch (m_event.dwDebugEventCode) {
    case CREATE_PROCESS_DEBUG_EVENT:
        // The system closes this thread handle itself when the exit event is continued. The file
        // handles of this event and of the DLL events are the debugger's to close.
        m_mainThread = m_event.u.CreateProcessInfo.hThread;
        if (m_event.u.CreateProcessInfo.hFile)
            CloseHandle(m_event.u.CreateProcessInfo.hFile);
        break;
    case LOAD_DLL_DEBUG_EVENT:
        if (m_event.u.LoadDll.hFile)
            CloseHandle(m_event.u.LoadDll.hFile);
        break;
    case EXCEPTION_DEBUG_EVENT:
        // The child's own exceptions go to its own handlers; a breakpoint
        // (the loader's, or one of ours) is the debugger's.
        if (m_event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
            m_continueStatus = DBG_EXCEPTION_NOT_HANDLED;
        break;
    case EXIT_PROCESS_DEBUG_EVENT:
        m_ended = true;
        break;
    default:
        break;
    }
    event = m_event;
    return true;
}

bool ChildDebugger::ReadChild(const void* address, void* bytes, SIZE_T size)
{
    SIZE_T done = 0;
    // A read that stops part of the way counts as failed, so callers never work with half-filled
    // bytes.
    return ReadProcessMemory(m_child.Handle(), address, bytes, size, &done) && done == size;
}

bool ChildDebugger::WriteChild(const void* address, const void* bytes, SIZE_T size)
{
    SIZE_T done = 0;
    bool written = WriteProcessMemory(m_child.Handle(), const_cast<void*>(address), bytes, size, &done) && done == size;
    // The bytes may be code that the child is about to run, and the processor must not go on with
    // the old instructions.
    FlushInstructionCache(m_child.Handle(), address, size);
    return written;
}

// Reads the control registers first, so that the stack pointer and flags go back unchanged with
// the new instruction pointer. The child must stand at a debug event, as the context of a running
// thread cannot be relied on.
bool ChildDebugger::SetMainInstruction(const void* address)
{
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    if (!GetThreadContext(m_mainThread, &context))
        return false;
    InstructionPointer(context) = reinterpret_cast<ULONG_PTR>(address);
    return SetThreadContext(m_mainThread, &context) != FALSE;
}

bool ChildDebugger::WaitForBreakpoint(const void* address)
{
    DEBUG_EVENT event;
    while (NextEvent(event)) {
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT)
            return Fail("the child ended before it reached " + Hex(address));
        if (event.dwDebugEventCode != EXCEPTION_DEBUG_EVENT || event.dwThreadId != m_child.MainThreadId())
            continue;
        const EXCEPTION_RECORD& exception = event.u.Exception.ExceptionRecord;
        // The address of the breakpoint, or of the instruction after it.
        auto* at = static_cast<const char*>(exception.ExceptionAddress);
        if (exception.ExceptionCode == EXCEPTION_BREAKPOINT && (at == address || at == static_cast<const char*>(address) + 1))
            return true;
    }
    return false;
}

bool ChildDebugger::HoldAfterFirstCall(const void* function)
{
    // The loader's breakpoint: the child's system DLLs are loaded and none
    // of its own code has run.
    DEBUG_EVENT event;
    do {
        if (!NextEvent(event))
            return false;
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT)
            return Fail("the child ended before it started");
    } while (event.dwDebugEventCode != EXCEPTION_DEBUG_EVENT ||
             event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT);

    unsigned char ours[16], theirs[16];
    // Equal bytes at the same address show that the DLL lies where it does here, so this process's
    // pointer can be used in the child.
    memcpy(ours, function, sizeof ours);
    if (!ReadChild(function, theirs, sizeof theirs) || memcmp(ours, theirs, sizeof ours) != 0)
        return Fail("the function at " + Hex(function) + " is not at the same place in the child");
    unsigned char entry = theirs[0];
    if (!WriteChild(function, &BREAKPOINT, 1))
        return Fail("cannot set a breakpoint in the child");
    if (!WaitForBreakpoint(function))
        return false;

    // At the function's entry: its return address is on top of the stack.
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    void* returnAddress = nullptr;
    // The thread has already run the breakpoint and stands one byte past the entry. The first byte
    // goes back and the instruction pointer is set to the entry again, so the function runs whole.
    // With the breakpoint gone, later calls are not caught.
    if (!WriteChild(function, &entry, 1) || !GetThreadContext(m_mainThread, &context) ||
        !ReadChild(reinterpret_cast<const void*>(StackPointer(context)), &returnAddress, sizeof returnAddress) ||
        !SetMainInstruction(function))
        return Fail("cannot read where the call returns to");
    unsigned char back = 0;
    if (!ReadChild(returnAddress, &back, 1) || !WriteChild(returnAddress, &BREAKPOINT, 1))
        return Fail("cannot set a breakpoint at " + Hex(returnAddress));
    if (!WaitForBreakpoint(returnAddress))
        return false;

    // Returned: the thread spins at the return address until PressCtrlCWhileHeld puts the code back.
    if (!WriteChild(returnAddress, &back, 1) || !ReadChild(returnAddress, m_heldCode, sizeof m_heldCode) ||
        !WriteChild(returnAddress, SPIN, sizeof SPIN) || !SetMainInstruction(returnAddress))
        return Fail("cannot hold the child at " + Hex(returnAddress));
    // Set only once the jump is in place, as it tells the other steps that there is code to put
    // back. The breakpoint was taken out before m_heldCode was read, so that holds the child's own
    // two bytes and not 0xCC. The thread still stands at the event and begins to spin when it is
    // continued.
    m_heldAt = returnAddress;
    return true;
}

bool ChildDebugger::PressCtrlCWhileHeld()
{
    if (!m_heldAt)
        return Fail("the child is not held");
    // The child runs (on the spot) while the press is delivered.
    ContinueFromEvent();
    if (!m_child.SendCtrlC())
        return Fail("Ctrl+C could not be sent to the child's console");
    DEBUG_EVENT event;
    while (NextEvent(event)) {
        // A handler that ends the process is a success too: no code is left to put back.
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT)
            return true;
        // The system's Ctrl+C first asks a debugger; passed on, it goes to the child's handlers.
        if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
            event.u.Exception.ExceptionRecord.ExceptionCode == DBG_CONTROL_C)
            m_continueStatus = DBG_EXCEPTION_NOT_HANDLED;
        // The system runs the handlers on a thread it makes in the child, so the end of a thread
        // other than the main one is the sign that they are done.
        if (event.dwDebugEventCode == EXIT_THREAD_DEBUG_EVENT && event.dwThreadId != m_child.MainThreadId()) {
            // Every thread stands still now: the held code can go back.
            bool restored = WriteChild(m_heldAt, m_heldCode, sizeof m_heldCode);
            // The jump left the instruction pointer at this very address, so the main thread goes
            // on with the restored code at the next continue.
            m_heldAt = nullptr;
            return restored || Fail("cannot put the held code back");
        }
    }
    return false;
}

bool ChildDebugger::Release()
{
    if (!m_attached)
        return true;
    // Still held when no Ctrl+C was pressed or that step stopped early. The code must go back
    // before the child is continued, or its main thread would spin for good once detached.
    if (m_heldAt && m_atEvent) {
        WriteChild(m_heldAt, m_heldCode, sizeof m_heldCode);
        m_heldAt = nullptr;
    }
    ContinueFromEvent();
    m_attached = false;
    if (m_ended)
        return true;
    // By default the system ends a debugged process together with its debugger; this lets the
    // child live on.
    DebugSetProcessKillOnExit(FALSE);
    return DebugActiveProcessStop(m_child.Id()) || Fail("the child could not be let go");
}
