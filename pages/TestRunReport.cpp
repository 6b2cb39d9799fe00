/*
 * The worker stores packed values and the page unpacks them, with m_state deciding whether they
 * count. A run goes from RUNNING to FINISHED to IDLE, or straight to IDLE when abandoned.
 */
#include "TestRunReport.h"

unsigned long long CTestRunReport::Pack(int high, UINT low)
{
    // One 64-bit value keeps a pair from being read half updated; test 3 with result 5 becomes
    // 0x0000000300000005.
    return (static_cast<unsigned long long>(static_cast<UINT>(high)) << 32) | low;
}

void CTestRunReport::Start(CNicCard* card)
{
    m_card = card;
    m_progress = 0;
    m_done = 0;
    m_progressWaiting = false;
    // Set last, so whoever sees RUNNING finds the old values cleared.
    m_state = RUNNING;
}

void CTestRunReport::Abandon()
{
    m_state = IDLE;
}

void CTestRunReport::AbandonUnfinished()
{
    int running = RUNNING;
    // Fails if the worker has already set FINISHED, leaving that end to be taken.
    m_state.compare_exchange_strong(running, IDLE);
}

bool CTestRunReport::TakeProgress(int& test, int& nameId)
{
    if (m_state != RUNNING)
        return false;
    // Cleared first: progress written after this read posts a message again.
    m_progressWaiting = false;
    unsigned long long progress = m_progress;
    test = static_cast<int>(progress >> 32);
    nameId = static_cast<int>(static_cast<UINT>(progress));
    return true;
}

void CTestRunReport::LatestProgress(int& test, int& nameId) const
{
    unsigned long long progress = m_progress;
    test = static_cast<int>(progress >> 32);
    nameId = static_cast<int>(static_cast<UINT>(progress));
}

bool CTestRunReport::TakeDone(int& test, UINT& result)
{
    int finished = FINISHED;
    if (!m_state.compare_exchange_strong(finished, IDLE))
        return false;
    unsigned long long done = m_done;
    test = static_cast<int>(done >> 32);
    result = static_cast<UINT>(done);
    return true;
}

bool CTestRunReport::SetProgress(int test, int nameId)
{
    m_progress = Pack(test, static_cast<UINT>(nameId));
    return !m_progressWaiting.exchange(true);
}

void CTestRunReport::SetDone(int test, UINT result)
{
    // Stored before the state changes, because TakeDone reads it once it sees FINISHED.
    m_done = Pack(test, result);
    int running = RUNNING;
    m_state.compare_exchange_strong(running, FINISHED);
}
