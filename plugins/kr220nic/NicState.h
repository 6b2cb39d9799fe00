// CNicState: what the plug-in keeps between calls of the host: the adapter
// list, the selected adapter and one page per adapter. The host calls from
// its window thread and from its test thread at once, so every member
// function takes the lock; callers get copies and use them unlocked.
#pragma once
#include "AdapterList.h"
#include "CriticalSection.h"
#include "NicTests.h"
#include <string>
#include <vector>

class CPropertyPage;

class CNicState {
public:
    CNicState() = default;
    CNicState(const CNicState&) = delete;
    CNicState& operator=(const CNicState&) = delete;

    static CNicState& Get();

    // Reads the adapter list unless it has been read already.
    int GetAdapterCount();
    // A copy of adapter index; false when there is none with that index.
    bool GetAdapter(int index, AdapterEntry& adapter);
    // A copy of the selected adapter; false when none is selected.
    bool GetSelected(AdapterEntry& adapter);
    // The same with the adapter's number.
    bool GetSelected(AdapterEntry& adapter, int& index);
    // The system's names (GUIDs) of all listed adapters.
    std::vector<std::string> GetInstanceIds();

    void SetSelected(int index);
    void ClearSelection();

    // The tests of the selected adapter (or, with none, those every adapter
    // has), decided on the first request after a selection and kept until
    // the next, so that a run numbers them the same from start to end.
    std::vector<NicTest> GetSelectedTests();

    // The page of the selected adapter, made on first request; null when no
    // adapter is selected.
    CPropertyPage* GetSelectedPage();
    // Called by a page being deleted, so that it is never handed out again.
    void ForgetPage(const CPropertyPage* page);
    // Deletes the pages the host has not deleted itself.
    void DeletePages();

private:
    void ReadListOnce();

    CCriticalSection m_lock;
    bool m_listRead = false;
    std::vector<AdapterEntry> m_adapters;
    std::vector<CPropertyPage*> m_pages;   // by adapter index
    int m_selected = -1;
    bool m_testsPlanned = false;
    std::vector<NicTest> m_tests;   // of the selected adapter
};
