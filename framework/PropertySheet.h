// Property sheet and pages. A page carries its own PROPSHEETPAGE record, whose
// instance handle and dialog procedure belong to the module that made the
// page, so a page built inside a plug-in works in the program's sheet.
#pragma once
#include "Dialog.h"
#include <commctrl.h>
#include <vector>

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);

    PROPSHEETPAGEA m_psp;

protected:
    static INT_PTR CALLBACK PageDialogProc(HWND window, UINT message, WPARAM w, LPARAM l);

private:
    CString m_caption;
};

class CPropertySheet : public CWnd {
public:
    CPropertySheet() = default;

    void Construct(LPCSTR caption, CWnd* parent, UINT selectPage = 0);
    void AddPage(CPropertyPage* page);
    // Takes the page out of the sheet; the page object is not deleted.
    void RemovePage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const { return m_pages[static_cast<size_t>(index)]; }
    int GetPageIndex(const CPropertyPage* page) const;
    HWND GetTabControl() const { return reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL)); }
    BOOL SetActivePage(int index) { return static_cast<BOOL>(SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(index))); }

    // Creates the sheet as a modeless window; with WS_CHILD in style it is
    // embedded in parent and its own buttons are removed.
    BOOL Create(CWnd* parent, DWORD style, DWORD exStyle = 0);

    // Ctrl+Tab and Ctrl+PgDn (next page), Ctrl+Shift+Tab and Ctrl+PgUp
    // (previous page), typed anywhere in the window that holds the sheet,
    // unless the control with the focus wants the key itself. TRUE when msg
    // was such a key and the sheet took it. Called from the holder's modal
    // loop, before its own keyboard handling.
    BOOL TranslatePageKey(const MSG* msg);

private:
    static int CALLBACK SheetCallback(HWND window, UINT message, LPARAM l);
    void RemoveStandardButtons();

    std::vector<CPropertyPage*> m_pages;
    CString m_caption;
    CWnd* m_parent = nullptr;
    UINT m_startPage = 0;
    DWORD m_style = 0;
};
