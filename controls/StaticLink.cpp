/*
 * Makes a label act as a link through two messages its parent reflects back. The colour request
 * prepares style, font and colour; a click opens the target and triggers a repaint.
 */
#include "StaticLink.h"
#include "Shell.h"

BEGIN_MESSAGE_MAP(CStaticLink, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT(STN_CLICKED, &CStaticLink::OnClicked)
END_MESSAGE_MAP()

HBRUSH CStaticLink::CtlColor(CDC* dc, UINT)
{
    // A static only reports clicks with SS_NOTIFY.
    DWORD style = GetStyle();
    if (!(style & SS_NOTIFY))
        ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(style | SS_NOTIFY));
    // Left, centre and right labels (0 to 2) pass; an icon (3) does not.
    if ((style & 0xFF) > SS_RIGHT)
        return nullptr;   // not a text label: the dialog's colours apply

    if (!m_underlineFont.m_hObject)
        m_underlineFont.CreateUnderlinedCopy(GetFont());
    if (m_underlineFont.m_hObject)
        dc->SelectObject(m_underlineFont);
    dc->SetTextColor(m_visited ? m_visitedColour : m_unvisitedColour);
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

void CStaticLink::OnClicked()
{
    if (m_link.IsEmpty())
        m_link = GetWindowText();
    HINSTANCE result = AfxShellExecute(nullptr, "open", m_link, nullptr, nullptr, SW_SHOWNORMAL);
    // The shell reports success with a value above 32; after a failure the link stays unvisited.
    if (reinterpret_cast<INT_PTR>(result) <= 32) {
        MessageBeep(MB_OK);
        return;
    }
    m_visited = TRUE;
    Invalidate(TRUE);
}
