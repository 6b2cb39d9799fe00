#include "PropertySheet.h"
#include "ModuleState.h"
#include <algorithm>
#include <iterator>

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), m_psp()
{
    m_psp.dwSize = sizeof(m_psp);
    m_psp.dwFlags = PSP_DEFAULT;
    LPCSTR name = MAKEINTRESOURCEA(templateId);
    m_psp.hInstance = AfxFindResourceHandle(name, MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    m_psp.pszTemplate = name;
    m_psp.pfnDlgProc = &PageDialogProc;
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    if (captionId) {
        m_caption = AfxLoadString(captionId);
        m_psp.pszTitle = m_caption;
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

INT_PTR CALLBACK CPropertyPage::PageDialogProc(HWND window, UINT message, WPARAM, LPARAM l)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* record = reinterpret_cast<PROPSHEETPAGEA*>(l);
    return InitDialogWindow(reinterpret_cast<CPropertyPage*>(record->lParam), window);
}

namespace {
// The sheet whose window is being created on this thread; the creation
// callback has no parameter of its own to find it by.
thread_local CPropertySheet* t_sheetInCreation = nullptr;

const int STANDARD_BUTTONS[] = { IDOK, IDCANCEL, 0x3021 /* Apply */, IDHELP };

bool IsStandardButton(int id)
{
    return std::find(std::begin(STANDARD_BUTTONS), std::end(STANDARD_BUTTONS), id) != std::end(STANDARD_BUTTONS);
}
}

void CPropertySheet::Construct(LPCSTR caption, CWnd* parent, UINT selectPage)
{
    m_caption = caption;
    m_parent = parent;
    m_startPage = selectPage;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    auto found = std::find(m_pages.begin(), m_pages.end(), page);
    return found == m_pages.end() ? -1 : static_cast<int>(found - m_pages.begin());
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    m_pages.push_back(page);
    if (m_hWnd) {
        HPROPSHEETPAGE handle = ::CreatePropertySheetPageA(&page->m_psp);
        if (handle)
            SendMessage(PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(handle));
    }
}

void CPropertySheet::RemovePage(CPropertyPage* page)
{
    int index = GetPageIndex(page);
    if (index < 0)
        return;
    if (m_hWnd)
        SendMessage(PSM_REMOVEPAGE, static_cast<WPARAM>(index), 0);
    m_pages.erase(m_pages.begin() + index);
}

int CALLBACK CPropertySheet::SheetCallback(HWND window, UINT message, LPARAM l)
{
    CPropertySheet* sheet = t_sheetInCreation;
    if (!sheet)
        return 0;
    if (message == PSCB_PRECREATE && l && (sheet->m_style & WS_CHILD)) {
        // Make the sheet's own template a child dialog without a frame.
        DWORD* style = reinterpret_cast<DWORD*>(l);
        if (reinterpret_cast<WORD*>(l)[1] == 0xFFFF)  // extended template: style at byte 12
            style = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(l) + 12);
        *style = (*style & (DS_SETFONT | DS_3DLOOK | DS_FIXEDSYS)) | sheet->m_style | DS_CONTROL;
    } else if (message == PSCB_INITIALIZED) {
        sheet->BindWindow(window);
    }
    return 0;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle)
{
    if (parent)
        m_parent = parent;
    m_style = style;

    INITCOMMONCONTROLSEX controls = { sizeof(controls), ICC_WIN95_CLASSES };
    ::InitCommonControlsEx(&controls);

    std::vector<PROPSHEETPAGEA> records;
    for (CPropertyPage* page : m_pages)
        records.push_back(page->m_psp);

    PROPSHEETHEADERA header = {};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_USECALLBACK | PSH_NOAPPLYNOW;
    header.hwndParent = m_parent ? m_parent->m_hWnd : nullptr;
    header.hInstance = AfxGetResourceHandle();
    header.pszCaption = m_caption;
    header.nPages = static_cast<UINT>(records.size());
    header.nStartPage = m_startPage;
    header.ppsp = records.data();
    header.pfnCallback = &SheetCallback;

    t_sheetInCreation = this;
    INT_PTR created = ::PropertySheetA(&header);
    t_sheetInCreation = nullptr;
    if (!created || created == -1 || !m_hWnd)
        return FALSE;

    if (exStyle)
        ModifyStyleEx(0, exStyle);
    if (style & WS_CHILD)
        RemoveStandardButtons();
    return TRUE;
}

BOOL CPropertySheet::TranslatePageKey(const MSG* msg)
{
    if (!m_hWnd || msg->message != WM_KEYDOWN || !(::GetKeyState(VK_CONTROL) & 0x8000))
        return FALSE;
    if (msg->wParam != VK_TAB && msg->wParam != VK_NEXT && msg->wParam != VK_PRIOR)
        return FALSE;
    HWND holder = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : m_hWnd;
    if (msg->hwnd != holder && !::IsChild(holder, msg->hwnd))
        return FALSE;
    if (::SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) & DLGC_WANTMESSAGE)
        return FALSE;
    // Handed to the sheet as typed on the sheet itself: the sheet then asks
    // the page on top whether it may be left and switches.
    MSG onSheet = *msg;
    onSheet.hwnd = m_hWnd;
    return static_cast<BOOL>(SendMessage(PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&onSheet)));
}

void CPropertySheet::RemoveStandardButtons()
{
    // An embedded sheet ends above its button row, and the buttons go: the
    // holder has its own. Merely hidden, the sheet's OK would be found before
    // the holder's when Enter looks for the dialog's OK button.
    RECT sheet;
    GetWindowRect(&sheet);
    HWND ok = ::GetDlgItem(m_hWnd, IDOK);
    if (ok) {
        RECT button;
        ::GetWindowRect(ok, &button);
        SetWindowPos(nullptr, 0, 0, sheet.right - sheet.left, button.top - sheet.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The focus leaves the buttons once, for the tabs, instead of moving on
    // from button to button as each one goes.
    HWND focus = ::GetFocus();
    if (focus && ::GetParent(focus) == m_hWnd && IsStandardButton(::GetDlgCtrlID(focus)))
        ::SetFocus(GetTabControl());
    for (int id : STANDARD_BUTTONS) {
        if (HWND button = ::GetDlgItem(m_hWnd, id))
            ::DestroyWindow(button);
    }
}
