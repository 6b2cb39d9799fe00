// Worker threads and events.
#pragma once
#include "Object.h"

// An unnamed event; auto-reset unless asked otherwise, not signalled at first.
class CEvent : public CObject {
public:
    explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE)
        : m_hObject(::CreateEventA(nullptr, manualReset, initiallyOwn, nullptr)) {}
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    ~CEvent() override
    {
        if (m_hObject)
            ::CloseHandle(m_hObject);
    }
    BOOL SetEvent() { return ::SetEvent(m_hObject); }

    HANDLE m_hObject;
};

using AFX_THREADPROC = UINT (*)(LPVOID parameter);

// A worker thread. Deleted by its owner unless m_bAutoDelete is set.
class CWinThread : public CObject {
public:
    CWinThread(AFX_THREADPROC proc, LPVOID parameter) : m_proc(proc), m_parameter(parameter) {}
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;
    ~CWinThread() override;

    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    BOOL SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;

private:
    friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
    static DWORD WINAPI Start(LPVOID self);

    AFX_THREADPROC m_proc;
    LPVOID m_parameter;
};

// Starts proc(parameter) on a new thread; CREATE_SUSPENDED in flags leaves it
// waiting for ResumeThread. stackSize is the most its stack may grow to (0:
// the program's default). Null when the thread cannot be made.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID parameter, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
