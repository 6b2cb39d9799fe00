/*
 * Implements the control wrappers on top of CWnd: the Create methods hand a window class name to
 * CreateEx, and the other methods mostly talk to the control through messages. Owner-draw requests
 * come back through OnChildNotify, which passes them to the virtual DrawItem and MeasureItem.
 */
#include "Controls.h"
#include "LibraryLoader.h"
#include <commctrl.h>
#include <richedit.h>

BOOL AfxInitRichEdit()
{
    // Static, so the library object outlives the call and a failed load is remembered as well.
    static CSystemLibrary library("RICHED32.DLL");
    return library.Load();
}

BEGIN_MESSAGE_MAP(CRichEditCtrl, CWnd)
    ON_MESSAGE(WM_GETDLGCODE, &CRichEditCtrl::OnGetDlgCode)
END_MESSAGE_MAP()

LRESULT CRichEditCtrl::OnGetDlgCode(WPARAM, LPARAM)
{
    // The control's own answer comes first; the code below only takes bits away from it, leaving
    // others such as arrow keys as they were.
    LRESULT code = Default();
    // Nothing can be typed into a read-only control (a log), so Tab, Enter
    // and Esc do there what they do everywhere else in the dialog.
    if (GetStyle() & ES_READONLY)
        code &= ~(DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
    return code;
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, PROGRESS_CLASSA, nullptr, style, rect, parent, id);
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "LISTBOX", nullptr, style, rect, parent, id);
}

CString CListBox::GetText(int index) const
{
    CString text;
    int length = static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
    // LB_ERR is -1, so a bad index and an empty item both end here with an empty string.
    if (length <= 0)
        return text;
    SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.GetBuffer(length)));
    text.ReleaseBuffer();
    return text;
}

// Draws nothing by default, yet OnChildNotify still reports the message as handled.
void CListBox::DrawItem(DRAWITEMSTRUCT*)
{
}

void CListBox::MeasureItem(MEASUREITEMSTRUCT*)
{
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM w, LPARAM l, LRESULT* result)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(l));
        *result = TRUE;
        return TRUE;
    }
    if (message == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(l));
        *result = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, w, l, result);
}
