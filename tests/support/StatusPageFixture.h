// A fixture for tests of KR220NIC.DLL's Status page inside the real main
// dialog, which runs the tests' copy KR220FAIL.DLL: showing the page of one
// adapter, reading what it shows, and the copy's count of the plug-in's
// readings of the system.
#pragma once
#include "DiagnosticsFixture.h"
#include "Kr220NicResource.h"

class StatusPageFixture : public DiagnosticsFixture {
protected:
    static constexpr const char* SEAM_PLUGIN = "KR220FAIL.DLL";

    // Selects the adapter m_adapter and shows its Status page.
    HWND ShowStatus(CDiagDialog& dialog)
    {
        ClickListItem(CardList(dialog), m_adapter);
        CPropertyPage* page = Probe(dialog).NicPage();
        if (!page)
            return nullptr;
        Probe(dialog).Sheet().SetActivePage(Probe(dialog).Sheet().GetPageIndex(page));
        // The addresses come from a thread of their own, a moment later.
        HWND addresses = GetDlgItem(page->m_hWnd, IDC_STATUS_ADDRESSES);
        DWORD end = GetTickCount() + 10000;
        do
            PumpMessages(20);
        while (ListBoxItems(addresses).empty() && static_cast<LONG>(end - GetTickCount()) > 0);
        return page->m_hWnd;
    }
    static std::string Text(HWND page, int id) { return WindowText(GetDlgItem(page, id)); }
    // How often the plug-in has read the system; -1 without the tests' copy.
    static int ReadCount()
    {
        typedef int(__cdecl * ReadCountFn)();
        auto count = ProcAddress<ReadCountFn>(GetModuleHandleA(SEAM_PLUGIN), "StatusReadCount");
        return count ? count() : -1;
    }

    int m_adapter = -1;   // the dialog's index of the adapter under test
};
