/*
 * Runs a plain function on a new thread, with a CWinThread holding the handle and, by default,
 * deleting itself when the function returns.
 */
#include "Thread.h"
#include "Guard.h"

CWinThread::~CWinThread()
{
    if (m_hThread)
        ::CloseHandle(m_hThread);
}

DWORD WINAPI CWinThread::Start(LPVOID self)
{
    auto* thread = static_cast<CWinThread*>(self);
    UINT result = 0;
    AfxRunGuarded(AfxUnexpected::Terminate, [&] { result = thread->m_proc(thread->m_parameter); });
    // Read only now, so the flag can change while the thread runs. The result is a local because
    // the object may be gone.
    if (thread->m_bAutoDelete)
        delete thread;
    return result;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID parameter, int priority, UINT stackSize, DWORD flags,
                           LPSECURITY_ATTRIBUTES security)
{
    auto* thread = new CWinThread(proc, parameter);
    // A size asked for is the most the stack may grow to, not what it takes at once.
    DWORD creation = CREATE_SUSPENDED | (stackSize ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0);
    // Created suspended so that the handle, id and priority are set before Start can run or delete
    // the object.
    thread->m_hThread = ::CreateThread(security, stackSize, &CWinThread::Start, thread, creation,
                                       &thread->m_nThreadID);
    if (!thread->m_hThread) {
        delete thread;
        return nullptr;
    }
    ::SetThreadPriority(thread->m_hThread, priority);
    if (!(flags & CREATE_SUSPENDED))
        ::ResumeThread(thread->m_hThread);
    return thread;
}
