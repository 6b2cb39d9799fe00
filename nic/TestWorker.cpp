#include "TestWorker.h"
#include "DiagErr.h"
#include "NicCard.h"
#include "SystemText.h"

bool CTestWorker::Start(CNicCard* card, ProgressMode mode, HWND window, DWORD threadId)
{
    Stop();
    m_card = card;
    m_mode = mode;
    m_window = window;
    m_threadId = threadId;
    m_stopEvent = std::make_unique<CEvent>(FALSE, FALSE);
    m_report.Start(card, mode == ProgressMode::EveryTest);
    m_thread.reset(AfxBeginThread(&CTestWorker::ThreadProc, this, THREAD_PRIORITY_NORMAL, TEST_WORKER_STACK,
                                  CREATE_SUSPENDED));
    if (!m_thread) {
        m_stopEvent.reset();
        m_report.Abandon();
        return false;
    }
    m_thread->m_bAutoDelete = FALSE;
    m_thread->ResumeThread();
    return true;
}

bool CTestWorker::Stop()
{
    if (!m_thread)
        return true;
    m_stopEvent->SetEvent();
    m_thread->ResumeThread();
    m_thread->SetThreadPriority(THREAD_PRIORITY_HIGHEST);
    bool ended = WaitForSingleObject(m_thread->m_hThread, TEST_STOP_WAIT_MS) != WAIT_TIMEOUT;
    if (!ended) {
        TerminateThread(m_thread->m_hThread, 0xFFFFFFFF);
        // Termination completes later: until the handle is signalled the
        // thread may still be inside the plug-in, which must stay loaded.
        WaitForSingleObject(m_thread->m_hThread, INFINITE);
        m_report.AbandonUnfinished();
    }
    m_thread.reset();
    m_stopEvent.reset();
    return ended;
}

UINT CTestWorker::ThreadProc(LPVOID self)
{
    return static_cast<CTestWorker*>(self)->Run();
}

void CTestWorker::Post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (m_window)
        ::PostMessageA(m_window, message, wParam, lParam);
    else
        ::PostThreadMessageA(m_threadId, message, wParam, lParam);
}

UINT CTestWorker::Run()
{
    UINT result = 0;
    int test = 0;
    try {
        int count = CountTests(m_card);
        for (test = 0; test < count; ++test) {
            if (WaitForSingleObject(m_stopEvent->m_hObject, 0) == WAIT_OBJECT_0) {
                result = TEST_ABORTED;
                break;
            }
            int nameId = m_card->GetTestName(test);
            // For the latest progress only, one message waits at most.
            if (m_report.SetProgress(test, nameId) || m_mode == ProgressMode::EveryTest)
                Post(WM_TEST_PROGRESS, static_cast<WPARAM>(test), static_cast<LPARAM>(nameId));
            result = static_cast<UINT>(m_card->RunTest(test));
            if (result != 0)
                break;
        }
    } catch (CDiagErr* e) {
        // The plug-in failed to name a test it had named before: end the run.
        m_report.SetPluginFailure(CString(ExceptionText(e).c_str()));
        e->Delete();
        result = TEST_ABORTED;
    }
    m_report.SetDone(test, result);
    // Should the system drop this message, the report still has the end.
    Post(WM_TEST_DONE, static_cast<WPARAM>(test), static_cast<LPARAM>(result));
    m_card->RestartNic();
    return result;
}
