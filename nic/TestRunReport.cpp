/*
 * Passes progress and the final result from the running tests to whoever takes them. Start opens a
 * run as RUNNING; SetDone makes it FINISHED, and taking the result or abandoning the run makes it
 * IDLE, so a result is taken at most once. Depending on everyTest, names are kept for each test or
 * only the latest counts.
 */
#include "TestRunReport.h"
#include "NicPlugin.h"

unsigned long long CTestRunReport::Pack(int high, UINT low)
{
    // Two values travel as one: test 3 with result 0x80000017 packs to 0x0000000380000017.
    return (static_cast<unsigned long long>(static_cast<UINT>(high)) << 32) | low;
}

void CTestRunReport::Unpack(unsigned long long packed, int& high, UINT& low)
{
    high = static_cast<int>(packed >> 32);
    low = static_cast<UINT>(packed);
}

void CTestRunReport::Start(CNicCard* card, bool everyTest)
{
    m_card = card;
    m_everyTest = everyTest;
    if (everyTest && !m_nameIds)
        m_nameIds = std::make_unique<int[]>(NIC_LIST_LIMIT);
    m_started = 0;
    m_taken = 0;
    m_pluginFailure.Empty();
    m_progress = 0;
    m_done = 0;
    m_progressWaiting = false;
    // Set last, after the old run's values are cleared.
    m_state = RUNNING;
}

void CTestRunReport::Abandon()
{
    m_taken = m_started.load();
    m_state = IDLE;
}

void CTestRunReport::AbandonUnfinished()
{
    // Only RUNNING becomes IDLE: a result already FINISHED can still be taken.
    int running = RUNNING;
    m_state.compare_exchange_strong(running, IDLE);
}

bool CTestRunReport::TakeProgress(int& test, int& nameId)
{
    if (m_everyTest) {
        // With m_started 3 and m_taken 1, two calls give tests 1 and 2 and the third returns
        // false; m_state is not asked, so names can still be taken after the run finished.
        if (m_taken >= m_started.load())
            return false;
        test = m_taken++;
        nameId = m_nameIds[static_cast<size_t>(test)];
        return true;
    }
    if (m_state != RUNNING)
        return false;
    // Cleared first: progress written after this read posts a message again.
    m_progressWaiting = false;
    LatestProgress(test, nameId);
    return true;
}

void CTestRunReport::LatestProgress(int& test, int& nameId) const
{
    UINT id = 0;
    Unpack(m_progress, test, id);
    nameId = static_cast<int>(id);
}

bool CTestRunReport::TakeDone(int& test, UINT& result)
{
    int finished = FINISHED;
    if (!m_state.compare_exchange_strong(finished, IDLE))
        return false;
    Unpack(m_done, test, result);
    return true;
}

bool CTestRunReport::SetProgress(int test, int nameId)
{
    // Written before the count that makes it visible.
    if (m_everyTest && test >= 0 && test < NIC_LIST_LIMIT) {
        m_nameIds[static_cast<size_t>(test)] = nameId;
        m_started = test + 1;
    }
    m_progress = Pack(test, static_cast<UINT>(nameId));
    // True only if no progress was waiting, so a burst asks for one message.
    return !m_progressWaiting.exchange(true);
}

void CTestRunReport::SetDone(int test, UINT result)
{
    // Stored before the state changes, so TakeDone finds it complete; after an abandon the state
    // stays IDLE and the result is not offered.
    m_done = Pack(test, result);
    int running = RUNNING;
    m_state.compare_exchange_strong(running, FINISHED);
}
