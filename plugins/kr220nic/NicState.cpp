/*
 * Serves one process-wide record of the adapters under a lock. The list is read on first need, the
 * selection is an index into it, and the page slots run parallel to it. Changing the selection
 * drops the test plan, which the next request for tests fills in again. Planning tests and
 * deleting pages happen with the lock released.
 */
#include "NicState.h"
#include "StatusPage.h"
#include <new>

namespace {
CNicState g_state;
}

CNicState& CNicState::Get()
{
    return g_state;
}

void CNicState::ReadListOnce()
{
    if (m_listRead)
        return;
    m_adapters = ReadAdapterList();
    // One empty slot per adapter. A repeated read follows only an empty answer, when there are no
    // slots yet, so no page pointer is lost here.
    m_pages.assign(m_adapters.size(), nullptr);
    // An empty answer may be a failed one; the host has numbered nothing yet.
    m_listRead = !m_adapters.empty();
}

int CNicState::GetAdapterCount()
{
    CLock lock(m_lock);
    ReadListOnce();
    return static_cast<int>(m_adapters.size());
}

bool CNicState::GetAdapter(int index, AdapterEntry& adapter)
{
    CLock lock(m_lock);
    ReadListOnce();
    if (index < 0 || index >= static_cast<int>(m_adapters.size()))
        return false;
    adapter = m_adapters[static_cast<size_t>(index)];
    return true;
}

bool CNicState::GetSelected(AdapterEntry& adapter)
{
    int index;
    return GetSelected(adapter, index);
}

bool CNicState::GetSelected(AdapterEntry& adapter, int& index)
{
    CLock lock(m_lock);
    // An index of 0 or more was checked against the list by SetSelected, and a list with entries
    // is not read again, so it still fits.
    if (m_selected < 0)
        return false;
    adapter = m_adapters[static_cast<size_t>(m_selected)];
    index = m_selected;
    return true;
}

std::vector<std::string> CNicState::GetInstanceIds()
{
    CLock lock(m_lock);
    ReadListOnce();
    std::vector<std::string> ids;
    for (const AdapterEntry& adapter : m_adapters)
        ids.push_back(adapter.instanceId);
    return ids;
}

// An index outside the list changes nothing: with 3 adapters, 0 to 2 are taken, -1 and 3 ignored.
// Choosing the same adapter again still drops its plan.
void CNicState::SetSelected(int index)
{
    CLock lock(m_lock);
    ReadListOnce();
    if (index >= 0 && index < static_cast<int>(m_adapters.size())) {
        m_selected = index;
        m_testsPlanned = false;
    }
}

void CNicState::ClearSelection()
{
    CLock lock(m_lock);
    m_selected = -1;
    m_testsPlanned = false;
}

std::vector<NicTest> CNicState::GetSelectedTests()
{
    AdapterEntry adapter;
    bool selected;
    int selection;
    {
        CLock lock(m_lock);
        if (m_testsPlanned)
            return m_tests;
        selected = m_selected >= 0;
        selection = m_selected;
        if (selected)
            adapter = m_adapters[static_cast<size_t>(m_selected)];
    }
    // Asking the system unlocked; kept only if the selection stayed.
    std::vector<NicTest> tests = PlanTests(selected ? &adapter : nullptr);
    CLock lock(m_lock);
    if (!m_testsPlanned && m_selected == selection) {
        m_tests = tests;
        m_testsPlanned = true;
    }
    return tests;
}

CPropertyPage* CNicState::GetSelectedPage()
{
    CLock lock(m_lock);
    if (m_selected < 0)
        return nullptr;
    // A reference to the slot, so the new page is stored in it. After a failed allocation the slot
    // stays null and the next request tries again.
    CPropertyPage*& page = m_pages[static_cast<size_t>(m_selected)];
    if (!page)
        page = new (std::nothrow) CStatusPage(m_selected, m_adapters[static_cast<size_t>(m_selected)]);
    return page;
}

void CNicState::ForgetPage(const CPropertyPage* page)
{
    CLock lock(m_lock);
    for (CPropertyPage*& slot : m_pages) {
        if (slot == page)
            slot = nullptr;
    }
}

void CNicState::DeletePages()
{
    std::vector<CPropertyPage*> pages;
    {
        CLock lock(m_lock);
        pages.swap(m_pages);
        m_pages.assign(pages.size(), nullptr);
    }
    // Unlocked: each page's destructor comes back through ForgetPage.
    for (CPropertyPage* page : pages)
        delete page;
}
